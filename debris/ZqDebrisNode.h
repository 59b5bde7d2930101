#pragma once
// "DebrisSolver": turns the debris that Slab and Sweep nodes release (NewDebris, one DebrisData
// per producer) into particles of the particle shape wired to it, one per piece of type 1 or two
// joined by a spring per piece of type 2, moves the pieces with those particles at every frame,
// returns the spring forces to the shape on OutParticleForce, and publishes the baked piece list
// on BakeInfo (for DebrisEmit) and the exchange record on DebrisSolverInfo (for the rigid-body
// solver, which takes over the pieces flagged rigid through the node's piece pool).
//
// The node keeps one data object per output and refills it at every evaluation, so readers that
// hold it see the new values.
#include "debris/ZqDebris.h"
#include "debris/ZqParticle.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

#include <memory>

class BakeData;
class DebrisData;
class DebrisPiecePool;
class DebrisSolverData;

class ZqDebrisNode : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqDebrisNode();
    ~ZqDebrisNode() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject Time;
    static MObject BlockFlag;
    static MObject Owner;
    static MObject NumPrimaryDebris;
    static MObject NumSecondaryDebris;
    static MObject ParticleEvent;
    static MObject ParticleName;
    static MObject ParticlePos;
    static MObject ParticleVel;
    static MObject ParticleMass;
    static MObject ParticleDeltaTime;
    static MObject ParticleData;
    static MObject OutParticleForce;
    static MObject DebrisSolverInfo;
    static MObject NewDebris;
    static MObject BakeInfo;
    static MObject OutActive;
    static MObject OutIgnore;
    static MObject OutMesh;
    static MObject OutTranslateX;
    static MObject OutTranslateY;
    static MObject OutTranslateZ;
    static MObject OutTranslate;
    static MObject OutRotateX;
    static MObject OutRotateY;
    static MObject OutRotateZ;
    static MObject OutRotate;
    static MObject SolverOption;
    static MObject SolverFlag;
    static MObject ParticleForce;
    static MObject ParticleDamping;

    // Read by tests and by the bench.
    const ZqDebris& debrisEngine() const { return *engine; }

private:
    void readSolverSettings(MDataBlock& block);
    void setUpStartFrame(MDataBlock& block);
    void preparePiecePool();
    void writeOutputs(MDataBlock& block);
    void rebindParticles(MDataBlock& block);
    void step(MDataBlock& block);
    void readNewDebris(MDataBlock& block);
    void bindParticles(MDataBlock& block);
    // Brings the published bake up to the engine's, copying only what changed since the last
    // evaluation when nothing but this node has touched it.
    void refreshBake();
    void markOutputsClean(MDataBlock& block);

    MStatus status;
    bool firstEvaluation = true;
    bool blocked = false;
    MFnDependencyNode nodeFn;
    std::unique_ptr<ZqParticle> particles;
    std::unique_ptr<ZqDebris> engine;
    MFnVectorArrayData forceData;
    MObject forceObject;
    MTime currentTime;
    short solverOption = 0;
    MString particlePath;
    const DebrisData* currentRecord = nullptr;
    // The published objects: the data block shares them, the node refills them.
    MObject bakeObject;
    BakeData* bakeOutput = nullptr;
    MObject infoObject;
    DebrisSolverData* infoOutput = nullptr;
    std::shared_ptr<DebrisPiecePool> piecePool;

    // What the published bake holds of the engine's: the engine's pieces up to this count,
    // valid until the engine resets.
    int bakedPieces = 0;
    bool bakeInStep = false;
    // The time whose NewDebris records were read last: a second evaluation at that time must not
    // take the same pieces again.
    bool debrisRead = false;
    MTime debrisReadTime;
};
