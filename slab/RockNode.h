/*
 * Declares the Maya node type for the slab, split between what the type shares and what one node
 * owns. The static MObject handles belong to the type: initialize fills them once, and compute and
 * the readers then use them to find values in the data block. The engine, surfaces, mesh and
 * cached debris and bake data belong to one node and carry state from one evaluation to the next.
 * LayerAttributes and RampAttributes bundle handle addresses, so the private readers can serve
 * several topography layers with the same code. Engine types are forward declared, which keeps
 * their headers out of this one.
 */
#pragma once

#include "foundation/InputCheck.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

#include <memory>

// Forward declarations are enough for the pointers and references below, but a unique_ptr must see
// the full type where it is destroyed. Code that destroys or resets those members therefore has to
// include the real headers.
class BakeData;
class DebrisData;
class Rock;
class RockMesh;
class Surface;
struct TopoLayer;

// The "Slab" node: the graph face of the slab fracture engine. It owns one Rock engine, the
// RockMesh that holds the slab's output arrays and the Surface models of the control surface and
// of up to four targets; each evaluation rebuilds at the animation start, otherwise copies the
// per-frame settings in, steps the engine once and publishes the mesh, this step's debris and
// the bake arrays.
class RockNode : public MPxNode
{
public:
    // The constructor and destructor are declared here and defined in a source file, because both
    // may need to destroy the unique_ptr members and Rock, Surface and RockMesh are incomplete in
    // this header. Defaulting them inline would not compile for code that sees no more than this
    // header.
    RockNode();
    ~RockNode() override;

    // Maya calls this when a dirty output is asked for, and the attributeAffects pairs declared by
    // initialize decide what makes an output dirty. An input without such a pair is read when some
    // other input triggers the evaluation.
    MStatus compute(const MPlug& plug, MDataBlock& data) override;

    static void* creator();
    // Creates the attributes, adds them to the type, then declares the dependencies, and returns
    // the first failing status it checks. Until it has run, the handles below are null MObjects.
    static MStatus initialize();

    // The engine, read by tests and benchmarks.
    const Rock& rock() const { return *engine; }

    // Defined beside the attribute tables, together with typeName.
    static const MTypeId id;
    static const char* const typeName;

    // Attribute handles, public because the set-up commands and the delete clean-up find the
    // plugs through them. Center is created but never added to the node.
    static MObject MeshType;
    static MObject Time;
    static MObject NormalOffset;
    static MObject OutTranslation;
    static MObject EdgeDeltaFlag;
    static MObject SourceCG;
    // An array attribute, unlike SourceCG: a target is an element of this plug, so code must go
    // through the elements and not read the plug as a single surface.
    static MObject TargetCG;
    static MObject SecondaryFlag;
    static MObject CracksFlag;
    static MObject OutMesh;
    static MObject Thickness;
    static MObject TexThickness;
    static MObject Tensile;
    static MObject Center;
    static MObject DebrisTensileOption;
    static MObject DebrisTrajectoryOption;
    static MObject DebrisSnapOption;
    static MObject DebrisFlag;
    static MObject DebrisDamping;
    static MObject DebrisInheritedRot;
    static MObject DebrisInheritedMot;
    static MObject DebrisRandRot;
    static MObject DebrisRandTraj;
    static MObject DebrisRandVel;
    static MObject Seed;
    static MObject NewDebris;
    static MObject BakeInfo;
    static MObject FractureFile;
    static MObject FractureMap;
    static MObject FractureSizeU;
    static MObject FractureSizeV;
    static MObject FractureBoxSizeU;
    static MObject FractureBoxSizeV;
    static MObject FractureBoxWrapOption;
    static MObject FractureThreshold;
    static MObject FractureOption;
    static MObject AutoFractureThresholdFlag;
    static MObject NormFractureThresholdFlag;
    static MObject FractureHiLoThresholdFlag;
    static MObject OptimizeOuterEdgesFlag;
    static MObject StickyOption;
    static MObject StickyFile;
    static MObject StickyMap;
    static MObject CracksOption;
    static MObject CracksFile;
    static MObject CracksMap;
    static MObject ReleaseOption;
    static MObject ReleaseFile;
    static MObject ReleaseMap;
    static MObject RigidOption;
    static MObject RigidFile;
    static MObject RigidMap;
    static MObject TopoUpperBlendMode;
    static MObject TopoUpperBlendControl;
    static MObject TopoUpperBeforeOption;
    static MObject TopoUpperBeforeFile;
    static MObject TopoUpperBeforeMap;
    static MObject TopoUpperBeforeScale;
    static MObject TopoUpperBeforeOffset;
    static MObject TopoUpperBeforeGamma;
    static MObject TopoUpperBeforeThreshold;
    static MObject TopoUpperAfterOption;
    static MObject TopoUpperAfterFile;
    static MObject TopoUpperAfterMap;
    static MObject TopoUpperAfterScale;
    static MObject TopoUpperAfterOffset;
    static MObject TopoUpperAfterGamma;
    static MObject TopoUpperAfterThreshold;
    static MObject TopoLowerBlendMode;
    static MObject TopoLowerBlendControl;
    static MObject TopoLowerBeforeOption;
    static MObject TopoLowerBeforeFile;
    static MObject TopoLowerBeforeMap;
    static MObject TopoLowerBeforeScale;
    static MObject TopoLowerBeforeOffset;
    static MObject TopoLowerBeforeGamma;
    static MObject TopoLowerBeforeThreshold;
    static MObject TopoLowerAfterOption;
    static MObject TopoLowerAfterFile;
    static MObject TopoLowerAfterMap;
    static MObject TopoLowerAfterScale;
    static MObject TopoLowerAfterOffset;
    static MObject TopoLowerAfterGamma;
    static MObject TopoLowerAfterThreshold;
    static MObject TopoInnerBlendMode;
    static MObject TopoInnerBlendControl;
    static MObject TopoInnerBeforeOption;
    static MObject TopoInnerBeforeMap;
    static MObject TopoInnerBeforeScale;
    static MObject TopoInnerBeforeOffset;
    static MObject TopoInnerBeforeGamma;
    static MObject TopoInnerBeforeThreshold;
    static MObject TopoInnerAfterOption;
    static MObject TopoInnerAfterMap;
    static MObject TopoInnerAfterScale;
    static MObject TopoInnerAfterOffset;
    static MObject TopoInnerAfterGamma;
    static MObject TopoInnerAfterThreshold;
    // Position, FloatValue and interp are children of the TopoInnerRamp compound array, so a ramp
    // point is one array element holding these three. The outer ramp is built the same way.
    static MObject TopoInnerRamp_Position;
    static MObject TopoInnerRamp_FloatValue;
    static MObject TopoInnerRamp_interp;
    static MObject TopoInnerRamp;
    static MObject TopoInnerRampInputBias;
    static MObject TopoInnerRampScale;
    // There is no outer counterpart, which is why RampAttributes carries no pointer for it.
    static MObject TopoInnerRampPointsFlag;
    static MObject TopoInnerRampSampleFlag;
    static MObject TopoOuterBlendMode;
    static MObject TopoOuterBlendControl;
    static MObject TopoOuterBeforeOption;
    static MObject TopoOuterBeforeMap;
    static MObject TopoOuterBeforeScale;
    static MObject TopoOuterBeforeOffset;
    static MObject TopoOuterBeforeGamma;
    static MObject TopoOuterBeforeThreshold;
    static MObject TopoOuterAfterOption;
    static MObject TopoOuterAfterMap;
    static MObject TopoOuterAfterScale;
    static MObject TopoOuterAfterOffset;
    static MObject TopoOuterAfterGamma;
    static MObject TopoOuterAfterThreshold;
    static MObject TopoOuterRamp_Position;
    static MObject TopoOuterRamp_FloatValue;
    static MObject TopoOuterRamp_interp;
    static MObject TopoOuterRamp;
    static MObject TopoOuterRampInputBias;
    static MObject TopoOuterRampScale;
    static MObject TopoOuterRampSampleFlag;
    static MObject TopoRampPointsOption;
    static MObject BevelSegments;
    static MObject BevelOffset;
    static MObject EdgeSegments;
    static MObject TrimEndU;
    static MObject TrimStartU;
    static MObject TrimStartV;
    static MObject TrimEndV;
    static MObject SecDebrisAmount;
    static MObject SecDebrisTensile;
    static MObject SecDebrisSnapAmt;
    static MObject SecDebrisCrackAmt;
    static MObject SecDebrisDamping;
    static MObject SecDebrisRandRot;
    static MObject SecDebrisRandTraj;
    static MObject SecDebrisRandVel;
    static MObject SecDebrisScaleMin;
    static MObject SecDebrisScaleMax;
    static MObject SecDebrisNormPosFlag;
    static MObject SecDebrisRandPos;
    static MObject SecDebrisLength;
    static MObject SecDebrisWidth;
    static MObject SecDebrisDirection;
    static MObject SecDebrisRigidBodyFlag;
    static MObject SecDebrisInheritedMot;
    static MObject CrackThreshold;
    static MObject CrackUpperAmount;
    static MObject CrackLowerAmount;
    static MObject CrackNormalizeFlag;
    static MObject RelaxUpper;
    static MObject RelaxLower;
    static MObject UseSharedVertices;
    static MObject UnSharedOption;
    static MObject SharedTensile;
    static MObject UseMinDebrisSize;
    static MObject MinDebrisPercentage;
    static MObject TexUOffset;
    static MObject TexVOffset;
    static MObject TexULength;
    static MObject TexVLength;
    static MObject RBID;
    static MObject RBSolverDelay;
    static MObject RBDensity;
    static MObject RBBounciness;
    static MObject RBDynamicFriction;
    static MObject RBStaticFriction;
    static MObject RBLinearDamping;
    static MObject RBAngularDamping;
    static MObject RBStandinOption;
    static MObject DamageMatrix;

private:
    // The attributes of one topography layer and of one ramp, so the four layers share one reader.
    struct LayerAttributes {
        // These are addresses of the static handles and not copies, so a bundle stays right
        // whether it was made before or after initialize filled them. The two file pointers are
        // null for the inner and outer layers, which have no file attributes, so test them before
        // dereferencing.
        MObject *blendMode, *blendControl;
        MObject *beforeOption, *beforeFile, *beforeMap, *beforeScale, *beforeOffset, *beforeGamma, *beforeThreshold;
        MObject *afterOption, *afterFile, *afterMap, *afterScale, *afterOffset, *afterGamma, *afterThreshold;
    };
    struct RampAttributes {
        // The order matters, because innerRamp and outerRamp fill this by position and the seven
        // pointers share one type.
        MObject *ramp, *position, *value, *interpolation, *sampleFlag, *inputBias, *scale;
    };
    // These four return bundles with the same member order, so a reader given a bundle need not
    // know which layer it is working on.
    static LayerAttributes upperLayer();
    static LayerAttributes lowerLayer();
    static LayerAttributes innerLayer();
    static LayerAttributes outerLayer();
    static RampAttributes innerRamp();
    static RampAttributes outerRamp();

    void readLayerSettings(MDataBlock& data, const LayerAttributes& attributes, TopoLayer& layer);
    void readLayerNumbers(MDataBlock& data, const LayerAttributes& attributes, TopoLayer& layer);
    void readRampLayer(MDataBlock& data, const RampAttributes& attributes, TopoLayer& layer);

    MStatus rebuild(MDataBlock& data);
    void readFrameInputs(MDataBlock& data);
    void readRamps(MDataBlock& data);
    MStatus readTargets(MDataBlock& data);
    MStatus step(MDataBlock& data);
    // Says, through the input check, which secondary counts the last step held.
    void noteSecondaryHeld();
    void writeOutputs(MDataBlock& data);
    MString connectedNodeName(const MObject& attribute) const;
    void releaseModels();

    MFnDependencyNode nodeFn;
    InputCheck inputs;
    // Members are destroyed in reverse order of declaration, so the mesh goes first, then the
    // target surfaces and the source surface, and the engine after them. Moving this line below
    // them would change that order.
    std::unique_ptr<Rock> engine;
    MTime inputTime;
    // Has the same four slots as targetSurfaces below; a change to the number of targets must
    // resize both arrays together.
    bool targetConnected[4] = {false, false, false, false};
    std::unique_ptr<Surface> sourceSurface;
    std::unique_ptr<Surface> targetSurfaces[4];
    std::unique_ptr<RockMesh> rockMesh;
    // Starts true, so a new node asks for a rebuild before it has any engine state to step from.
    bool needsRebuild = true;
    // Set on NewDebris and BakeInfo once, then refilled in place; the node and the data block
    // share them.
    MObject newDebrisObject;
    // Keeps hold of the Maya data object behind bakeInfoData, as newDebrisObject does for
    // newDebrisData. The raw pointers reach inside these objects, so the objects must be kept for
    // as long as the pointers are used.
    MObject bakeInfoObject;
    // A plain pointer that starts null and frees nothing when the node is destroyed. It must be
    // set before use.
    DebrisData* newDebrisData = nullptr;
    BakeData* bakeInfoData = nullptr;
    int instanceNumber = 0;
};
