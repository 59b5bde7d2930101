#pragma once
// Evaluation steps that the DebrisSolver and the GlueSolver share.
#include <maya/MDataBlock.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MVectorArray.h>

// The animation start as MEL "playbackOptions -q -ast" reports it, in the scene's time unit.
double animationStart();

// True when `time` is the animation start `start` (a number in the scene's time unit).
bool isAnimationStart(const MTime& time, double start);

// Full DAG path of the node connected into `plug`; empty when nothing is.
MString upstreamPath(const MPlug& plug);

// Sends the forces of the previous evaluation to the particle shape: a copy of `forces` padded
// with zero vectors to `particleCount` entries, as new data on `attribute`, which is then clean.
// Returns the data object.
MObject publishForces(MDataBlock& block, const MObject& attribute, const MVectorArray& forces, int particleCount,
                      MFnVectorArrayData& forceData);
