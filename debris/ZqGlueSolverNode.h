#pragma once
// "GlueSolver": glues rigid pieces to a deforming NURBS surface until they snap off, then lets
// particles carry them. Each piece has a slot, a logical index used alike in three arrays:
// InDetailInfo[k] brings the piece's RigidBodyData (from a ZqRigidBody node), OutTranslate[k] and
// OutRotate[k] give the transform to apply to the piece (to a GlueObject), and OutDetailInfo[k]
// hands the rigid-body solver a copy with the piece's current world matrix and release
// velocities. SourceCG is the control surface, TargetCG[0] the deform target and TargetCG[1] the
// pressure target.
#include "debris/ZqGlue.h"
#include "debris/ZqParticle.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

#include <cstdint>
#include <memory>

class Surface;
class ZqRigidBodyData;

class ZqGlueSolverNode : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqGlueSolverNode();
    ~ZqGlueSolverNode() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject Time;
    static MObject BlockFlag;
    static MObject Seed;
    static MObject Owner;
    static MObject ParticleEvent;
    static MObject ParticlePos;
    static MObject ParticleVel;
    static MObject ParticleMass;
    static MObject ParticleDeltaTime;
    static MObject ParticleData;
    static MObject OutParticleForce;
    static MObject SourceCG;
    static MObject TargetCG;
    static MObject OutTranslateX;
    static MObject OutTranslateY;
    static MObject OutTranslateZ;
    static MObject OutTranslate;
    static MObject OutRotateX;
    static MObject OutRotateY;
    static MObject OutRotateZ;
    static MObject OutRotate;
    static MObject InDetailInfo;
    static MObject OutDetailInfo;

    // Read by tests.
    const ZqGlue& glueEngine() const { return *engine; }
    const MIntArray& slots() const { return slotList; }

private:
    void readSeed(MDataBlock& block);
    MStatus reset(MDataBlock& block);
    bool readInputs(MDataBlock& block);
    void step(MDataBlock& block);
    void refreshPieces();
    MStatus preparePiece(ZqRigidBodyData& copy, const ZqRigidBodyData& data);
    int findIndex(int logicalIndex) const;
    void bindParticles(MDataBlock& block);
    void markOutputsClean(MDataBlock& block, const MPlug& plug);

    bool blocked = false;
    MStatus status;
    MFnDependencyNode nodeFn;
    std::unique_ptr<ZqParticle> particles;
    std::unique_ptr<ZqGlue> engine;
    MFnVectorArrayData forceData;
    MObject forceObject;
    MTime time;
    MString particlePath;
    std::uint32_t slotCount = 0;
    MIntArray slotList;
    std::unique_ptr<Surface> source;
    std::unique_ptr<Surface> target;
    std::unique_ptr<Surface> pressure;
    bool firstEvaluation = true;
    // One held copy per slot; grown, never shrunk.
    ZqGlue::PieceTable heldCopies;
};
