#pragma once
// The NURBS surface that arrives on an input: its function set, its control vertices and the
// matrix that came with the geometry (world CVs are the object CVs under that matrix).
#include "foundation/QuarbObject.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>

class SurfaceReader : public QuarbObject {
public:
    // `input` names the node input the handle comes from, for the message of a failed binding.
    explicit SurfaceReader(const MDataHandle& handle, const ReadInput& input = ReadInput());
    ~SurfaceReader() = default;

    // Binds the surface on the handle. A handle without a surface is reported and the reader
    // goes on unbound: its CV count is then 0.
    MStatus read(const MDataHandle& handle);
    MStatus getCVs(MPointArray& cvs, MSpace::Space space) const;
    int cvsInU() const;
    int cvsInV() const;

    MFnNurbsSurface surfaceFn;
    MMatrix geometryMatrix;
};
