#pragma once
// What every evaluation of a NURBS surface depends on: its CVs, knots, degrees and forms, and the
// geometry transform it is placed with. Whatever is kept from evaluations holds while the shape
// read again is the same, bit for bit.
#include <maya/MDoubleArray.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>

struct SurfaceShape {
    MPointArray cvs;
    MDoubleArray knotsU, knotsV;
    int degreeU = 0, degreeV = 0, formU = 0, formV = 0;
    MMatrix matrix;

    // Reads the shape of the surface the function set is bound to, placed by `transform`.
    void read(const MFnNurbsSurface& fn, const MMatrix& transform);
    bool operator==(const SurfaceShape& o) const;
    bool operator!=(const SurfaceShape& o) const { return !(*this == o); }
};
