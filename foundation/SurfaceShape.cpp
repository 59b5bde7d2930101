/*
 * Takes a snapshot of what determines a surface's evaluations and compares two snapshots bit for
 * bit, cheapest parts first, so that Surface can tell whether kept results still hold.
 */
#include "foundation/SurfaceShape.h"

#include "foundation/SameBits.h"

#include <maya/MPoint.h>
#include <maya/MSpace.h>

void SurfaceShape::read(const MFnNurbsSurface& fn, const MMatrix& transform)
{
    // Object-space CVs leave the transform out, so it is stored and compared separately.
    fn.getCVs(cvs, MSpace::kObject);
    fn.getKnotsInU(knotsU);
    fn.getKnotsInV(knotsV);
    degreeU = fn.degreeU();
    degreeV = fn.degreeV();
    formU = fn.formInU();
    formV = fn.formInV();
    matrix = transform;
}

bool SurfaceShape::operator==(const SurfaceShape& o) const
{
    if (degreeU != o.degreeU || degreeV != o.degreeV || formU != o.formU || formV != o.formV)
        return false;
    // Equal lengths are settled first, as the loop below indexes both arrays.
    if (cvs.length() != o.cvs.length() || !sameBits(knotsU, o.knotsU) || !sameBits(knotsV, o.knotsV))
        return false;
    for (unsigned i = 0; i < cvs.length(); ++i) {
        const MPoint& a = cvs[i];
        const MPoint& b = o.cvs[i];
        const double pa[4] = {a.x, a.y, a.z, a.w};
        const double pb[4] = {b.x, b.y, b.z, b.w};
        if (!sameBits(pa, pb, 4))
            return false;
    }
    for (unsigned r = 0; r < 4; ++r)
        if (!sameBits(matrix[r], o.matrix[r], 4))
            return false;
    return true;
}
