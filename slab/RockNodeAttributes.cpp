/*
 * Registers the attributes of the Slab node from tables and gives the readers bundles of the
 * resulting handles. RockNode::initialize makes three passes: it creates attributes from
 * attributeSpecs and stores them in the static handles, adds them through addOrder, then declares
 * which inputs dirty which outputs from dependencies. The order is fixed, since an attribute must
 * exist before it is added and both ends of a dependency must be added before it is declared. A
 * checked failure stops initialize at once with that status. The layer and ramp functions at the
 * end return addresses of the same handles.
 */
#include "slab/RockNode.h"

#include "foundation/AttributeError.h"
#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MObject.h>

#include <cmath>
#include <limits>
#include <vector>

// Maya binary scenes identify a node's type by its id, so changing this number would keep saved
// scenes from finding their Slab nodes. It must also differ from the id of every other node type
// loaded in the session.
const MTypeId RockNode::id(0x1073AA);
// The type name that scripts and ASCII scenes use for a node, so it is as much a part of saved
// files as the id.
const char* const RockNode::typeName = "Slab";

// Handles start as null MObjects and are filled by initialize through the pointers in
// attributeSpecs. A new attribute needs a declaration in the class, a definition here, a row in
// attributeSpecs and a row in addOrder, plus an entry in dependencies if changing it alone must
// dirty an output.
MObject RockNode::MeshType;
// The one input in the dependency table that reaches four outputs: OutTranslation, OutMesh,
// NewDebris and BakeInfo. It is not storable, so its value is not saved with the scene and
// normally arrives through a connection.
MObject RockNode::Time;
MObject RockNode::NormalOffset;
MObject RockNode::OutTranslation;
MObject RockNode::EdgeDeltaFlag;
MObject RockNode::SourceCG;
// Created with kArray, so it holds one surface per element. Neither this nor SourceCG is storable:
// the surfaces come from connections and are not written into the scene.
MObject RockNode::TargetCG;
MObject RockNode::SecondaryFlag;
MObject RockNode::CracksFlag;
// Neither writable nor storable: nothing can be connected into it and its mesh is not saved, so it
// is computed again after a scene is opened.
MObject RockNode::OutMesh;
// The 0 to 1 range is a soft one, which sets the ends of the slider and does not limit the value:
// 3 can still be typed. The default is 1, the slider's upper end.
MObject RockNode::Thickness;
MObject RockNode::TexThickness;
MObject RockNode::Tensile;
MObject RockNode::Center;
MObject RockNode::DebrisTensileOption;
MObject RockNode::DebrisTrajectoryOption;
MObject RockNode::DebrisSnapOption;
MObject RockNode::DebrisFlag;
MObject RockNode::DebrisDamping;
MObject RockNode::DebrisInheritedRot;
MObject RockNode::DebrisInheritedMot;
MObject RockNode::DebrisRandRot;
MObject RockNode::DebrisRandTraj;
MObject RockNode::DebrisRandVel;
// A short with default 7 and a soft range of 0 to 250. Values outside that range can still be
// typed, so code that reads it should expect them.
MObject RockNode::Seed;
MObject RockNode::NewDebris;
MObject RockNode::BakeInfo;
MObject RockNode::FractureFile;
// Differs from the other map colours in two ways: it is keyable, and it is not cached, so Maya
// does not keep its value in the data block between reads.
MObject RockNode::FractureMap;
// Both fracture sizes have hard limits of 2 and 30 and start at 30, their upper limit. Setting 1
// or 31 by hand is refused, so code may count on at least 2 for a value set that way.
MObject RockNode::FractureSizeU;
MObject RockNode::FractureSizeV;
// The box sizes share the hard limits 2 and 30 but start at 4 in U and 3 in V, with the wrap
// option starting at 1, Wrap U Direction.
MObject RockNode::FractureBoxSizeU;
MObject RockNode::FractureBoxSizeV;
MObject RockNode::FractureBoxWrapOption;
MObject RockNode::FractureThreshold;
MObject RockNode::FractureOption;
MObject RockNode::AutoFractureThresholdFlag;
MObject RockNode::NormFractureThresholdFlag;
MObject RockNode::FractureHiLoThresholdFlag;
MObject RockNode::OptimizeOuterEdgesFlag;
// Sticky, Cracks, Release and Rigid repeat one pattern: an enum option, a file name and a colour
// map. Their defaults differ: Sticky and Release start at 0, None, while Cracks and Rigid start at
// 1, so an untouched node has Crack All and All Rigid Debris selected.
MObject RockNode::StickyOption;
MObject RockNode::StickyFile;
MObject RockNode::StickyMap;
MObject RockNode::CracksOption;
MObject RockNode::CracksFile;
MObject RockNode::CracksMap;
MObject RockNode::ReleaseOption;
MObject RockNode::ReleaseFile;
MObject RockNode::ReleaseMap;
MObject RockNode::RigidOption;
MObject RockNode::RigidFile;
MObject RockNode::RigidMap;
// The upper layer has sixteen attributes: blend mode, blend control, and seven each for Before and
// After. The lower layer mirrors it with the same defaults and ranges, so a change to one row
// usually belongs in both.
MObject RockNode::TopoUpperBlendMode;
MObject RockNode::TopoUpperBlendControl;
MObject RockNode::TopoUpperBeforeOption;
MObject RockNode::TopoUpperBeforeFile;
MObject RockNode::TopoUpperBeforeMap;
MObject RockNode::TopoUpperBeforeScale;
MObject RockNode::TopoUpperBeforeOffset;
// Gamma has a hard minimum of 0.00001 in all four layers, which keeps zero and negative values
// from being set by hand. Its upper end of 5 is soft, so larger values are accepted.
MObject RockNode::TopoUpperBeforeGamma;
// The topography thresholds are not keyable, unlike the scale, offset and gamma beside them, so
// they do not appear in the channel box by default.
MObject RockNode::TopoUpperBeforeThreshold;
MObject RockNode::TopoUpperAfterOption;
MObject RockNode::TopoUpperAfterFile;
MObject RockNode::TopoUpperAfterMap;
MObject RockNode::TopoUpperAfterScale;
MObject RockNode::TopoUpperAfterOffset;
MObject RockNode::TopoUpperAfterGamma;
MObject RockNode::TopoUpperAfterThreshold;
MObject RockNode::TopoLowerBlendMode;
MObject RockNode::TopoLowerBlendControl;
MObject RockNode::TopoLowerBeforeOption;
MObject RockNode::TopoLowerBeforeFile;
MObject RockNode::TopoLowerBeforeMap;
MObject RockNode::TopoLowerBeforeScale;
MObject RockNode::TopoLowerBeforeOffset;
MObject RockNode::TopoLowerBeforeGamma;
MObject RockNode::TopoLowerBeforeThreshold;
MObject RockNode::TopoLowerAfterOption;
MObject RockNode::TopoLowerAfterFile;
MObject RockNode::TopoLowerAfterMap;
MObject RockNode::TopoLowerAfterScale;
MObject RockNode::TopoLowerAfterOffset;
MObject RockNode::TopoLowerAfterGamma;
MObject RockNode::TopoLowerAfterThreshold;
// The inner layer has fourteen attributes, two fewer than the upper one, because Before and After
// have no file name. The outer layer has the same fourteen, and innerLayer and outerLayer put null
// where the file handles would be.
MObject RockNode::TopoInnerBlendMode;
MObject RockNode::TopoInnerBlendControl;
MObject RockNode::TopoInnerBeforeOption;
MObject RockNode::TopoInnerBeforeMap;
MObject RockNode::TopoInnerBeforeScale;
MObject RockNode::TopoInnerBeforeOffset;
MObject RockNode::TopoInnerBeforeGamma;
MObject RockNode::TopoInnerBeforeThreshold;
MObject RockNode::TopoInnerAfterOption;
MObject RockNode::TopoInnerAfterMap;
MObject RockNode::TopoInnerAfterScale;
MObject RockNode::TopoInnerAfterOffset;
MObject RockNode::TopoInnerAfterGamma;
MObject RockNode::TopoInnerAfterThreshold;
// The next three handles are children of TopoInnerRamp. They are missing from addOrder on purpose,
// because adding a compound to the node also adds its children.
MObject RockNode::TopoInnerRamp_Position;
MObject RockNode::TopoInnerRamp_FloatValue;
MObject RockNode::TopoInnerRamp_interp;
MObject RockNode::TopoInnerRamp;
MObject RockNode::TopoInnerRampInputBias;
MObject RockNode::TopoInnerRampScale;
// Exists for the inner ramp alone; the outer ramp has no such flag and innerRamp does not pass
// this one on.
MObject RockNode::TopoInnerRampPointsFlag;
MObject RockNode::TopoInnerRampSampleFlag;
MObject RockNode::TopoOuterBlendMode;
MObject RockNode::TopoOuterBlendControl;
MObject RockNode::TopoOuterBeforeOption;
MObject RockNode::TopoOuterBeforeMap;
MObject RockNode::TopoOuterBeforeScale;
MObject RockNode::TopoOuterBeforeOffset;
MObject RockNode::TopoOuterBeforeGamma;
MObject RockNode::TopoOuterBeforeThreshold;
MObject RockNode::TopoOuterAfterOption;
MObject RockNode::TopoOuterAfterMap;
MObject RockNode::TopoOuterAfterScale;
MObject RockNode::TopoOuterAfterOffset;
MObject RockNode::TopoOuterAfterGamma;
MObject RockNode::TopoOuterAfterThreshold;
MObject RockNode::TopoOuterRamp_Position;
MObject RockNode::TopoOuterRamp_FloatValue;
MObject RockNode::TopoOuterRamp_interp;
MObject RockNode::TopoOuterRamp;
MObject RockNode::TopoOuterRampInputBias;
MObject RockNode::TopoOuterRampScale;
MObject RockNode::TopoOuterRampSampleFlag;
MObject RockNode::TopoRampPointsOption;
MObject RockNode::BevelSegments;
// Hard limits keep the value from 0.0001 to 0.5, with a default of 0.1, so neither zero nor a
// value above one half can be set by hand.
MObject RockNode::BevelOffset;
MObject RockNode::EdgeSegments;
// The four trim counts are integers with a hard minimum of 0 and a soft maximum of 50. The slider
// ends at 50, yet 80 can be typed, so a reader must compare the count with the real size before
// using it.
MObject RockNode::TrimEndU;
MObject RockNode::TrimStartU;
MObject RockNode::TrimStartV;
MObject RockNode::TrimEndV;
MObject RockNode::SecDebrisAmount;
MObject RockNode::SecDebrisTensile;
// SecDebrisSnapAmt and SecDebrisCrackAmt are integers whose range of 0 to 100 is soft at both
// ends. A reader therefore cannot rely on the count being non-negative or at most 100.
MObject RockNode::SecDebrisSnapAmt;
MObject RockNode::SecDebrisCrackAmt;
MObject RockNode::SecDebrisDamping;
MObject RockNode::SecDebrisRandRot;
MObject RockNode::SecDebrisRandTraj;
MObject RockNode::SecDebrisRandVel;
// The minimum starts at 0.02 and the maximum at 0.1. They are independent attributes, and nothing
// in their rows keeps the minimum below the maximum.
MObject RockNode::SecDebrisScaleMin;
MObject RockNode::SecDebrisScaleMax;
MObject RockNode::SecDebrisNormPosFlag;
MObject RockNode::SecDebrisRandPos;
MObject RockNode::SecDebrisLength;
MObject RockNode::SecDebrisWidth;
MObject RockNode::SecDebrisDirection;
MObject RockNode::SecDebrisRigidBodyFlag;
MObject RockNode::SecDebrisInheritedMot;
MObject RockNode::CrackThreshold;
MObject RockNode::CrackUpperAmount;
MObject RockNode::CrackLowerAmount;
MObject RockNode::CrackNormalizeFlag;
MObject RockNode::RelaxUpper;
MObject RockNode::RelaxLower;
MObject RockNode::UseSharedVertices;
MObject RockNode::UnSharedOption;
// A hard minimum of 0.0001 keeps zero from being set by hand; the default is 0.1 and the slider
// ends at a soft 1.
MObject RockNode::SharedTensile;
MObject RockNode::UseMinDebrisSize;
// A short holding a whole percentage with hard limits 0 and 100 and a default of 50, so a reader
// that wants a fraction must divide by 100 in floating point: as integers, 50 / 100 gives 0.
MObject RockNode::MinDebrisPercentage;
MObject RockNode::TexUOffset;
MObject RockNode::TexVOffset;
MObject RockNode::TexULength;
MObject RockNode::TexVLength;
// Not writable, so other nodes cannot connect into it, but still storable and so saved with the
// scene. The remaining RB attributes are plain settings and none of them is keyable.
MObject RockNode::RBID;
MObject RockNode::RBSolverDelay;
MObject RockNode::RBDensity;
MObject RockNode::RBBounciness;
MObject RockNode::RBDynamicFriction;
MObject RockNode::RBStaticFriction;
MObject RockNode::RBLinearDamping;
MObject RockNode::RBAngularDamping;
// Its stored values are 0 and 2, not 0 and 1, so compare against the values in
// kRBStandinOptionFields and not against a position in the menu.
MObject RockNode::RBStandinOption;
// Created as not readable: it can receive a connection but cannot be the source of one.
MObject RockNode::DamageMatrix;

// The Slab node has 177 attributes. They are described by the tables below (creation order with
// kind, default, range and flags; add order with the text printed when adding fails; the
// dependencies) and made by one loop, so that a row reads like the attribute it makes.
namespace {

// Chooses the Maya function set and create call used for a row. A new kind needs its own case in
// createAttribute: the switch has no default branch, so without a case the handle would stay null
// while status still held the previous success.
enum class Kind { Boolean, Short, Int, Float, Double, Double3, Enum, Colour, Time, String, Surface, Mesh,
                  DebrisData, BakeData, Matrix, Compound };

// Bits that are combined with |. A row with 0 keeps Maya's defaults: readable, writable, storable,
// cached, not keyable and not an array. That is why several flags are named for what they switch
// off. OutMesh, for example, has kNotWritable | kNotStorable, which is 4 + 2 = 6.
enum Flag : unsigned {
    kKeyable = 1u << 0,
    kNotStorable = 1u << 1,
    kNotWritable = 1u << 2,
    kNotReadable = 1u << 3,
    kNotCached = 1u << 4,
    kArray = 1u << 5,
    kColour = 1u << 6,
};

// Marks a limit that is absent. Zero could not do this job, because 0 is a real limit in many
// rows. NaN compares unequal even to itself, so test for it with std::isnan and not with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The name is the text shown in the menu and the value is the number kept in the plug and in saved
// scenes. Names can be reworded, but changing a value gives old scenes a different choice.
struct EnumField {
    const char* name;
    short value;
};

// Hard limits come first, then the soft ones. For BevelSegments, {0, kNone, kNone, 5} gives a hard
// minimum of 0 and a soft maximum of 5: the slider ends at 5, 12 can be typed and -1 cannot.
struct Range {
    double min, max, softMin, softMax;
};

// One row of the creation table. It owns nothing: the handle points at a static member of
// RockNode, the texts are literals and the fields refer to one of the lists below, so copying a
// row is cheap.
struct AttributeSpec {
    MObject* handle;
    const char* longName;
    const char* shortName;
    Kind kind;
    // Held as double for every kind and converted on creation: 1 means true for a Boolean and the
    // entry with value 1 for an enum. Strings, surfaces, meshes, plug-in data, colours, matrices
    // and compounds ignore it, so their rows hold a 0 without meaning.
    double defaultValue;
    // A reference, so it must be bound to one of the namespace-level lists. A list written
    // directly in a row would be a temporary and would be gone by the time createAttribute reads
    // it.
    const std::vector<EnumField>& fields;
    // Applied to attributes made through the numeric function set. Values given in an enum, time,
    // typed, matrix or compound row would be ignored.
    Range range;
    unsigned flags;
    const char* createText; // null: the usual "ERROR creating RockNode data attribute (<long name>)"
};

// One step of the second pass: which handle to add, and the text handed to failed() if adding it
// does not work.
struct AddSpec {
    MObject* handle;
    const char* text;
};

// Stands in for the field list in rows that are not enums, since a reference member cannot be left
// empty.
const std::vector<EnumField> kNoFields;
// The values in these lists are written out instead of being taken from the position, so entries
// can be reordered in the menu without changing what a saved number means.
const std::vector<EnumField> kMeshTypeFields = {{"Simple", 0}, {"Hard Quads", 1}, {"Soft Quads", 2}};
const std::vector<EnumField> kDebrisTensileOptionFields = {{"Deform", 0}, {"Pressure", 1}};
const std::vector<EnumField> kDebrisTrajectoryOptionFields = {{"Deform Delta", 0}, {"Deform Normal", 1}, {"Pressure Delta", 2}, {"Pressure Normal", 3}};
const std::vector<EnumField> kDebrisSnapOptionFields = {{"Offset Delta", 0}, {"Tangent Delta", 1}, {"Release Map Only", 2}};
const std::vector<EnumField> kFractureBoxWrapOptionFields = {{"No Wrap", 0}, {"Wrap U Direction", 1}, {"Wrap V Direction", 2}};
// Map is 1 and file is 2 here, whereas Sticky, Cracks, Release and Rigid use 2 for map and 3 for
// file, because their lists have an extra "all" entry at 1. Code cannot share one set of numbers
// between them.
const std::vector<EnumField> kFractureOptionFields = {{"Default", 0}, {"Fracture Map", 1}, {"Fracture File", 2}};
// The animated map is 4, after the file at 3. In the topography lists the animated map is 2, so a
// test for animation needs a different number there. Release uses the same layout as Sticky.
const std::vector<EnumField> kStickyOptionFields = {{"None", 0}, {"All Sticky", 1}, {"Sticky Map", 2}, {"Sticky File", 3}, {"Sticky Map (Animated)", 4}};
const std::vector<EnumField> kCracksOptionFields = {{"No Cracks", 0}, {"Crack All", 1}, {"Cracks Map", 2}, {"Cracks File", 3}};
const std::vector<EnumField> kReleaseOptionFields = {{"None", 0}, {"Release All", 1}, {"Release Map", 2}, {"Release File", 3}, {"Release Map (Animated)", 4}};
const std::vector<EnumField> kRigidOptionFields = {{"None", 0}, {"All Rigid Debris", 1}, {"Rigid Debris Map", 2}, {"Rigid Debris File", 3}};
// Named for the upper layer but used by the blend mode of all four layers, so an entry added here
// appears in the upper, lower, inner and outer menus. The control list below is shared in the same
// way.
const std::vector<EnumField> kTopoUpperBlendModeFields = {{"No Topology", 0}, {"Topo Before Only", 1}, {"Topo After Only", 2}, {"Controlled Add", 3}, {"Controlled Swap", 4}};
const std::vector<EnumField> kTopoUpperBlendControlFields = {{"Use Deform", 0}, {"Use Pressure", 1}, {"Use Cracks", 2}, {"Use Secondary", 3}};
// Used by the Before and After options of the upper and lower layers, the two that also have file
// attributes.
const std::vector<EnumField> kTopoUpperBeforeOptionFields = {{"No Topology", 0}, {"Topo Map", 1}, {"Topo Map (Animated)", 2}, {"Topo File", 3}};
// The list for the inner and outer layers. It leaves out the file entry, which those layers have
// no attribute for, and keeps 0, 1 and 2 equal to the list above, so shared code can test the same
// numbers for all four layers.
const std::vector<EnumField> kTopoInnerBeforeOptionFields = {{"No Topology", 0}, {"Topo Map", 1}, {"Topo Map (Animated)", 2}};
// Used by the interp child of both ramps, so inner and outer ramp points store the same numbers.
const std::vector<EnumField> kTopoInnerRamp_interpFields = {{"None", 0}, {"Linear", 1}, {"Spline", 2}, {"Smooth", 3}};
// Belongs to TopoRampPointsOption, a single setting that covers both ramps and starts at 0,
// Edge/Bevel.
const std::vector<EnumField> kTopoRampPointsOptionFields = {{"Edge/Bevel", 0}, {"Outer Ramp Points", 1}, {"Inner Ramp Points", 2}};
const std::vector<EnumField> kUnSharedOptionFields = {{"Debris Angle", 0}, {"Debris Delta", 1}};
// The value 1 is skipped, so the second menu entry is stored as 2.
const std::vector<EnumField> kRBStandinOptionFields = {{"Hull", 0}, {"Box Standin", 2}};

// Builds the creation table anew on each call and returns it by value; initialize calls it once.
// Row order is free except around the ramps: a Compound row takes the three rows just above it as
// its children, so position, value and interp must stay directly before their ramp, in that order.
std::vector<AttributeSpec> attributeSpecs()
{
    // A row reads: handle, long name, short name, kind, default, enum fields, range, flags,
    // failure text. Long and short names are used by scripts and saved scenes and must be unique
    // on the node. Some failure texts use another word than the attribute name, such as TrimTop
    // for TrimEndU, so search for the printed text when tracing a message.
    return {
        {&RockNode::MeshType, "MeshType", "mtyp", Kind::Enum, 0, kMeshTypeFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::Time, "Time", "tim", Kind::Time, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotStorable, nullptr},
        {&RockNode::NormalOffset, "NormalOffset", "nof", Kind::Double, 0, kNoFields, {kNone, kNone, -5, 5}, kKeyable, nullptr},
        {&RockNode::OutTranslation, "OutTranslation", "otr", Kind::Double3, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotStorable, "ERROR creating RockNode data attribute (outTranslation)"},
        {&RockNode::EdgeDeltaFlag, "EdgeDeltaFlag", "edf", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::SourceCG, "SourceCG", "src", Kind::Surface, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotStorable, nullptr},
        {&RockNode::TargetCG, "TargetCG", "trg", Kind::Surface, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotStorable | kArray, nullptr},
        {&RockNode::SecondaryFlag, "SecondaryFlag", "sfg", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::CracksFlag, "CracksFlag", "cfg", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::OutMesh, "OutMesh", "om", Kind::Mesh, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotWritable | kNotStorable, nullptr},
        {&RockNode::Thickness, "Thickness", "th", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::TexThickness, "TexThickness", "tth", Kind::Double, 0.1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::Tensile, "Tensile", "ten", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, "ERROR creating RockNode data attribute (tensile)"},
        {&RockNode::Center, "Center", "ctr", Kind::Double3, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::DebrisTensileOption, "DebrisTensileOption", "dteo", Kind::Enum, 0, kDebrisTensileOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::DebrisTrajectoryOption, "DebrisTrajectoryOption", "dtjo", Kind::Enum, 0, kDebrisTrajectoryOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::DebrisSnapOption, "DebrisSnapOption", "dsop", Kind::Enum, 0, kDebrisSnapOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::DebrisFlag, "DebrisFlag", "deb", Kind::Boolean, 1, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::DebrisDamping, "DebrisDamping", "dmp", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::DebrisInheritedRot, "DebrisInheritedRot", "dir", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::DebrisInheritedMot, "DebrisInheritedMot", "dim", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::DebrisRandRot, "DebrisRandRot", "drt", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 5}, kKeyable, nullptr},
        {&RockNode::DebrisRandTraj, "DebrisRandTraj", "dtj", Kind::Double, 0, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::DebrisRandVel, "DebrisRandVel", "dvl", Kind::Double, 0, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::Seed, "Seed", "sed", Kind::Short, 7, kNoFields, {kNone, kNone, 0, 250}, kKeyable, nullptr},
        {&RockNode::NewDebris, "NewDebris", "new", Kind::DebrisData, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotStorable, "ERROR creating DebrisNode data attribute (NewDebris)"},
        {&RockNode::BakeInfo, "BakeInfo", "bake", Kind::BakeData, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotStorable, nullptr},
        {&RockNode::FractureFile, "FractureFile", "ffl", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (FractureFile)"},
        {&RockNode::FractureMap, "FractureMap", "fmp", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour | kKeyable | kNotCached, "ERROR create RockNode data attribute (FractureMap)"},
        {&RockNode::FractureSizeU, "FractureSizeU", "fsu", Kind::Int, 30, kNoFields, {2, 30, kNone, kNone}, 0, nullptr},
        {&RockNode::FractureSizeV, "FractureSizeV", "fsv", Kind::Int, 30, kNoFields, {2, 30, kNone, kNone}, 0, nullptr},
        {&RockNode::FractureBoxSizeU, "FractureBoxSizeU", "fbsu", Kind::Int, 4, kNoFields, {2, 30, kNone, kNone}, 0, nullptr},
        {&RockNode::FractureBoxSizeV, "FractureBoxSizeV", "fbsv", Kind::Int, 3, kNoFields, {2, 30, kNone, kNone}, 0, nullptr},
        {&RockNode::FractureBoxWrapOption, "FractureBoxWrapOption", "fbop", Kind::Enum, 1, kFractureBoxWrapOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::FractureThreshold, "FractureThreshold", "fth", Kind::Float, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::FractureOption, "FractureOption", "fop", Kind::Enum, 0, kFractureOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::AutoFractureThresholdFlag, "AutoFractureThresholdFlag", "aftf", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::NormFractureThresholdFlag, "NormFractureThresholdFlag", "nftf", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::FractureHiLoThresholdFlag, "FractureHiLoThresholdFlag", "fhlt", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::OptimizeOuterEdgesFlag, "OptimizeOuterEdgesFlag", "ooef", Kind::Boolean, 1, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::StickyOption, "StickyOption", "sop", Kind::Enum, 0, kStickyOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::StickyFile, "StickyFile", "sfn", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (StickyFile)"},
        {&RockNode::StickyMap, "StickyMap", "smp", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (StickyMap)"},
        {&RockNode::CracksOption, "CracksOption", "cop", Kind::Enum, 1, kCracksOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::CracksFile, "CracksFile", "cfn", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (CracksFile)"},
        {&RockNode::CracksMap, "CracksMap", "cmp", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (CracksMap)"},
        {&RockNode::ReleaseOption, "ReleaseOption", "rlop", Kind::Enum, 0, kReleaseOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::ReleaseFile, "ReleaseFile", "rlfn", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (ReleaseFile)"},
        {&RockNode::ReleaseMap, "ReleaseMap", "rlmp", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (ReleaseMap)"},
        {&RockNode::RigidOption, "RigidOption", "rop", Kind::Enum, 1, kRigidOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::RigidFile, "RigidFile", "rfn", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (RigidFile)"},
        {&RockNode::RigidMap, "RigidMap", "rmp", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (RigidMap)"},
        {&RockNode::TopoUpperBlendMode, "TopoUpperBlendMode", "tubl", Kind::Enum, 0, kTopoUpperBlendModeFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoUpperBlendControl, "TopoUpperBlendControl", "tubc", Kind::Enum, 0, kTopoUpperBlendControlFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoUpperBeforeOption, "TopoUpperBeforeOption", "tubp", Kind::Enum, 0, kTopoUpperBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoUpperBeforeFile, "TopoUpperBeforeFile", "tubf", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (TopoUpperBeforeFile)"},
        {&RockNode::TopoUpperBeforeMap, "TopoUpperBeforeMap", "tubm", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoUpperBeforeMap)"},
        {&RockNode::TopoUpperBeforeScale, "TopoUpperBeforeScale", "tubs", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoUpperBeforeOffset, "TopoUpperBeforeOffset", "tubo", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoUpperBeforeGamma, "TopoUpperBeforeGamma", "tubg", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoUpperBeforeThreshold, "TopoUpperBeforeThreshold", "tubt", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoUpperAfterOption, "TopoUpperAfterOption", "tuap", Kind::Enum, 0, kTopoUpperBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoUpperAfterFile, "TopoUpperAfterFile", "tuaf", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (TopoUpperAfterFile)"},
        {&RockNode::TopoUpperAfterMap, "TopoUpperAfterMap", "tuam", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoUpperAfterMap)"},
        {&RockNode::TopoUpperAfterScale, "TopoUpperAfterScale", "tuas", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoUpperAfterOffset, "TopoUpperAfterOffset", "tuao", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoUpperAfterGamma, "TopoUpperAfterGamma", "tuag", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoUpperAfterThreshold, "TopoUpperAfterThreshold", "tuat", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoLowerBlendMode, "TopoLowerBlendMode", "tlbl", Kind::Enum, 0, kTopoUpperBlendModeFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoLowerBlendControl, "TopoLowerBlendControl", "tlbc", Kind::Enum, 0, kTopoUpperBlendControlFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoLowerBeforeOption, "TopoLowerBeforeOption", "tlbp", Kind::Enum, 0, kTopoUpperBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoLowerBeforeFile, "TopoLowerBeforeFile", "tlbf", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (TopoLowerBeforeFile)"},
        {&RockNode::TopoLowerBeforeMap, "TopoLowerBeforeMap", "tlbm", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoLowerBeforeMap)"},
        {&RockNode::TopoLowerBeforeScale, "TopoLowerBeforeScale", "tlbs", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoLowerBeforeOffset, "TopoLowerBeforeOffset", "tlbo", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoLowerBeforeGamma, "TopoLowerBeforeGamma", "tlbg", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoLowerBeforeThreshold, "TopoLowerBeforeThreshold", "tlbt", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoLowerAfterOption, "TopoLowerAfterOption", "tlap", Kind::Enum, 0, kTopoUpperBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoLowerAfterFile, "TopoLowerAfterFile", "tlaf", Kind::String, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, "ERROR create RockNode data attribute (TopoLowerAfterFile)"},
        {&RockNode::TopoLowerAfterMap, "TopoLowerAfterMap", "tlam", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoLowerAfterMap)"},
        {&RockNode::TopoLowerAfterScale, "TopoLowerAfterScale", "tlas", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoLowerAfterOffset, "TopoLowerAfterOffset", "tlao", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoLowerAfterGamma, "TopoLowerAfterGamma", "tlag", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoLowerAfterThreshold, "TopoLowerAfterThreshold", "tlat", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoInnerBlendMode, "TopoInnerBlendMode", "tibl", Kind::Enum, 0, kTopoUpperBlendModeFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoInnerBlendControl, "TopoInnerBlendControl", "tibc", Kind::Enum, 0, kTopoUpperBlendControlFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoInnerBeforeOption, "TopoInnerBeforeOption", "tibp", Kind::Enum, 0, kTopoInnerBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoInnerBeforeMap, "TopoInnerBeforeMap", "tibm", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoInnerBeforeMap)"},
        {&RockNode::TopoInnerBeforeScale, "TopoInnerBeforeScale", "tibs", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoInnerBeforeOffset, "TopoInnerBeforeOffset", "tibo", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoInnerBeforeGamma, "TopoInnerBeforeGamma", "tibg", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoInnerBeforeThreshold, "TopoInnerBeforeThreshold", "tibt", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoInnerAfterOption, "TopoInnerAfterOption", "tiap", Kind::Enum, 0, kTopoInnerBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoInnerAfterMap, "TopoInnerAfterMap", "tiam", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoInnerAfterMap)"},
        {&RockNode::TopoInnerAfterScale, "TopoInnerAfterScale", "tias", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoInnerAfterOffset, "TopoInnerAfterOffset", "tiao", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoInnerAfterGamma, "TopoInnerAfterGamma", "tiag", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoInnerAfterThreshold, "TopoInnerAfterThreshold", "tiat", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoInnerRamp_Position, "TopoInnerRamp_Position", "tirp", Kind::Float, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::TopoInnerRamp_FloatValue, "TopoInnerRamp_FloatValue", "tifv", Kind::Float, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::TopoInnerRamp_interp, "TopoInnerRamp_interp", "tiin", Kind::Enum, 0, kTopoInnerRamp_interpFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoInnerRamp, "TopoInnerRamp", "tirr", Kind::Compound, 0, kNoFields, {kNone, kNone, kNone, kNone}, kArray, nullptr},
        {&RockNode::TopoInnerRampInputBias, "TopoInnerRampInputBias", "tiib", Kind::Float, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, "ERROR creating RockRamp data attribute (TopoInnerRampInputBias)"},
        {&RockNode::TopoInnerRampScale, "TopoInnerRampScale", "tirc", Kind::Float, 1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, "ERROR creating RockRamp data attribute (TopoInnerRampScale)"},
        {&RockNode::TopoInnerRampPointsFlag, "TopoInnerRampPointsFlag", "tirf", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, "ERROR creating RockNode data attribute (TopoInnerRampFlag)"},
        {&RockNode::TopoInnerRampSampleFlag, "TopoInnerRampSampleFlag", "tirs", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::TopoOuterBlendMode, "TopoOuterBlendMode", "tobl", Kind::Enum, 0, kTopoUpperBlendModeFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoOuterBlendControl, "TopoOuterBlendControl", "tobc", Kind::Enum, 0, kTopoUpperBlendControlFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoOuterBeforeOption, "TopoOuterBeforeOption", "tobp", Kind::Enum, 0, kTopoInnerBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoOuterBeforeMap, "TopoOuterBeforeMap", "tobm", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoOuterBeforeMap)"},
        {&RockNode::TopoOuterBeforeScale, "TopoOuterBeforeScale", "tobs", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoOuterBeforeOffset, "TopoOuterBeforeOffset", "tobo", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoOuterBeforeGamma, "TopoOuterBeforeGamma", "tobg", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoOuterBeforeThreshold, "TopoOuterBeforeThreshold", "tobt", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoOuterAfterOption, "TopoOuterAfterOption", "toap", Kind::Enum, 0, kTopoInnerBeforeOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoOuterAfterMap, "TopoOuterAfterMap", "toam", Kind::Colour, 0, kNoFields, {kNone, kNone, kNone, kNone}, kColour, "ERROR create RockNode data attribute (TopoOuterAfterMap)"},
        {&RockNode::TopoOuterAfterScale, "TopoOuterAfterScale", "toas", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::TopoOuterAfterOffset, "TopoOuterAfterOffset", "toao", Kind::Double, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, nullptr},
        {&RockNode::TopoOuterAfterGamma, "TopoOuterAfterGamma", "toag", Kind::Double, 1, kNoFields, {0.00001, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TopoOuterAfterThreshold, "TopoOuterAfterThreshold", "toat", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TopoOuterRamp_Position, "TopoOuterRamp_Position", "torp", Kind::Float, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::TopoOuterRamp_FloatValue, "TopoOuterRamp_FloatValue", "tofv", Kind::Float, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::TopoOuterRamp_interp, "TopoOuterRamp_interp", "toin", Kind::Enum, 0, kTopoInnerRamp_interpFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::TopoOuterRamp, "TopoOuterRamp", "torr", Kind::Compound, 0, kNoFields, {kNone, kNone, kNone, kNone}, kArray, nullptr},
        {&RockNode::TopoOuterRampInputBias, "TopoOuterRampInputBias", "toib", Kind::Float, 0, kNoFields, {kNone, kNone, -1, 1}, kKeyable, "ERROR creating RockRamp data attribute (TopoOuterRampInputBias)"},
        {&RockNode::TopoOuterRampScale, "TopoOuterRampScale", "torc", Kind::Float, 1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, "ERROR creating RockRamp data attribute (TopoOuterRampScale)"},
        {&RockNode::TopoOuterRampSampleFlag, "TopoOuterRampSampleFlag", "tors", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::TopoRampPointsOption, "TopoRampPointsOption", "trpo", Kind::Enum, 0, kTopoRampPointsOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::BevelSegments, "BevelSegments", "bvs", Kind::Short, 0, kNoFields, {0, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::BevelOffset, "BevelOffset", "bvo", Kind::Double, 0.1, kNoFields, {0.0001, 0.5, kNone, kNone}, kKeyable, "ERROR creating RockdNode data attribute (BevelOffset)"},
        {&RockNode::EdgeSegments, "EdgeSegments", "es", Kind::Short, 0, kNoFields, {0, kNone, kNone, 5}, kKeyable, nullptr},
        {&RockNode::TrimEndU, "TrimEndU", "teu", Kind::Int, 0, kNoFields, {0, kNone, kNone, 50}, kKeyable, "ERROR creating RockNode data attribute (TrimTop)"},
        {&RockNode::TrimStartU, "TrimStartU", "tsu", Kind::Int, 0, kNoFields, {0, kNone, kNone, 50}, kKeyable, "ERROR creating RockNode data attribute (TrimBottom)"},
        {&RockNode::TrimStartV, "TrimStartV", "tsv", Kind::Int, 0, kNoFields, {0, kNone, kNone, 50}, kKeyable, "ERROR creating RockNode data attribute (TrimLeft)"},
        {&RockNode::TrimEndV, "TrimEndV", "tev", Kind::Int, 0, kNoFields, {0, kNone, kNone, 50}, kKeyable, "ERROR creating RockNode data attribute (TrimRight)"},
        {&RockNode::SecDebrisAmount, "SecDebrisAmount", "sda", Kind::Double, 0, kNoFields, {kNone, kNone, 0, 10}, kKeyable, nullptr},
        {&RockNode::SecDebrisTensile, "SecDebrisTensile", "sdt", Kind::Double, 0.1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::SecDebrisSnapAmt, "SecDebrisSnapAmt", "samt", Kind::Int, 0, kNoFields, {kNone, kNone, 0, 100}, kKeyable, nullptr},
        {&RockNode::SecDebrisCrackAmt, "SecDebrisCrackAmt", "sdca", Kind::Int, 0, kNoFields, {kNone, kNone, 0, 100}, kKeyable, "ERROR creating RockNode data attribute (SecDebrisSqzAmt)"},
        {&RockNode::SecDebrisDamping, "SecDebrisDamping", "sdd", Kind::Double, 1, kNoFields, {kNone, kNone, 0.001, 1}, kKeyable, nullptr},
        {&RockNode::SecDebrisRandRot, "SecDebrisRandRot", "sdrt", Kind::Double, 2, kNoFields, {kNone, kNone, 0, 10}, kKeyable, nullptr},
        {&RockNode::SecDebrisRandTraj, "SecDebrisRandTraj", "sdtj", Kind::Double, 0, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::SecDebrisRandVel, "SecDebrisRandVel", "sdvl", Kind::Double, 0, kNoFields, {kNone, kNone, 0, 2}, kKeyable, nullptr},
        {&RockNode::SecDebrisScaleMin, "SecDebrisScaleMin", "smin", Kind::Double, 0.02, kNoFields, {kNone, kNone, 0.001, 1}, kKeyable, nullptr},
        {&RockNode::SecDebrisScaleMax, "SecDebrisScaleMax", "smax", Kind::Double, 0.1, kNoFields, {kNone, kNone, 0.001, 1}, kKeyable, nullptr},
        {&RockNode::SecDebrisNormPosFlag, "SecDebrisNormPosFlag", "snpf", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::SecDebrisRandPos, "SecDebrisRandPos", "spos", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::SecDebrisLength, "SecDebrisLength", "slen", Kind::Double, 2, kNoFields, {kNone, kNone, 0, 5}, kKeyable, nullptr},
        {&RockNode::SecDebrisWidth, "SecDebrisWidth", "swid", Kind::Double, 0.4, kNoFields, {kNone, kNone, 0, 5}, kKeyable, nullptr},
        {&RockNode::SecDebrisDirection, "SecDebrisDirection", "scdd", Kind::Double3, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::SecDebrisRigidBodyFlag, "SecDebrisRigidBodyFlag", "sdrb", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::SecDebrisInheritedMot, "SecDebrisInheritedMot", "sdim", Kind::Double, 1, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::CrackThreshold, "CrackThreshold", "ct", Kind::Double, 0.5, kNoFields, {kNone, kNone, 0, 1}, kKeyable, nullptr},
        {&RockNode::CrackUpperAmount, "CrackUpperAmount", "cua", Kind::Double, 0, kNoFields, {kNone, kNone, 0, 1}, kKeyable, "ERROR creating RockNode data attribute (CracksUpperAmount)"},
        {&RockNode::CrackLowerAmount, "CrackLowerAmount", "cla", Kind::Double, 0, kNoFields, {kNone, kNone, 0, 1}, kKeyable, "ERROR creating RockNode data attribute (CracksLowerAmount)"},
        {&RockNode::CrackNormalizeFlag, "CrackNormalizeFlag", "cnf", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, kKeyable, nullptr},
        {&RockNode::RelaxUpper, "RelaxUpper", "rxup", Kind::Short, 0, kNoFields, {0, kNone, kNone, 10}, kKeyable, nullptr},
        {&RockNode::RelaxLower, "RelaxLower", "rxlo", Kind::Short, 0, kNoFields, {0, kNone, kNone, 10}, kKeyable, nullptr},
        {&RockNode::UseSharedVertices, "UseSharedVertices", "usv", Kind::Boolean, 1, kNoFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::UnSharedOption, "UnSharedOption", "usop", Kind::Enum, 0, kUnSharedOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::SharedTensile, "SharedTensile", "sten", Kind::Double, 0.1, kNoFields, {0.0001, kNone, kNone, 1}, kKeyable, "ERROR creating RockdNode data attribute (SharedTensile)"},
        {&RockNode::UseMinDebrisSize, "UseMinDebrisSize", "umds", Kind::Boolean, 0, kNoFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::MinDebrisPercentage, "MinDebrisPercentage", "mdp", Kind::Short, 50, kNoFields, {0, 100, kNone, kNone}, 0, "ERROR creating RockdNode data attribute (MinDebrisPercentage)"},
        {&RockNode::TexUOffset, "TexUOffset", "tuof", Kind::Float, 0, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TexVOffset, "TexVOffset", "tvof", Kind::Float, 0, kNoFields, {kNone, kNone, 0, 1}, 0, nullptr},
        {&RockNode::TexULength, "TexULength", "tuln", Kind::Float, 1, kNoFields, {kNone, kNone, 0, 2}, 0, nullptr},
        {&RockNode::TexVLength, "TexVLength", "tvln", Kind::Float, 1, kNoFields, {kNone, kNone, 0, 2}, 0, nullptr},
        {&RockNode::RBID, "RBID", "rbid", Kind::Int, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotWritable, "ERROR creating ZqRigidBodyNode data attribute (RBID)"},
        {&RockNode::RBSolverDelay, "RBSolverDelay", "rbdy", Kind::Int, 2, kNoFields, {0, kNone, kNone, 10}, 0, "ERROR creating ZqRigidBodyNode data attribute (RBSolverDelay)"},
        {&RockNode::RBDensity, "RBDensity", "rden", Kind::Float, 10, kNoFields, {0, kNone, kNone, 50}, 0, "ERROR creating ZqRigidBodyNode data attribute (RBDensity)"},
        {&RockNode::RBBounciness, "RBBounciness", "rbnc", Kind::Float, 0.5, kNoFields, {0, 1, kNone, kNone}, 0, "ERROR creating ZqRigidBodyNode data attribute (RBBounciness)"},
        {&RockNode::RBDynamicFriction, "RBDynamicFriction", "rdfr", Kind::Float, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, "ERROR creating ZqRigidBodyNode data attribute (RBDynamicFriction)"},
        {&RockNode::RBStaticFriction, "RBStaticFriction", "rsfr", Kind::Float, 0.5, kNoFields, {kNone, kNone, 0, 1}, 0, "ERROR creating ZqRigidBodyNode data attribute (RBStaticFriction)"},
        {&RockNode::RBLinearDamping, "RBLinearDamping", "rldm", Kind::Float, 0, kNoFields, {kNone, kNone, 0, 1}, 0, "ERROR creating ZqRigidBodyNode data attribute (RBLinearDamping)"},
        {&RockNode::RBAngularDamping, "RBAngularDamping", "radm", Kind::Float, 0.05, kNoFields, {kNone, kNone, 0, 1}, 0, "ERROR creating ZqRigidBodyNode data attribute (RBAngularDamping)"},
        {&RockNode::RBStandinOption, "RBStandinOption", "rbop", Kind::Enum, 0, kRBStandinOptionFields, {kNone, kNone, kNone, kNone}, 0, nullptr},
        {&RockNode::DamageMatrix, "DamageMatrix", "dmx", Kind::Matrix, 0, kNoFields, {kNone, kNone, kNone, kNone}, kNotReadable, nullptr},
    };
}

// Lists the handles to add, in an order independent of the creation table. The six ramp children
// are left out because they come with their compounds. An attribute that is created but not listed
// here exists as an object and yet is not on the node.
const std::vector<AddSpec>& addOrder()
{
    // Built on the first call and kept, so the reference returned below stays valid for the life
    // of the plug-in. It holds addresses of the handles and not their values, so it reads
    // correctly whether or not the attributes exist yet.
    static const std::vector<AddSpec> order = {
        {&RockNode::MeshType, "addAttribute01"},
        {&RockNode::Seed, "addAttribute0"},
        {&RockNode::NormalOffset, "addAttribute5"},
        {&RockNode::Time, "addAttribute tt"},
        {&RockNode::SourceCG, "addAttribute10"},
        {&RockNode::TargetCG, "addAttribute9"},
        {&RockNode::SecondaryFlag, "addAttribute9e"},
        {&RockNode::CracksFlag, "addAttribute9f"},
        {&RockNode::OutTranslation, "addAttribute14a"},
        {&RockNode::TrimEndU, "addAttribute100a"},
        {&RockNode::TrimStartU, "addAttribute100b"},
        {&RockNode::TrimStartV, "addAttribute100c"},
        {&RockNode::TrimEndV, "addAttribute100d"},
        {&RockNode::EdgeDeltaFlag, "addAttribute3aa"},
        {&RockNode::OutMesh, "addAttribute10a"},
        {&RockNode::Thickness, "addAttribute16"},
        {&RockNode::TexThickness, "addAttribute17"},
        {&RockNode::Tensile, "addAttribute24"},
        {&RockNode::OptimizeOuterEdgesFlag, "addAttribute25"},
        {&RockNode::DebrisTensileOption, "addAttribute26a"},
        {&RockNode::DebrisTrajectoryOption, "addAttribute26b"},
        {&RockNode::DebrisSnapOption, "addAttribute26c"},
        {&RockNode::DebrisFlag, "addAttribute33"},
        {&RockNode::DebrisDamping, "addAttribute34a"},
        {&RockNode::DebrisInheritedRot, "addAttribute34b"},
        {&RockNode::DebrisInheritedMot, "addAttribute34c"},
        {&RockNode::DebrisRandTraj, "addAttribute37"},
        {&RockNode::DebrisRandRot, "addAttribute37"},
        {&RockNode::DebrisRandVel, "addAttribute37a"},
        {&RockNode::NewDebris, "addAttribute38"},
        {&RockNode::BakeInfo, "addAttribute38a"},
        {&RockNode::FractureFile, "addAttribute47"},
        {&RockNode::FractureMap, "addAttribute47e"},
        {&RockNode::FractureSizeU, "addAttribute47a"},
        {&RockNode::FractureSizeV, "addAttribute47b"},
        {&RockNode::FractureOption, "addAttribute47c"},
        {&RockNode::FractureThreshold, "addAttribute48a"},
        {&RockNode::AutoFractureThresholdFlag, "addAttribute48b"},
        {&RockNode::NormFractureThresholdFlag, "addAttribute48c"},
        {&RockNode::FractureHiLoThresholdFlag, "addAttribute48e"},
        {&RockNode::FractureBoxSizeU, "addAttribute48d"},
        {&RockNode::FractureBoxSizeV, "addAttribute48e"},
        {&RockNode::FractureBoxWrapOption, "addAttribute48f"},
        {&RockNode::SecDebrisAmount, "addAttributeSec1"},
        {&RockNode::SecDebrisTensile, "addAttributeSec1"},
        {&RockNode::SecDebrisSnapAmt, "addAttributeSec1a"},
        {&RockNode::SecDebrisCrackAmt, "addAttributeSec1aa"},
        {&RockNode::SecDebrisDamping, "addAttributeSec1b"},
        {&RockNode::SecDebrisScaleMin, "addAttributeSec3"},
        {&RockNode::SecDebrisScaleMax, "addAttributeSec4"},
        {&RockNode::SecDebrisNormPosFlag, "addAttributeSec5a"},
        {&RockNode::SecDebrisRandPos, "addAttributeSec5"},
        {&RockNode::SecDebrisLength, "addAttributeSec6"},
        {&RockNode::SecDebrisWidth, "addAttributeSec7"},
        {&RockNode::SecDebrisRandTraj, "addAttributeSec8"},
        {&RockNode::SecDebrisRandRot, "addAttributeSec9"},
        {&RockNode::SecDebrisRandVel, "addAttributeSec10"},
        {&RockNode::SecDebrisDirection, "addAttributeSec11"},
        {&RockNode::SecDebrisRigidBodyFlag, "addAttributeSec12"},
        {&RockNode::SecDebrisInheritedMot, "addAttributeSec13"},
        {&RockNode::CrackThreshold, "addAttributeE4"},
        {&RockNode::CrackUpperAmount, "addAttributeE3"},
        {&RockNode::CrackLowerAmount, "addAttributeE5"},
        {&RockNode::CrackNormalizeFlag, "addAttributeE6"},
        {&RockNode::RelaxLower, "addAttributeEE1"},
        {&RockNode::RelaxUpper, "addAttributeEE2"},
        {&RockNode::RigidOption, "addAttributeF1"},
        {&RockNode::RigidFile, "addAttributeF2"},
        {&RockNode::RigidMap, "addAttributeF3"},
        {&RockNode::StickyOption, "addAttributeG1"},
        {&RockNode::StickyFile, "addAttributeG2"},
        {&RockNode::StickyMap, "addAttributeG3"},
        {&RockNode::CracksOption, "addAttributeG1"},
        {&RockNode::CracksFile, "addAttributeG2"},
        {&RockNode::CracksMap, "addAttributeG3"},
        {&RockNode::ReleaseOption, "addAttributeR1"},
        {&RockNode::ReleaseFile, "addAttributeR2"},
        {&RockNode::ReleaseMap, "addAttributeR3"},
        {&RockNode::TopoUpperBlendMode, "addAttributeTU0"},
        {&RockNode::TopoUpperBlendControl, "addAttributeTU00"},
        {&RockNode::TopoUpperBeforeOption, "addAttributeTU1"},
        {&RockNode::TopoUpperBeforeFile, "addAttributeTU2"},
        {&RockNode::TopoUpperBeforeMap, "addAttributeTU3"},
        {&RockNode::TopoUpperBeforeScale, "addAttributeTU4"},
        {&RockNode::TopoUpperBeforeOffset, "addAttributeTU5"},
        {&RockNode::TopoUpperBeforeGamma, "addAttributeTU5"},
        {&RockNode::TopoUpperBeforeThreshold, "addAttributeTU5"},
        {&RockNode::TopoUpperAfterOption, "addAttributeTU6"},
        {&RockNode::TopoUpperAfterFile, "addAttributeTU7"},
        {&RockNode::TopoUpperAfterMap, "addAttributeTU8"},
        {&RockNode::TopoUpperAfterScale, "addAttributeTU9"},
        {&RockNode::TopoUpperAfterOffset, "addAttributeTUA"},
        {&RockNode::TopoUpperAfterGamma, "addAttributeTUB"},
        {&RockNode::TopoUpperAfterThreshold, "addAttributeTUC"},
        {&RockNode::TopoLowerBlendMode, "addAttributeTL0"},
        {&RockNode::TopoLowerBlendControl, "addAttributeTL00"},
        {&RockNode::TopoLowerBeforeOption, "addAttributeTL1"},
        {&RockNode::TopoLowerBeforeFile, "addAttributeTL2"},
        {&RockNode::TopoLowerBeforeMap, "addAttributeTL3"},
        {&RockNode::TopoLowerBeforeScale, "addAttributeTL4"},
        {&RockNode::TopoLowerBeforeOffset, "addAttributeTL5"},
        {&RockNode::TopoLowerBeforeGamma, "addAttributeTL5"},
        {&RockNode::TopoLowerBeforeThreshold, "addAttributeTL5"},
        {&RockNode::TopoLowerAfterOption, "addAttributeTL6"},
        {&RockNode::TopoLowerAfterFile, "addAttributeTL7"},
        {&RockNode::TopoLowerAfterMap, "addAttributeTL8"},
        {&RockNode::TopoLowerAfterScale, "addAttributeTL9"},
        {&RockNode::TopoLowerAfterOffset, "addAttributeTLA"},
        {&RockNode::TopoLowerAfterGamma, "addAttributeTLB"},
        {&RockNode::TopoLowerAfterThreshold, "addAttributeTLC"},
        {&RockNode::TopoInnerBlendMode, "addAttributeTI0"},
        {&RockNode::TopoInnerBlendControl, "addAttributeTI00"},
        {&RockNode::TopoInnerBeforeOption, "addAttributeTI1"},
        {&RockNode::TopoInnerBeforeMap, "addAttributeTI3"},
        {&RockNode::TopoInnerBeforeScale, "addAttributeTI4"},
        {&RockNode::TopoInnerBeforeOffset, "addAttributeTI5"},
        {&RockNode::TopoInnerBeforeGamma, "addAttributeTI5"},
        {&RockNode::TopoInnerBeforeThreshold, "addAttributeTI5"},
        {&RockNode::TopoInnerAfterOption, "addAttributeTI6"},
        {&RockNode::TopoInnerAfterMap, "addAttributeTI8"},
        {&RockNode::TopoInnerAfterScale, "addAttributeTI9"},
        {&RockNode::TopoInnerAfterOffset, "addAttributeTIA"},
        {&RockNode::TopoInnerAfterGamma, "addAttributeTIB"},
        {&RockNode::TopoInnerAfterThreshold, "addAttributeTIC"},
        {&RockNode::TopoInnerRamp, "addAttributeTID"},
        {&RockNode::TopoInnerRampInputBias, "addAttributeTIE"},
        {&RockNode::TopoInnerRampPointsFlag, "addAttributeTID"},
        {&RockNode::TopoInnerRampSampleFlag, "addAttributeTIG"},
        {&RockNode::TopoInnerRampScale, "addAttributeTIH"},
        {&RockNode::TopoOuterBlendMode, "addAttributeTo0"},
        {&RockNode::TopoOuterBlendControl, "addAttributeTO00"},
        {&RockNode::TopoOuterBeforeOption, "addAttributeTO1"},
        {&RockNode::TopoOuterBeforeMap, "addAttributeTO3"},
        {&RockNode::TopoOuterBeforeScale, "addAttributeTO4"},
        {&RockNode::TopoOuterBeforeOffset, "addAttributeTO5"},
        {&RockNode::TopoOuterBeforeGamma, "addAttributeTO5"},
        {&RockNode::TopoOuterBeforeThreshold, "addAttributeTO5"},
        {&RockNode::TopoOuterAfterOption, "addAttributeTO6"},
        {&RockNode::TopoOuterAfterMap, "addAttributeTO8"},
        {&RockNode::TopoOuterAfterScale, "addAttributeTO9"},
        {&RockNode::TopoOuterAfterOffset, "addAttributeTOA"},
        {&RockNode::TopoOuterAfterGamma, "addAttributeTOB"},
        {&RockNode::TopoOuterAfterThreshold, "addAttributeTOC"},
        {&RockNode::TopoOuterRamp, "addAttributeTOD"},
        {&RockNode::TopoOuterRampInputBias, "addAttributeTOE"},
        {&RockNode::TopoOuterRampSampleFlag, "addAttributeTOG"},
        {&RockNode::TopoOuterRampScale, "addAttributeTOH"},
        {&RockNode::TopoRampPointsOption, "addAttributeTOD"},
        {&RockNode::BevelSegments, "addAttributeBevela"},
        {&RockNode::BevelOffset, "addAttributeBevelb"},
        {&RockNode::EdgeSegments, "addAttributeEgea"},
        {&RockNode::DamageMatrix, "addAttributeH5"},
        {&RockNode::UseSharedVertices, "addAttributeH6"},
        {&RockNode::UnSharedOption, "addAttributeH6a"},
        {&RockNode::SharedTensile, "addAttributeH7"},
        {&RockNode::UseMinDebrisSize, "addAttributeH8"},
        {&RockNode::MinDebrisPercentage, "addAttributeH9"},
        {&RockNode::TexUOffset, "addAttributeI3"},
        {&RockNode::TexVOffset, "addAttributeI4"},
        {&RockNode::TexULength, "addAttributeI5"},
        {&RockNode::TexVLength, "addAttributeI6"},
        {&RockNode::RBID, "addAttributeR00"},
        {&RockNode::RBSolverDelay, "addAttributeR00)"},
        {&RockNode::RBDensity, "addAttributeR0"},
        {&RockNode::RBBounciness, "addAttributeR1"},
        {&RockNode::RBStaticFriction, "addAttributeR2"},
        {&RockNode::RBDynamicFriction, "addAttributeR3"},
        {&RockNode::RBLinearDamping, "addAttributeR4"},
        {&RockNode::RBAngularDamping, "addAttributeR5"},
        {&RockNode::RBStandinOption, "addAttributeR56"},
    };
    // Some texts serve two rows: addAttributeG1 belongs to StickyOption and to CracksOption, for
    // instance. A printed text alone may therefore leave two candidates.
    return order;
}

// Makes one attribute from its row in three steps: create it with the function set for its kind,
// apply the numeric limits, then apply the flags. The result of the create call is returned
// through status, which the caller must test before going on. lastThree is read for Compound rows
// alone; for other kinds its pointers are null.
MObject createAttribute(const AttributeSpec& spec, MObject* lastThree[3], MStatus& status)
{
    // One function set of each type is made up front, so that fn can point at whichever one the
    // row uses and still be valid after the switch. The set that ran create is attached to the new
    // attribute, and the later setter calls act on it.
    MFnNumericAttribute numeric;
    MFnEnumAttribute enumeration;
    MFnTypedAttribute typed;
    MFnUnitAttribute unit;
    MFnCompoundAttribute compound;
    MFnMatrixAttribute matrix;
    // Starts at the numeric set because the kinds from Boolean to Double3, and Colour, use it.
    // Other cases must repoint it; if one did not, the limits and flags would go to a function set
    // with no attribute.
    MFnAttribute* fn = &numeric;
    MObject attribute;
    const double d = spec.defaultValue;
    // Each case does two jobs: it sets fn if the numeric set is not the right one, and it makes
    // the attribute while recording the outcome in status.
    switch (spec.kind) {
    // The numeric create call takes its default as double whatever the data type, so the table
    // value passes straight through: DebrisFlag's 1 becomes true and Seed's 7 becomes the short 7.
    case Kind::Boolean: attribute = numeric.create(spec.longName, spec.shortName, MFnNumericData::kBoolean, d, &status); break;
    case Kind::Short: attribute = numeric.create(spec.longName, spec.shortName, MFnNumericData::kShort, d, &status); break;
    case Kind::Int: attribute = numeric.create(spec.longName, spec.shortName, MFnNumericData::kInt, d, &status); break;
    case Kind::Float: attribute = numeric.create(spec.longName, spec.shortName, MFnNumericData::kFloat, d, &status); break;
    case Kind::Double: attribute = numeric.create(spec.longName, spec.shortName, MFnNumericData::kDouble, d, &status); break;
    case Kind::Double3: attribute = numeric.create(spec.longName, spec.shortName, MFnNumericData::k3Double, d, &status); break;
    // A colour has three components and its create call takes no default, so black is set in a
    // separate step. The row's defaultValue is not used.
    case Kind::Colour:
        attribute = numeric.createColor(spec.longName, spec.shortName, &status);
        // The default is set after a successful create, since otherwise the function set has no
        // attribute to work on.
        if (status)
            numeric.setDefault(0.0f, 0.0f, 0.0f);
        break;
    case Kind::Enum:
        fn = &enumeration;
        // The default is the stored value of an entry and not its place in the list, so it must
        // match a value in the row's fields. FractureBoxWrapOption passes 1, which selects Wrap U
        // Direction.
        attribute = enumeration.create(spec.longName, spec.shortName, static_cast<short>(d), &status);
        // Fields can be added once the attribute exists. They go in list order, with the value
        // given explicitly for each.
        if (status)
            for (const EnumField& field : spec.fields)
                enumeration.addField(field.name, field.value);
        break;
    // A unit attribute, so that Maya treats the number as time and it follows the scene's time
    // unit instead of being a bare double.
    case Kind::Time:
        fn = &unit;
        attribute = unit.create(spec.longName, spec.shortName, MFnUnitAttribute::kTime, d, &status);
        break;
    // Typed attributes are created without a default object here, so the row's default has no
    // effect and a reader must cope with a plug that has no data yet.
    case Kind::String: fn = &typed; attribute = typed.create(spec.longName, spec.shortName, MFnData::kString, &status); break;
    case Kind::Surface: fn = &typed; attribute = typed.create(spec.longName, spec.shortName, MFnData::kNurbsSurface, &status); break;
    case Kind::Mesh: fn = &typed; attribute = typed.create(spec.longName, spec.shortName, MFnData::kMesh, &status); break;
    // The two plug-in data kinds pass a type id instead of a built-in MFnData type. That limits
    // the plug to data of this type, and the id has to be the one under which the data type is
    // registered with the plug-in.
    case Kind::DebrisData: fn = &typed; attribute = typed.create(spec.longName, spec.shortName, DebrisData::id, &status); break;
    case Kind::BakeData: fn = &typed; attribute = typed.create(spec.longName, spec.shortName, BakeData::id, &status); break;
    case Kind::Matrix:
        fn = &matrix;
        // Asks for a double-precision matrix, which decides the type a reader has to ask the data
        // handle for.
        attribute = matrix.create(spec.longName, spec.shortName, MFnMatrixAttribute::kDouble, &status);
        break;
    // Builds a ramp as a compound of position, value and interpolation. The kArray flag in its row
    // then makes it an array, so that it can hold any number of ramp points.
    case Kind::Compound:
        fn = &compound;
        attribute = compound.create(spec.longName, spec.shortName, &status);
        // The children must already exist, which holds because initialize stores a handle before
        // it goes on to the next row. They are added in the order of lastThree, so position
        // becomes the first child, the value the second and interp the third.
        if (status)
            for (int i = 0; i < 3; ++i)
                compound.addChild(*lastThree[i]);
        break;
    }
    // Reports a failed create with the row's own text, or with the standard message built from the
    // long name when that is null. It returns before the limits and flags, which would have no
    // attribute to act on.
    if (!status) {
        status.perror(spec.createText ? MString(spec.createText) : attributeError("RockNode", spec.longName));
        return attribute;
    }

    // Comparing addresses tells whether the numeric set made this attribute; the limit setters
    // belong to MFnNumericAttribute and cannot be reached through the base pointer fn. The limits
    // are tested one by one, so a row may give a hard minimum with a soft maximum, as EdgeSegments
    // does with 0 and 5.
    if (fn == &numeric) {
        if (!std::isnan(spec.range.min)) numeric.setMin(spec.range.min);
        if (!std::isnan(spec.range.max)) numeric.setMax(spec.range.max);
        if (!std::isnan(spec.range.softMin)) numeric.setSoftMin(spec.range.softMin);
        if (!std::isnan(spec.range.softMax)) numeric.setSoftMax(spec.range.softMax);
    }
    // From here on fn is used through the base class, so the same flags work for numeric, enum,
    // unit, typed, matrix and compound attributes. A flag that is not set leaves Maya's default
    // alone.
    if (spec.flags & kKeyable) fn->setKeyable(true);
    if (spec.flags & kNotStorable) fn->setStorable(false);
    if (spec.flags & kNotWritable) fn->setWritable(false);
    if (spec.flags & kNotReadable) fn->setReadable(false);
    if (spec.flags & kNotCached) fn->setCached(false);
    // Makes the attribute a multi, with one value per element. Three rows use it: TargetCG and the
    // two ramps.
    if (spec.flags & kArray) fn->setArray(true);
    // Lets Maya show the three components as a colour, with a swatch, instead of as three separate
    // numbers.
    if (spec.flags & kColour) fn->setUsedAsColor(true);
    return attribute;
}

// Dependencies in their order of declaration; the texture placement group's statuses are not
// looked at.
struct AffectsGroup {
    // Pointers to the handles and not copies, so a group follows whatever initialize has stored in
    // them.
    std::vector<MObject*> inputs;
    std::vector<MObject*> outputs;
    bool outputsInTurn; // all inputs affect the first output, then all affect the second
    // When false, a failing declaration is neither reported nor allowed to stop initialize.
    bool checked;
};

// The pairs that tell Maya which outputs become dirty when an input changes; the nine groups give
// 55 pairs. Inputs that are missing here, such as Tensile, do not dirty an output: a new value is
// picked up at the next evaluation that another input, usually Time, sets off.
std::vector<AffectsGroup> dependencies()
{
    using R = RockNode;
    // NewDebris and OutTranslation depend on Time alone, so a change to the trim or fracture
    // settings refreshes the mesh and bake data but not these two. A new output that changes per
    // frame belongs in the Time group.
    return {
        {{&R::NormalOffset, &R::Thickness, &R::TexThickness}, {&R::OutMesh}, false, true},
        {{&R::Time}, {&R::OutTranslation, &R::OutMesh, &R::NewDebris, &R::BakeInfo}, false, true},
        {{&R::TrimEndU, &R::TrimStartU, &R::TrimStartV, &R::TrimEndV}, {&R::OutMesh, &R::BakeInfo}, true, true},
        {{&R::TexUOffset, &R::TexVOffset, &R::TexULength, &R::TexVLength}, {&R::OutMesh, &R::BakeInfo}, true, false},
        {{&R::FractureOption, &R::FractureMap, &R::FractureFile, &R::FractureSizeU, &R::FractureSizeV,
          &R::FractureThreshold, &R::AutoFractureThresholdFlag, &R::NormFractureThresholdFlag,
          &R::FractureHiLoThresholdFlag, &R::FractureBoxSizeU, &R::FractureBoxSizeV, &R::FractureBoxWrapOption},
         {&R::OutMesh, &R::BakeInfo}, true, true},
        {{&R::RelaxUpper, &R::RelaxLower}, {&R::OutMesh}, false, true},
        {{&R::MeshType}, {&R::OutMesh, &R::BakeInfo}, false, true},
        {{&R::UseMinDebrisSize}, {&R::OutMesh, &R::BakeInfo}, false, true},
        {{&R::MinDebrisPercentage}, {&R::OutMesh, &R::BakeInfo}, false, true},
    };
}

// Declares one input and output pair. With checked set it passes a failure back so that initialize
// can stop; otherwise it returns success whatever Maya answered.
MStatus declare(const MObject& input, const MObject& output, bool checked)
{
    // Both attributes must already be on the node type, which is why initialize runs this pass
    // after adding them.
    MStatus status = MPxNode::attributeAffects(input, output);
    // The order of the test matters: with checked false, failed() is not called at all, so nothing
    // is reported for that pair.
    if (checked && failed(status, "attributeAffects"))
        return status;
    return MStatus::kSuccess;
}

} // namespace

// Maya runs this once when the node type is registered, and a failing return value makes the
// registration fail. Work done before a failure is not undone here: handles filled up to that
// point keep their attributes.
MStatus RockNode::initialize()
{
    MStatus status;
    // A local copy of the table, needed for the length of the create pass and then dropped. The
    // handles it points to are static, so the attributes stay reachable after it is gone.
    std::vector<AttributeSpec> specs = attributeSpecs();
    // An index loop instead of a range loop, because a compound row has to look back at the rows
    // before it.
    for (size_t i = 0; i < specs.size(); ++i) {
        // A ramp compound takes the three rows made just before it as its children.
        MObject* lastThree[3] = {nullptr, nullptr, nullptr};
        // Looks back by position: for a ramp at index i, k = 0, 1, 2 gives rows i - 3, i - 2 and i
        // - 1, which are position, value and interp. A compound therefore needs three rows in
        // front of it, and a row inserted between them would become a child of the ramp.
        if (specs[i].kind == Kind::Compound)
            for (int k = 0; k < 3; ++k)
                lastThree[k] = specs[i - 3 + k].handle;
        *specs[i].handle = createAttribute(specs[i], lastThree, status);
        // The handle has been written by now, possibly with a null object, but initialize ends
        // here and the attribute is not added. createAttribute has already printed the message.
        if (!status)
            return status;
    }

    // Runs after the whole create pass, so the add order may differ from the create order without
    // meeting a null handle. Center, for example, is created above and skipped here.
    for (const AddSpec& add : addOrder()) {
        status = addAttribute(*add.handle);
        // The row's text is what links a message to the attribute that could not be added, so a
        // new row should get a text of its own.
        if (failed(status, add.text))
            return status;
    }

    // The last pass, since it names pairs of attributes that must both be on the node type by now.
    for (const AffectsGroup& group : dependencies()) {
        // Chooses which loop is the outer one. The pairs are the same either way and only their
        // order differs, so for a group with a single output, or a single input, the flag makes no
        // difference.
        if (group.outputsInTurn) {
            // Outputs outside, inputs inside: the trim group declares TrimEndU, TrimStartU,
            // TrimStartV and TrimEndV against OutMesh, then the same four against BakeInfo, eight
            // pairs in all.
            for (MObject* output : group.outputs)
                for (MObject* input : group.inputs)
                    if (!(status = declare(*input, *output, group.checked)))
                        return status;
        } else {
            // Inputs outside, outputs inside: Time is declared against OutTranslation, OutMesh,
            // NewDebris and BakeInfo in that order.
            for (MObject* input : group.inputs)
                for (MObject* output : group.outputs)
                    if (!(status = declare(*input, *output, group.checked)))
                        return status;
        }
    }
    return MStatus::kSuccess;
}

// The four topography layers and two ramps, read by shared code.
RockNode::LayerAttributes RockNode::upperLayer()
{
    // Filled by position, so the order must follow the members of LayerAttributes: two blend
    // handles, seven for Before, seven for After. The sixteen pointers have the same type, so the
    // compiler would accept two swapped entries and the reader would take the wrong setting.
    return {&TopoUpperBlendMode,
            &TopoUpperBlendControl,
            &TopoUpperBeforeOption,
            &TopoUpperBeforeFile,
            &TopoUpperBeforeMap,
            &TopoUpperBeforeScale,
            &TopoUpperBeforeOffset,
            &TopoUpperBeforeGamma,
            &TopoUpperBeforeThreshold,
            &TopoUpperAfterOption,
            &TopoUpperAfterFile,
            &TopoUpperAfterMap,
            &TopoUpperAfterScale,
            &TopoUpperAfterOffset,
            &TopoUpperAfterGamma,
            &TopoUpperAfterThreshold};
}

// Same shape as upperLayer, with no null entries: the lower layer also has a file for Before and
// one for After.
RockNode::LayerAttributes RockNode::lowerLayer()
{
    return {&TopoLowerBlendMode,
            &TopoLowerBlendControl,
            &TopoLowerBeforeOption,
            &TopoLowerBeforeFile,
            &TopoLowerBeforeMap,
            &TopoLowerBeforeScale,
            &TopoLowerBeforeOffset,
            &TopoLowerBeforeGamma,
            &TopoLowerBeforeThreshold,
            &TopoLowerAfterOption,
            &TopoLowerAfterFile,
            &TopoLowerAfterMap,
            &TopoLowerAfterScale,
            &TopoLowerAfterOffset,
            &TopoLowerAfterGamma,
            &TopoLowerAfterThreshold};
}

// Null marks the two places, Before and After, where this layer has no file attribute. The entries
// cannot simply be left out, because the later ones would move up one place and be read as
// something else.
RockNode::LayerAttributes RockNode::innerLayer()
{
    return {&TopoInnerBlendMode,
            &TopoInnerBlendControl,
            &TopoInnerBeforeOption,
            nullptr,
            &TopoInnerBeforeMap,
            &TopoInnerBeforeScale,
            &TopoInnerBeforeOffset,
            &TopoInnerBeforeGamma,
            &TopoInnerBeforeThreshold,
            &TopoInnerAfterOption,
            nullptr,
            &TopoInnerAfterMap,
            &TopoInnerAfterScale,
            &TopoInnerAfterOffset,
            &TopoInnerAfterGamma,
            &TopoInnerAfterThreshold};
}

// Laid out like innerLayer, with null in the same two file places, so one check in a shared reader
// covers both layers.
RockNode::LayerAttributes RockNode::outerLayer()
{
    return {&TopoOuterBlendMode,
            &TopoOuterBlendControl,
            &TopoOuterBeforeOption,
            nullptr,
            &TopoOuterBeforeMap,
            &TopoOuterBeforeScale,
            &TopoOuterBeforeOffset,
            &TopoOuterBeforeGamma,
            &TopoOuterBeforeThreshold,
            &TopoOuterAfterOption,
            nullptr,
            &TopoOuterAfterMap,
            &TopoOuterAfterScale,
            &TopoOuterAfterOffset,
            &TopoOuterAfterGamma,
            &TopoOuterAfterThreshold};
}

// Gathers the ramp compound, its three children and the three settings that go with it. The
// children are needed as well as the compound, because a reader finds the values inside an array
// element through the child attributes.
RockNode::RampAttributes RockNode::innerRamp()
{
    return {&TopoInnerRamp, &TopoInnerRamp_Position, &TopoInnerRamp_FloatValue, &TopoInnerRamp_interp,
            &TopoInnerRampSampleFlag, &TopoInnerRampInputBias, &TopoInnerRampScale};
}

// The outer ramp in the same member order. Unlike the layer bundles, neither ramp bundle contains
// a null pointer, so a reader may use the entries directly once initialize has run.
RockNode::RampAttributes RockNode::outerRamp()
{
    return {&TopoOuterRamp, &TopoOuterRamp_Position, &TopoOuterRamp_FloatValue, &TopoOuterRamp_interp,
            &TopoOuterRampSampleFlag, &TopoOuterRampInputBias, &TopoOuterRampScale};
}
