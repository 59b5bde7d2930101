/*
 * Produces an output surface from the source's NURBS data and a separate set of CVs. copyStructure
 * loads the CVs, transformPoints can then move them, and create builds the data object and puts it
 * on the handle set last.
 */
#include "explosives/SurfaceWriter.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>

#include <algorithm>

SurfaceWriter::SurfaceWriter(const MDataHandle& handle, const ReadInput& output)
    : QuarbObject(handle, 1)
{
    input = output;
    setHandle(handle);
}

MStatus SurfaceWriter::setHandle(const MDataHandle& handle)
{
    dataHandle = handle;
    return MS::kSuccess;
}

MStatus SurfaceWriter::copyStructure(const SurfaceReader& reader)
{
    cvCount = reader.cvsInU() * reader.cvsInV();
    reader.getCVs(cvs, MSpace::kObject);
    return MS::kSuccess;
}

MStatus SurfaceWriter::transformPoints(const MMatrix& matrix)
{
    // Bounded by both counts, so an array that came back shorter than U times V is not overrun.
    const unsigned n = std::min(static_cast<unsigned>(cvCount), cvs.length());
    for (unsigned i = 0; i < n; ++i)
        cvs[i] *= matrix;
    return MS::kSuccess;
}

MObject SurfaceWriter::create(const MObject& sourceData)
{
    MFnNurbsSurfaceData dataFn;
    // The data object has to exist before the copy, which takes it as the parent of the new
    // surface.
    object = dataFn.create();
    MFnNurbsSurface surfaceFn;
    surfaceFn.copy(sourceData, object, &status);
    if (checkBinding("Error in creating surface: ", "a NURBS surface"))
        return MObject();
    // CVs the host refuses leave the copy as the source was: said, and handed on as that.
    status = surfaceFn.setCVs(cvs, MSpace::kObject);
    checkStatus("Error in setting the surface's CVs: ");
    dataHandle.set(object);
    return object;
}
