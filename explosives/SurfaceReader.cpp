/*
 * Binds a NURBS function set to the surface on a data handle and answers CV queries through it.
 * The status of the last read decides whether the getters ask the function set or report an empty
 * surface.
 */
#include "explosives/SurfaceReader.h"

SurfaceReader::SurfaceReader(const MDataHandle& handle, const ReadInput& readInput)
    : QuarbObject(handle, 0)
{
    input = readInput;
    read(handle);
}

MStatus SurfaceReader::read(const MDataHandle& handle)
{
    dataHandle = handle;
    object = dataHandle.asNurbsSurface();
    status = surfaceFn.setObject(object);
    checkBinding("d)Error createing surface function set: ", "a NURBS surface");
    geometryMatrix = dataHandle.geometryTransformMatrix();
    return MS::kSuccess;
}

MStatus SurfaceReader::getCVs(MPointArray& cvs, MSpace::Space space) const
{
    if (!status) {
        // Clearing keeps the caller from going on with CVs of an earlier read.
        cvs.clear();
        return MS::kFailure;
    }
    return surfaceFn.getCVs(cvs, space);
}

int SurfaceReader::cvsInU() const
{
    return status ? surfaceFn.numCVsInU() : 0;
}

int SurfaceReader::cvsInV() const
{
    return status ? surfaceFn.numCVsInV() : 0;
}
