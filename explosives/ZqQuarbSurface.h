#pragma once
// "QuarbSurface": explosives acting on a NURBS control surface. Source is the control surface,
// Clip the explosives (one ExplosiveData per element), InTime the scene time; Target[0..3]
// receive the deform, pressure, secondary and cracks copies of the surface. On request the node
// samples how far the deform target lies from the source and writes that grid as an image per
// frame, publishing the grid's size, steps and largest sample on DeformInfo.
#include "explosives/ExplosionEvaluator.h"
#include "explosives/SurfaceDeformer.h"
#include "explosives/SurfaceReader.h"
#include "explosives/SurfaceWriter.h"
#include "foundation/InputCheck.h"

#include <maya/MDataBlock.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

class ZqQuarbSurface : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqQuarbSurface();
    ~ZqQuarbSurface() override;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // Rebuilds the reader and the writers from the current connections; fails without Source.
    MStatus resetSurfaces(MDataBlock& block);
    // Rereads Source and rebinds the writers made at the last reset.
    MStatus refreshSurfaces(MDataBlock& block);
    // Loads the evaluator from one Clip element; fails when the element holds no usable data.
    MStatus readExplosive(const MDataHandle& handle);
    MStatus applyExplosives(MDataBlock& block);
    // Samples the deformation and publishes it on DeformInfo and MaxDeform; writes the image
    // when asked to.
    void writeDeformData(MDataBlock& block, const MObject& sourceData, const MObject& deformData, bool writeImage);

    static MObject Source;
    static MObject Target;
    static MObject InTime;
    static MObject PreserveDeformFlag;
    static MObject PreservePressureFlag;
    static MObject PreserveCracksFlag;
    static MObject PreserveSecondaryFlag;
    static MObject Clip;
    static MObject DeformDataFlag;
    static MObject DeformDataPath;
    static MObject SampleDataSizeU;
    static MObject SampleDataSizeV;
    static MObject DeformInfo;
    static MObject SampleSizeU;
    static MObject SampleSizeV;
    static MObject SampleStepU;
    static MObject SampleStepV;
    static MObject SampleMax;
    static MObject SampleDataPtr;
    static MObject MaxDeform;

    MStatus status;
    bool firstEvaluation = true;
    MTime currentTime;
    bool hasSource = false;
    bool targetActive[SurfaceDeformer::kTargetCount] = {false, false, false, false};
    SurfaceReader* sourceReader = nullptr;
    SurfaceWriter* targetWriters[SurfaceDeformer::kTargetCount] = {nullptr, nullptr, nullptr, nullptr};
    ExplosionEvaluator evaluator;
    SurfaceDeformer* deformer = nullptr;
    MObject sourceSurface;
    MObject deformSurface;

private:
    void deleteSurfaces();
    void bindDeformer();
    // SampleDataSizeU/V within what the grid can hold; tells the user once per request that
    // goes beyond it.
    void readSampleSizes(MDataBlock& block);

    // Every output pulled at one time runs compute: the reset at the animation start happens
    // at the first of them only, so that a second pull does not clear what the first measured.
    bool evaluatedBefore_ = false;
    MTime lastEvaluationTime_;
    int cappedSizeU_ = 0; // the last request beyond the cap that was reported
    int cappedSizeV_ = 0;
    // Says, naming the node, a Source that gives no surface and a target that cannot be made.
    InputCheck inputs;
};
