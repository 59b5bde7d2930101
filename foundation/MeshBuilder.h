#pragma once
// A double-precision buffer that an effect fills with one piece's geometry and turns into mesh
// data on an output attribute. The users fill the arrays directly and set the counts.
#include "foundation/QuarbObject.h"
#include "foundation/RandomStream.h"

#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

class MeshBuilder : public QuarbObject {
public:
    // Output only: an empty handle and skipInput 1.
    MeshBuilder();
    MeshBuilder(const MDataHandle& handle, int skipInput);

    // New mesh data from vertexCount, polygonCount, points and the polygon arrays, set on the
    // handle and returned. A mesh Maya refuses leaves empty mesh data (status says why).
    MObject create();
    // Empties the counts and every geometry array; vectors are the users' and stay.
    void clear();

    MPointArray points;
    MPointArray referencePoints;
    int vertexCount = 0;
    int polygonCount = 0;
    MIntArray polygonCounts;
    MIntArray polygonConnects;
    MIntArray faceValues; // one integer per face, e.g. a piece's face types
    MFloatArray uValues;
    MFloatArray vValues;
    MIntArray uvCounts;
    MIntArray uvIds;
    MVectorArray vectors;
    MFnMesh meshFn;
    MObject outputData;
    RandomStream random; // seeded with 7 at construction

private:
    void setIncrements();
};
