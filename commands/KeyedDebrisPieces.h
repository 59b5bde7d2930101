#pragma once
// One recorded piece's runs in a DebrisFrameRecord (its first point, polygon, face corner, UV
// and UV corner), and the meshes made for the pieces of one emitter.
#include "commands/KeyedDebris.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>

#include <vector>

namespace kx::commands {

struct KeyedDebrisBuilder::Piece {
    unsigned index = 0;
    int slot = 0;
    double birth = 0.0;
    bool secondary = false;
    unsigned pointStart = 0, pointCount = 0;
    unsigned polygonStart = 0, polygonCount = 0;
    unsigned connectStart = 0, connectCount = 0;
    unsigned uvStart = 0, uvCount = 0;
    unsigned uvIdStart = 0, uvIdCount = 0;
    MObject transform;
    MObject refTransform;
};

struct KeyedDebrisBuilder::Meshes {
    std::vector<MObject> meshes;
    std::vector<MObject> refs;
    std::vector<int> subMesh;
};

// The pieces of a checked record with their runs, in piece order.
std::vector<KeyedDebrisBuilder::Piece> piecesOf(const DebrisFrameRecord& r);

// Geometry of one mesh in the form MFnMesh::create and the UV calls take.
struct MeshArrays {
    MFloatPointArray points;
    MFloatPointArray refPoints;
    MIntArray counts;
    MIntArray connects;
    MFloatArray us, vs;
    MIntArray uvCounts;
    MIntArray uvIds;
};

// The whole piece.
MeshArrays wholePiece(const DebrisFrameRecord& r, const KeyedDebrisBuilder::Piece& p);
// The piece's faces of sub-mesh k of S (the last takes every type from k on, negative types
// included), with their vertices and UVs numbered anew.
MeshArrays subMeshOf(const DebrisFrameRecord& r, const KeyedDebrisBuilder::Piece& p, int k, int S);

// A mesh shape under `parent` from the points (the reference points when `reference`), with
// the UVs set and assigned in its current UV set.
MObject makeMesh(const MeshArrays& a, bool reference, const MObject& parent);

} // namespace kx::commands
