// The Sweep node's attributes: created in one order, added in another (the order in which the
// Attribute Editor lists them), then related to the outputs they dirty.
#include "sweep/ZqSweepNode.h"

#include "foundation/AttributeError.h"
#include "foundation/AttributeTable.h"

#include <iterator>
#include <string>

using N = ZqSweepNode;

MObject N::Time, N::BlockFlag, N::SweepFlag, N::Seed, N::FractureFile;
MObject N::SourceCG, N::TargetCG, N::InCurve, N::InProfile, N::DamageMatrix;
MObject N::SubDividePath, N::BendFlag, N::BendMagnitude, N::NormalOffset, N::AngleOffset;
MObject N::RotEndFlag, N::RotBtmVertical, N::RotBtmHorizontal, N::RotTopVertical, N::RotTopHorizontal;
MObject N::CapOption, N::CapTopFlag, N::CapBottomFlag, N::CapInteriorFlag, N::QuadFlag, N::CracksPerLength,
    N::CrackDepth;
MObject N::EvenTexUFlag, N::EvenTexVFlag, N::TexUOffset, N::TexVOffset, N::TexULength, N::TexVLength, N::TexUStep,
    N::TexVStep;
MObject N::OvTexUStepFlag, N::OvTexVStepFlag;
MObject N::CutsOption, N::FirstCut, N::SecondCut, N::ThirdCut, N::MinRandomCut, N::MaxRandomCut, N::ArrayCut;
MObject N::DebrisFlag, N::Tensile, N::DebrisTensileOption, N::StickyBaseFlag, N::SecondaryFlag, N::SecDebrisTensile;
MObject N::SecDebrisAmt, N::SecDebrisSnapAmt, N::DebrisDelayFlag, N::DebrisDelay;
MObject N::DebrisTrajectoryOption, N::DebrisDamping, N::DebrisInheritedRot, N::DebrisInheritedMot, N::DebrisRandRot;
MObject N::DebrisRandTraj, N::DebrisRandVel, N::RigidDebrisFlag;
MObject N::SecDebrisScaleMin, N::SecDebrisScaleMax, N::SecDebrisLength, N::SecDebrisWidth, N::SecDebrisRandPos;
MObject N::SecDebrisDamping, N::SecDebrisInheritedRot, N::SecDebrisInheritedMot, N::SecDebrisRandRot;
MObject N::SecDebrisRandTraj, N::SecDebrisRandVel, N::SecDebrisDirection, N::RigidSecDebrisFlag;
MObject N::RecoilOption, N::RecoilDelta, N::RecoilMagnitude, N::RecoilFrequency, N::RecoilFaderTimeSpan;
MObject N::RecoilFader, N::RecoilFader_Position, N::RecoilFader_FloatValue, N::RecoilFader_interp;
MObject N::RecoilFaderInputBias, N::UseRecoilGraphFlag, N::RecoilGraph;
MObject N::RBSolverDelay, N::RBDensity, N::RBBounciness, N::RBDynamicFriction, N::RBStaticFriction;
MObject N::RBLinearDamping, N::RBAngularDamping, N::RBStandinOption;
MObject N::OutCurve, N::OutMesh, N::OutTranslation, N::NewDebris, N::BakeInfo, N::RBID;

namespace {

using attributes::Kind;
using attributes::Spec;
using attributes::kArray;
using attributes::kKeyable;
using attributes::kNotReadable;
using attributes::kNotStorable;
using attributes::kPlain;
using attributes::kWritable;

constexpr double kNone = attributes::kUnset;

Spec plain(MObject* h, const char* l, const char* s, Kind k, double value, unsigned flags,
           const char* message = nullptr)
{
    return {h, l, s, k, value, flags, kNone, kNone, kNone, kNone, message};
}

Spec soft(MObject* h, const char* l, const char* s, Kind k, double value, double softMin, double softMax,
          unsigned flags = kKeyable)
{
    return {h, l, s, k, value, flags, kNone, kNone, softMin, softMax, nullptr};
}

Spec hard(MObject* h, const char* l, const char* s, Kind k, double value, double min, double max, double softMax,
          unsigned flags = kPlain)
{
    return {h, l, s, k, value, flags, min, max, kNone, softMax, nullptr};
}

const attributes::EnumFields kEnumFields[] = {
    {&N::CapOption, {{"Single Polygon", 0}, {"Center Point", 1}, {"Tessellate", 2}}},
    {&N::CutsOption, {{"Random Cuts", 0}, {"Tri-Cut", 1}, {"Array Cuts", 2}}},
    {&N::DebrisTensileOption, {{"Deform", 0}, {"Pressure", 1}}},
    {&N::DebrisTrajectoryOption,
     {{"Deform Delta", 0}, {"Deform Normal", 1}, {"Pressure Delta", 2}, {"Pressure Normal", 3}}},
    {&N::RecoilOption, {{"OFF", 0}, {"ON DELTA", 1}, {"ON SNAP", 2}}},
    {&N::RecoilFader_interp, {{"None", 0}, {"Linear", 1}, {"Spline", 2}, {"Smooth", 3}}},
    {&N::RBStandinOption, {{"Hull", 0}, {"Box Standin", 2}}},
};

const attributes::CompoundChildren kCompounds[] = {
    {&N::RecoilFader, {&N::RecoilFader_Position, &N::RecoilFader_FloatValue, &N::RecoilFader_interp}},
};

MStatus createAttribute(const Spec& s)
{
    attributes::Extras extras;
    extras.enums = kEnumFields;
    extras.enumCount = std::size(kEnumFields);
    extras.compounds = kCompounds;
    extras.compoundCount = std::size(kCompounds);
    return attributes::create(s, "ZqSweepNode", extras);
}

const char* const kZqSeep = "ERROR creating ZqSeepNode data attribute (";

} // namespace

MStatus ZqSweepNode::initialize()
{
    using K = Kind;
    const unsigned key = kKeyable;
    const unsigned output = kNotStorable;
    const std::string seep(kZqSeep);
    const std::string capMessage = seep + "CapOption)";
    const std::string trajectoryMessage = seep + "DebrisTrajectoryOption)";
    const std::string positionMessage = seep + "RecoilFader_Position)";

    const Spec specs[] = {
        plain(&EvenTexUFlag, "EvenTexUFlag", "etuf", K::Bool, 1, kPlain),
        plain(&EvenTexVFlag, "EvenTexVFlag", "etvf", K::Bool, 1, kPlain),
        soft(&TexUOffset, "TexUOffset", "tuof", K::Float, 0, 0, 1),
        soft(&TexVOffset, "TexVOffset", "tvof", K::Float, 0, 0, 1),
        soft(&TexULength, "TexULength", "tuln", K::Float, 1, 0, 2),
        soft(&TexVLength, "TexVLength", "tvln", K::Float, 1, 0, 2),
        soft(&TexUStep, "TexUStep", "tusp", K::Float, 0.1, 0, 1),
        soft(&TexVStep, "TexVStep", "tvsp", K::Float, 0.1, 0, 1),
        plain(&OvTexUStepFlag, "OvTexUStepFlag", "tuos", K::Bool, 0, kPlain),
        plain(&OvTexVStepFlag, "OvTexVStepFlag", "tvos", K::Bool, 0, kPlain),
        plain(&BlockFlag, "BlockFlag", "bkf", K::Bool, 0, kPlain,
              "ERROR creating ZqSweepNode data attribute (blockFlag)"),
        plain(&BendFlag, "BendFlag", "bf", K::Bool, 0, key, "ERROR creating ZqSweepNode data attribute (bendFlag)"),
        plain(&SweepFlag, "SweepFlag", "swf", K::Bool, 1, key),
        plain(&Time, "Time", "tim", K::Time, 0, output),
        soft(&BendMagnitude, "BendMagnitude", "m", K::Double, 0.2, 0, 1),
        soft(&NormalOffset, "NormalOffset", "nof", K::Double, 0, -1, 1),
        soft(&AngleOffset, "AngleOffset", "aof", K::Double, 0, -1, 1),
        plain(&SourceCG, "SourceCG", "src", K::Surface, 0, output),
        plain(&TargetCG, "TargetCG", "trg", K::Surface, 0, output | kArray),
        plain(&OutCurve, "OutCurve", "oc", K::Curve, 0, output, "ERROR creating ZqSweepNode output curve attribute"),
        plain(&OutTranslation, "OutTranslation", "otr", K::Double3, 0, output,
              "ERROR creating ZqSweepNode data attribute (outTranslation)"),
        plain(&InCurve, "InCurve", "ic", K::Curve, 0, output, "ERROR creating ZqSweepNode input curve attribute"),
        plain(&InProfile, "InProfile", "prf", K::Curve, 0, output),
        plain(&SecondaryFlag, "SecondaryFlag", "sfg", K::Bool, 0, key),
        plain(&OutMesh, "OutMesh", "om", K::Mesh, 0, output | kWritable),
        {&Tensile, "Tensile", "ten", K::Double, 1, key, kNone, kNone, 0, 10,
         "ERROR creating ZqSweepNode data attribute (tensile)"},
        hard(&SubDividePath, "SubDividePath", "sdp", K::Short, 0, 0, kNone, 10),
        plain(&CapOption, "CapOption", "cpo", K::Enum, 1, kPlain, capMessage.c_str()),
        plain(&CapTopFlag, "CapTopFlag", "ctf", K::Bool, 1, kPlain),
        plain(&CapBottomFlag, "CapBottomFlag", "cbf", K::Bool, 1, kPlain),
        plain(&CapInteriorFlag, "CapInteriorFlag", "cif", K::Bool, 1, kPlain),
        plain(&RotEndFlag, "RotEndFlag", "ref", K::Bool, 0, key),
        soft(&RotBtmVertical, "RotBtmVertical", "rbv", K::Double, 0, -90, 90),
        soft(&RotBtmHorizontal, "RotBtmHorizontal", "rbh", K::Double, 0, -90, 90),
        soft(&RotTopVertical, "RotTopVertical", "rtv", K::Double, 0, -90, 90),
        soft(&RotTopHorizontal, "RotTopHorizontal", "rth", K::Double, 0, -90, 90),
        plain(&DebrisFlag, "DebrisFlag", "deb", K::Bool, 1, key),
        plain(&CutsOption, "CutsOption", "cop", K::Enum, 0, key),
        hard(&FirstCut, "FirstCut", "fc", K::Short, 2, 1, kNone, 10, key),
        hard(&SecondCut, "SecondCut", "sc", K::Short, 2, 1, kNone, 10, key),
        hard(&ThirdCut, "ThirdCut", "tc", K::Short, 2, 1, kNone, 10, key),
        hard(&MinRandomCut, "MinRandomCut", "mnc", K::Short, 1, 1, kNone, 10, key),
        hard(&MaxRandomCut, "MaxRandomCut", "mxc", K::Short, 5, 1, kNone, 10, key),
        plain(&ArrayCut, "ArrayCut", "ac", K::IntArray, 0, kPlain),
        plain(&StickyBaseFlag, "StickyBaseFlag", "sbf", K::Bool, 0, kPlain,
              "ERROR creating ZqSweepNode data attribute (StickBaseFlag)"),
        soft(&DebrisDamping, "DebrisDamping", "dmp", K::Double, 1, 0, 1),
        soft(&DebrisInheritedRot, "DebrisInheritedRot", "dir", K::Double, 1, 0, 1),
        soft(&DebrisInheritedMot, "DebrisInheritedMot", "dim", K::Double, 1, 0, 1),
        soft(&DebrisRandRot, "DebrisRandRot", "drt", K::Double, 1, 0, 5),
        soft(&DebrisRandTraj, "DebrisRandTraj", "dtj", K::Double, 0, 0, 1),
        soft(&DebrisRandVel, "DebrisRandVel", "dvl", K::Double, 0, 0, 1),
        plain(&DebrisTensileOption, "DebrisTensileOption", "dteo", K::Enum, 0, kPlain),
        plain(&DebrisTrajectoryOption, "DebrisTrajectoryOption", "dtjo", K::Enum, 0, kPlain,
              trajectoryMessage.c_str()),
        soft(&SecDebrisAmt, "SecDebrisAmt", "sda", K::Double, 0, 0, 100),
        soft(&SecDebrisTensile, "SecDebrisTensile", "sdt", K::Double, 0.1, 0, 1),
        soft(&SecDebrisSnapAmt, "SecDebrisSnapAmt", "samt", K::Int, 0, 0, 100),
        soft(&SecDebrisScaleMin, "SecDebrisScaleMin", "smin", K::Double, 0.02, 0.001, 1),
        soft(&SecDebrisScaleMax, "SecDebrisScaleMax", "smax", K::Double, 0.1, 0.001, 1),
        soft(&SecDebrisRandPos, "SecDebrisRandPos", "spos", K::Double, 0.5, 0, 1),
        soft(&SecDebrisLength, "SecDebrisLength", "slen", K::Double, 2, 0, 5),
        soft(&SecDebrisDamping, "SecDebrisDamping", "sdd", K::Double, 1, 0.001, 2),
        soft(&SecDebrisInheritedRot, "SecDebrisInheritedRot", "sdir", K::Double, 1, 0, 1),
        soft(&SecDebrisInheritedMot, "SecDebrisInheritedMot", "sdim", K::Double, 1, 0, 1),
        soft(&SecDebrisWidth, "SecDebrisWidth", "swid", K::Double, 0.4, 0, 5),
        soft(&SecDebrisRandRot, "SecDebrisRandRot", "sdrt", K::Double, 2, 0, 10),
        soft(&SecDebrisRandTraj, "SecDebrisRandTraj", "sdtj", K::Double, 0, 0, 1),
        soft(&SecDebrisRandVel, "SecDebrisRandVel", "sdvl", K::Double, 0, 0, 2),
        plain(&SecDebrisDirection, "SecDebrisDirection", "scdd", K::Double3, 0, key),
        soft(&Seed, "Seed", "sed", K::Short, 7, 0, 250),
        plain(&NewDebris, "NewDebris", "new", K::Debris, 0, output),
        plain(&BakeInfo, "BakeInfo", "bake", K::Bake, 0, output),
        plain(&FractureFile, "FractureFile", "ffl", K::String, 0, kPlain,
              "ERROR create ZqSweepNode data attribute (FractureFile)"),
        soft(&CracksPerLength, "CracksPerLength", "cpl", K::Double, 1, 0, 10, kPlain),
        soft(&CrackDepth, "CrackDepth", "ckd", K::Double, 0.2, 0, 1, kPlain),
        plain(&QuadFlag, "QuadFlag", "qdf", K::Bool, 0, kPlain),
        plain(&RigidDebrisFlag, "RigidDebrisFlag", "rdf", K::Bool, 1, kPlain),
        plain(&RigidSecDebrisFlag, "RigidSecDebrisFlag", "rsdf", K::Bool, 0, kPlain),
        plain(&RecoilOption, "RecoilOption", "rco", K::Enum, 0, key),
        soft(&RecoilDelta, "RecoilDelta", "rnd", K::Double, 0.2, 0, 1),
        soft(&RecoilMagnitude, "RecoilMagnitude", "rmag", K::Float, 0, 0, 2),
        soft(&RecoilFrequency, "RecoilFrequency", "rfq", K::Float, 1, 0, 1),
        soft(&RecoilFaderTimeSpan, "RecoilFaderTimeSpan", "rfts", K::Time, 50, 1, 300),
        plain(&RecoilFader_Position, "RecoilFader_Position", "rfp", K::Float, 0, key, positionMessage.c_str()),
        plain(&RecoilFader_FloatValue, "RecoilFader_FloatValue", "rfv", K::Float, 0, key),
        plain(&RecoilFader_interp, "RecoilFader_interp", "rfin", K::Enum, 0, kPlain),
        plain(&RecoilFader, "RecoilFader", "rfd", K::Compound, 0, kArray),
        soft(&RecoilFaderInputBias, "RecoilFaderInputBias", "rfib", K::Float, 0, -1, 1),
        plain(&UseRecoilGraphFlag, "UseRecoilGraphFlag", "urgf", K::Bool, 0, kPlain),
        plain(&RecoilGraph, "RecoilGraph", "rg", K::Message, 0, output),
        plain(&DamageMatrix, "DamageMatrix", "dmx", K::Matrix, 0, kNotReadable),
        plain(&RBID, "RBID", "rbid", K::Int, 0, kPlain),
        hard(&RBSolverDelay, "RBSolverDelay", "rbdy", K::Int, 2, 0, kNone, 10),
        hard(&RBDensity, "RBDensity", "rden", K::Float, 10, 0, kNone, 50),
        {&RBBounciness, "RBBounciness", "rbnc", K::Float, 0.5, kPlain, 0, 1, kNone, kNone, nullptr},
        soft(&RBDynamicFriction, "RBDynamicFriction", "rdfr", K::Float, 0.5, 0, 1, kPlain),
        soft(&RBStaticFriction, "RBStaticFriction", "rsfr", K::Float, 0.5, 0, 1, kPlain),
        soft(&RBLinearDamping, "RBLinearDamping", "rldm", K::Float, 0, 0, 1, kPlain),
        soft(&RBAngularDamping, "RBAngularDamping", "radm", K::Float, 0.05, 0, 1, kPlain),
        plain(&RBStandinOption, "RBStandinOption", "rbop", K::Enum, 0, kPlain),
        plain(&DebrisDelayFlag, "DebrisDelayFlag", "ddfg", K::Bool, 0, key),
        hard(&DebrisDelay, "DebrisDelay", "ddly", K::Int, 5, 1, kNone, 10, key),
    };
    for (const Spec& s : specs) {
        const MStatus st = createAttribute(s);
        if (!st)
            return st;
    }

    struct Addition {
        const MObject* attribute;
        const char* tag;
    };
    const Addition additions[] = {
        {&Seed, "addAttribute0"}, {&BendFlag, "addAttribute1"}, {&SweepFlag, "addAttribute4a"},
        {&RecoilOption, "addAttribute3a"}, {&EvenTexUFlag, "addAttribute3c"}, {&EvenTexVFlag, "addAttribute3d"},
        {&TexUOffset, "addAttribute3e"}, {&TexVOffset, "addAttribute3f"}, {&TexULength, "addAttribute3g"},
        {&TexVLength, "addAttribute3h"}, {&TexUStep, "addAttribute3i"}, {&TexVStep, "addAttribute3j"},
        {&OvTexUStepFlag, "addAttribute3k"}, {&OvTexVStepFlag, "addAttribute3l"},
        {&BendMagnitude, "addAttribute5"}, {&NormalOffset, "addAttribute5"}, {&AngleOffset, "addAttribute6"},
        {&Time, "addAttribute tt"}, {&TargetCG, "addAttribute9"}, {&SourceCG, "addAttribute10"},
        {&SecondaryFlag, "addAttribute9e"}, {&InCurve, "addAttribute11"}, {&InProfile, "addAttribute11a"},
        {&RecoilDelta, "addAttribute13"}, {&OutCurve, "addAttribute14"}, {&OutTranslation, "addAttribute14a"},
        {&BlockFlag, "addAttribute21"}, {&CapOption, "addAttribute39a"}, {&CapTopFlag, "addAttribute39a"},
        {&CapBottomFlag, "addAttribute39b"}, {&CapInteriorFlag, "addAttribute39c"},
        {&RotEndFlag, "addAttribute30a"}, {&RotBtmHorizontal, "addAttribute30b"},
        {&RotBtmVertical, "addAttribute30c"}, {&RotTopHorizontal, "addAttribute31b"},
        {&RotTopVertical, "addAttribute31c"}, {&SubDividePath, "addAttribute31d"}, {&OutMesh, "addAttribute15a"},
        {&Tensile, "addAttribute24"}, {&DebrisFlag, "addAttribute33"}, {&CutsOption, "addAttribute34"},
        {&FirstCut, "addAttribute36"}, {&SecondCut, "addAttribute37"}, {&ThirdCut, "addAttribute38"},
        {&MinRandomCut, "addAttribute39"}, {&MaxRandomCut, "addAttribute40"}, {&ArrayCut, "addAttribute41"},
        {&StickyBaseFlag, "addAttribute40"}, {&DebrisDamping, "addAttribute34a"},
        {&DebrisInheritedRot, "addAttribute34b"}, {&DebrisInheritedMot, "addAttribute34c"},
        {&DebrisTensileOption, "addAttribute34c"}, {&DebrisTrajectoryOption, "addAttribute34d"},
        {&DebrisRandTraj, "addAttribute37"}, {&DebrisRandRot, "addAttribute37"},
        {&DebrisRandVel, "addAttribute37a"}, {&SecDebrisAmt, "addAttributeSec1"},
        {&SecDebrisTensile, "addAttributeSec2"}, {&SecDebrisSnapAmt, "addAttributeSec2a"},
        {&SecDebrisScaleMin, "addAttributeSec3"}, {&SecDebrisScaleMax, "addAttributeSec4"},
        {&SecDebrisRandPos, "addAttributeSec5"}, {&SecDebrisLength, "addAttributeSec6"},
        {&SecDebrisWidth, "addAttributeSec7"}, {&SecDebrisRandTraj, "addAttributeSec8"},
        {&SecDebrisRandRot, "addAttributeSec9"}, {&SecDebrisRandVel, "addAttributeSec10"},
        {&SecDebrisDirection, "addAttributeSec11"}, {&SecDebrisDamping, "addAttributeSec12"},
        {&SecDebrisInheritedRot, "addAttributeSec13"}, {&SecDebrisInheritedMot, "addAttributeSec14"},
        {&NewDebris, "addAttribute38"}, {&BakeInfo, "addAttribute38a"}, {&FractureFile, "addAttribute41"},
        {&CrackDepth, "addAttribute46"}, {&CracksPerLength, "addAttribute47"}, {&QuadFlag, "addAttribute50"},
        {&RigidDebrisFlag, "addAttribute51a"}, {&RigidSecDebrisFlag, "addAttribute51b"},
        {&RecoilMagnitude, "addAttributeR1"}, {&RecoilFrequency, "addAttributeR2"},
        {&RecoilFaderTimeSpan, "addAttributeR3"}, {&RecoilFader, "addAttributeR4"},
        {&RecoilFaderInputBias, "addAttributeR5"}, {&UseRecoilGraphFlag, "addAttributeR6"},
        {&RecoilGraph, "addAttributeR7"}, {&DamageMatrix, "addAttributeR7"}, {&RBID, "addAttributeR0"},
        {&RBSolverDelay, "addAttributeR00"}, {&RBDensity, "addAttributeR0"}, {&RBBounciness, "addAttributeR1"},
        {&RBStaticFriction, "addAttributeR2"}, {&RBDynamicFriction, "addAttributeR3"},
        {&RBLinearDamping, "addAttributeR4"}, {&RBAngularDamping, "addAttributeR5"},
        {&RBStandinOption, "addAttributeR56"}, {&DebrisDelayFlag, "addAttributeW1"},
        {&DebrisDelay, "addAttributeW2"},
    };
    for (const Addition& a : additions) {
        const MStatus st = addAttribute(*a.attribute);
        if (failed(st, a.tag))
            return st;
    }

    struct Relation {
        const MObject* input;
        const MObject* output;
    };
    // The first nineteen are checked (all but InProfile -> OutMesh); a refused later one is let be.
    const Relation relations[] = {
        {&InCurve, &OutCurve}, {&InCurve, &OutMesh}, {&InProfile, &OutMesh}, {&InProfile, &BakeInfo},
        {&InCurve, &OutTranslation}, {&BendFlag, &OutCurve}, {&BendFlag, &OutMesh},
        {&BendFlag, &OutTranslation}, {&BendMagnitude, &OutCurve}, {&NormalOffset, &OutTranslation},
        {&NormalOffset, &OutMesh}, {&AngleOffset, &OutMesh}, {&AngleOffset, &OutTranslation},
        {&AngleOffset, &OutCurve}, {&Time, &OutCurve}, {&Time, &OutTranslation}, {&Time, &OutMesh},
        {&Time, &NewDebris}, {&Time, &BakeInfo},
    };
    for (unsigned i = 0; i < sizeof(relations) / sizeof(relations[0]); ++i) {
        const MStatus st = attributeAffects(*relations[i].input, *relations[i].output);
        if (i != 2 && failed(st, "attributeAffects"))
            return st;
    }
    attributeAffects(SubDividePath, OutMesh);
    attributeAffects(SubDividePath, BakeInfo);
    for (const MObject* texture : {&EvenTexUFlag, &EvenTexVFlag, &TexUOffset, &TexVOffset, &TexULength,
                                   &TexVLength, &TexUStep, &TexVStep, &OvTexUStepFlag, &OvTexVStepFlag})
        attributeAffects(*texture, OutMesh);
    attributeAffects(Seed, OutMesh);
    for (const MObject* output : {&OutMesh, &BakeInfo})
        for (const MObject* cap : {&CapOption, &CapTopFlag, &CapBottomFlag, &CapInteriorFlag})
            attributeAffects(*cap, *output);
    for (const MObject* end : {&RotEndFlag, &RotTopVertical, &RotTopHorizontal, &RotBtmVertical, &RotBtmHorizontal})
        attributeAffects(*end, OutMesh);
    for (const MObject* layout : {&QuadFlag, &CrackDepth, &CracksPerLength, &CutsOption, &FirstCut, &SecondCut,
                                  &ThirdCut, &MinRandomCut, &MaxRandomCut}) {
        attributeAffects(*layout, OutMesh);
        attributeAffects(*layout, BakeInfo);
    }
    return MS::kSuccess;
}
