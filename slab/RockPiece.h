#pragma once
// One slab piece: its mesh at rest and as currently placed, its outline samples, crack bits,
// topography values, spring network and shading arrays. A plain record: the engine and the
// release code read and write its members directly.
#include "foundation/BitArray.h"

#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <memory>
#include <vector>

struct RockPiece {
    RockPiece();
    RockPiece(const RockPiece&) = delete;
    RockPiece& operator=(const RockPiece&) = delete;

    // Neither removed nor invalid: the piece takes part in motion, tests and output.
    bool live() const { return !removed && !invalid; }

    bool removed = false;  // no cells, no usable outline, or output once after its release
    bool loose = false;    // no longer joined to its neighbours
    bool released = false; // released as debris in the current frame
    bool invalid = false;  // no usable outline or mesh

    unsigned pointCount = 0;
    MPointArray points;        // rest points: upper, then lower, then side points
    MPointArray currentPoints; // as currently placed
    MVectorArray normals;
    MVectorArray currentNormals;
    unsigned polygonCount = 0;
    MIntArray polygonCounts;
    MIntArray polygonConnects;
    MFloatArray uArray; // per UV: the surface parameters it was made from
    MFloatArray vArray;
    MIntArray uvCounts;
    MIntArray uvIds;
    MFloatVectorArray uvRadials; // quads: unit direction from centreUV, distance in z
    MVector centreOffset;
    MVector restNormal;
    MVector lastNormal;
    MVector pivot;
    MVector centreUV;
    int chordStart = 0; // an upper point index
    int chordEnd = 0;   // the lower point index of the chord's other end
    int chordMinIndex = 0;
    int chordMaxIndex = 0;
    float chordMinDistance = 0.0f;
    float chordMaxDistance = 0.0f;
    float chordCentreOffset = 0.0f;
    float chordWidth = 0.0f;
    float chordMidU = 0.0f;
    float chordMidV = 0.0f;
    MFloatVector chordDirection;
    MMatrix rotation;
    // The source's tangent frame at centreUV, inverted, and what it was found from.
    struct SourceFrame {
        bool kept = false;
        std::uint64_t sourceShape = 0; // the source's shape as numbered by the RockMesh
        std::uint64_t u = 0, v = 0;    // centreUV's bits
        MMatrix inverse;
    } sourceFrame;
    MIntArray faceIds;
    MIntArray faceCapFlags; // 1 shown, 0 a side facing a joined neighbour
    MIntArray faceTypes;    // 0 upper cap, 1 lower cap, 2 side to a neighbour, 3 border side
    MIntArray topoMask;
    MFloatVector uvMin;
    MFloatVector uvMax;
    MIntArray vertexTable; // cap entries, then one column per outline vertex
    MVectorArray surfaceCoords; // per point (u, v, depth)
    int upperCount = -1;
    int capPointCount = -1;
    int capUVCount = 0;
    int sideUVSplit = 0;
    int columnLength = 0;
    MFloatArray outlineU;
    MFloatArray outlineV;
    MIntArray outlineVertexPoints;
    MIntArray outlineKeys;
    std::unique_ptr<BitArray> crackOpenBits;
    std::unique_ptr<BitArray> crackBits;
    MIntArray outlineNeighbours;
    MIntArray outlineGridIds;
    MIntArray sharedKeys; // per point, -1 not shared
    MIntArray rowSampleA;
    MIntArray rowSampleB;
    MIntArray columnSampleA;
    MIntArray columnSampleB;
    MFloatArray topoBefore;
    MFloatArray topoAfter;
    MDoubleArray topoHeight;
    int upperFaceCount = 0;
    int capFaceCount = 0;
    MIntArray springStarts;
    MIntArray springEnds;
    MDoubleArray springLengths;
    // What the springs were last built from and the rest shape they measured, kept between
    // frames: the springs hold while the upper faces do, each rest point while its UV, the
    // offset, the thickness and the source surface do.
    struct SoftRest {
        bool kept = false;
        std::uint64_t sourceShape = 0; // the source's shape as numbered by the RockMesh
        std::uint64_t offsetBits = 0, thicknessBits = 0;
        int upperCount = -1, capPointCount = -1, upperFaceCount = 0;
        unsigned springCount = 0;
        std::vector<int> faceCounts, faceConnects; // the upper faces
        std::vector<float> u, v;                   // per cap point
        std::vector<MPoint> points;
        std::vector<MVector> normals;
    } softRest;
    // The kept rest points are still to be copied into the current ones: the soft deformation
    // writes over them, so a frame that deforms the piece never copies them.
    bool softRestPending = false;
    int columnSegments = 0;
    MIntArray sidePoints;
    MIntArray sideKeys;
};
