#pragma once
// How both damage nodes fill their mesh builder: from the recorded frame the cache holds (and a
// motion-blur blend towards a second frame), or from the live damaged mesh with its BakeData.
// Either way the builder ends up with the shown faces: those whose face flag is set, without the
// outer side faces (type 3) when BorderFlag is off; all points stay, shown or not.
#include "damage/DamageBlend.h"

#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>

#include <cstdio>

class BakeData;
class DamageCache;
class FaceIdIndex;
class FloatMeshBuilder;

namespace DamageMeshFill {

// No faces: polygon count 0 and the per-face lists emptied.
void emptyFaceLists(FloatMeshBuilder& b);

// The held frame's points, reference points, UVs and shown faces; its vectors too when asked;
// with `ids`, also the face id of every output face.
void fromHeldFrame(const DamageCache& cache, bool borderFlag, bool withVectors, FloatMeshBuilder& b, MIntArray* ids);

// Moves the builder's points (the blend's first frame) as the blend says: onto the frame the
// points start from when that is another, then towards the frame they move to. Each step loads
// its frame and moves every vertex once, with the first output face that reaches it (`ids` names
// the output faces); a face missing there, or with another vertex count, keeps its positions.
// Faces are matched by id through `index`, rebuilt for each frame: a walk over its faces per face
// would be quadratic. False when no frame was loaded (nothing to blend, or it cannot be loaded).
bool blendPoints(DamageCache& cache, std::FILE* file, const DamageBlend& blend, const MIntArray& ids,
                 FaceIdIndex& index, MFloatPointArray& gathered, FloatMeshBuilder& b);

// The live mesh's points and UVs and its shown faces (the BakeData lists may be shorter than the
// mesh: a face they do not describe is hidden).
void fromLiveMesh(const MObject& mesh, const BakeData& bake, bool borderFlag, FloatMeshBuilder& b);

// One reference point per builder point from the BakeData; a point it lacks keeps its live place.
void referenceFromBake(const BakeData& bake, FloatMeshBuilder& b);

} // namespace DamageMeshFill
