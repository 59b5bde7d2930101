#include "foundation/FloatMeshBuilder.h"

#include <maya/MFloatPoint.h>
#include <maya/MFnMeshData.h>
#include <maya/MString.h>
#include <maya/MVector.h>

FloatMeshBuilder::FloatMeshBuilder(const MDataHandle& handle, int skipInputFlag) : QuarbObject(handle, skipInputFlag)
{
    points.setSizeIncrement(100);
    referencePoints.setSizeIncrement(100);
    polygonCounts.setSizeIncrement(50);
    polygonConnects.setSizeIncrement(100);
    faceValues.setSizeIncrement(50);
    vectors.setSizeIncrement(100);
    uValues.setSizeIncrement(100);
    vValues.setSizeIncrement(100);
    uvCounts.setSizeIncrement(50);
    uvIds.setSizeIncrement(100);
}

MObject FloatMeshBuilder::createFrom(const MFloatPointArray& vertices, MObject& data)
{
    MFnMeshData dataFn;
    data = dataFn.create();
    meshFn.create(vertexCount, polygonCount, vertices, polygonCounts, polygonConnects, data, &status);
    // A refused mesh leaves the data empty: that is what the output shows, but never unsaid.
    checkStatus("Error in creating mesh: ");
    dataHandle.set(data);
    return data;
}

MObject FloatMeshBuilder::createMesh()
{
    return createFrom(points, outputData);
}

MObject FloatMeshBuilder::createReferenceMesh()
{
    return createFrom(referencePoints, referenceData);
}

MObject FloatMeshBuilder::createReferenceFromCurrent()
{
    return createFrom(points, referenceData);
}

namespace {

template <typename Array, typename Value>
void assign(Array& array, std::initializer_list<Value> values)
{
    array.clear();
    for (Value v : values)
        array.append(v);
}

} // namespace

MObject FloatMeshBuilder::createPlaceholder()
{
    // Far above anything in the scene, and too small to see: the first and third vertices
    // coincide, so the mesh has next to no extent.
    const float y = 100000.0f;
    assign(points, {MFloatPoint(0.001f, y, 0.0f), MFloatPoint(-0.001f, y, 0.0f), MFloatPoint(0.001f, y, 0.0f),
                    MFloatPoint(0.0f, y, 0.001f)});
    referencePoints = points;
    vertexCount = 4;
    assign(vectors, {MVector(), MVector(), MVector(), MVector()});
    polygonCount = 4;
    assign(polygonCounts, {3, 3, 3, 3});
    assign(polygonConnects, {2, 1, 0, 0, 1, 3, 1, 2, 3, 2, 0, 3});
    assign(faceValues, {0, 1, 2, 3});
    assign(uValues, {0.0f, 0.0f, 0.1f});
    assign(vValues, {0.1f, 0.0f, 0.0f});
    assign(uvCounts, {3, 3, 3, 3});
    assign(uvIds, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2});
    return createFrom(points, outputData);
}

MStatus FloatMeshBuilder::assignUVs(MObject meshData)
{
    if (uValues.length() == 0)
        return MS::kSuccess;
    MFnMesh fn(meshData);
    MString uvSet;
    fn.getCurrentUVSetName(uvSet);
    fn.setUVs(uValues, vValues, &uvSet);
    const MStatus assigned = fn.assignUVs(uvCounts, uvIds, &uvSet);
    dataHandle.set(meshData);
    return assigned;
}

void FloatMeshBuilder::clear()
{
    vertexCount = 0;
    polygonCount = 0;
    points.clear();
    referencePoints.clear();
    vectors.clear();
    polygonCounts.clear();
    polygonConnects.clear();
    faceValues.clear();
    uValues.clear();
    vValues.clear();
    uvCounts.clear();
    uvIds.clear();
}
