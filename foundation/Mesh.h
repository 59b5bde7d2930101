#pragma once
// The model over one Maya polygon mesh: reads the vertices from a handle or DAG path and creates
// an output mesh from stored vertex, polygon-count and polygon-connect arrays. The slab's output
// mesh derives from it and fills those arrays with its pieces.
#include "foundation/ZqModel.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>

class Mesh : public ZqModel {
public:
    Mesh(const MDataHandle& handle, int skipInput);
    ~Mesh() override = default;

    // New mesh data from numPoints, numPolygons and the arrays, set on the output handle. A mesh
    // Maya refuses leaves the handle as it was and returns the empty data.
    MObject createOutput() override;
    MStatus copyFrom(ZqModel& source) override;
    MStatus readFromHandle(MDataHandle handle) override;
    MStatus readFromPath(MDagPath path) override;

    MFnMesh meshFn;
    int numPolygons = 0;
    MIntArray polygonCounts;
    MIntArray polygonConnects;
    MIntArray faceValues;
    MFloatArray uValues;
    MFloatArray vValues;
    MIntArray uvCounts;
    MIntArray uvIds;
    MFloatVectorArray vectors;
    MObject outputData;
};
