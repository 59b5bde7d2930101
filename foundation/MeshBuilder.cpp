#include "foundation/MeshBuilder.h"

#include <maya/MFnMeshData.h>

MeshBuilder::MeshBuilder() : QuarbObject(MDataHandle(), 1)
{
    setIncrements();
}

MeshBuilder::MeshBuilder(const MDataHandle& handle, int skipInputFlag) : QuarbObject(handle, skipInputFlag)
{
    setIncrements();
}

void MeshBuilder::setIncrements()
{
    points.setSizeIncrement(100);
    referencePoints.setSizeIncrement(100);
    polygonCounts.setSizeIncrement(100);
    polygonConnects.setSizeIncrement(100);
    faceValues.setSizeIncrement(100);
    uValues.setSizeIncrement(100);
    vValues.setSizeIncrement(100);
    uvCounts.setSizeIncrement(100);
    uvIds.setSizeIncrement(100);
    vectors.setSizeIncrement(50);
    random.reset();
    random.seed(7);
}

MObject MeshBuilder::create()
{
    MFnMeshData dataFn;
    outputData = dataFn.create();
    meshFn.create(vertexCount, polygonCount, points, polygonCounts, polygonConnects, outputData, &status);
    dataHandle.set(outputData);
    return outputData;
}

void MeshBuilder::clear()
{
    vertexCount = 0;
    polygonCount = 0;
    points.clear();
    referencePoints.clear();
    polygonCounts.clear();
    polygonConnects.clear();
    faceValues.clear();
    uValues.clear();
    vValues.clear();
    uvCounts.clear();
    uvIds.clear();
}
