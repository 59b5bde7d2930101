#include "foundation/Mesh.h"

#include <maya/MFnMeshData.h>

Mesh::Mesh(const MDataHandle& handle, int skipInputFlag) : ZqModel(handle, skipInputFlag)
{
    polygonCounts.setSizeIncrement(50);
    polygonConnects.setSizeIncrement(100);
    faceValues.setSizeIncrement(50);
    uValues.setSizeIncrement(100);
    vValues.setSizeIncrement(100);
    uvCounts.setSizeIncrement(50);
    uvIds.setSizeIncrement(100);
    vectors.setSizeIncrement(50);
    readFromHandle(handle);
}

MStatus Mesh::readFromHandle(MDataHandle handle)
{
    if (!keepHandle(handle))
        return MS::kSuccess;
    object = dataHandle.asMesh();
    status = meshFn.setObject(object);
    checkStatus("Error createing mesh function set: ");
    numPoints = meshFn.numVertices();
    status = meshFn.getPoints(points, MSpace::kWorld);
    geometryMatrix = dataHandle.geometryTransformMatrix();
    return MS::kSuccess;
}

MStatus Mesh::readFromPath(MDagPath path)
{
    if (!keepPath(path))
        return MS::kSuccess;
    status = meshFn.setObject(dagPath);
    checkStatus("Error createing mesh function set: ");
    numPoints = meshFn.numVertices();
    status = meshFn.getPoints(points, MSpace::kWorld);
    return MS::kSuccess;
}

MStatus Mesh::copyFrom(ZqModel& source)
{
    source.getPoints(points, MSpace::kObject);
    numPoints = source.pointCount();
    if (const Mesh* mesh = dynamic_cast<const Mesh*>(&source))
        numPolygons = mesh->numPolygons;
    return MS::kSuccess;
}

MObject Mesh::createOutput()
{
    MFnMeshData dataFn;
    outputData = dataFn.create(&status);
    if (checkStatus("Error creating new mesh data block "))
        return MObject::kNullObj;
    meshFn.create(numPoints, numPolygons, points, polygonCounts, polygonConnects, outputData, &status);
    if (checkStatus("Error in creating mesh: "))
        return outputData;
    dataHandle.set(outputData);
    return outputData;
}
