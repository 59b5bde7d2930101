// The DamageObject node's attributes: created in one order, added in another (the order in which
// the Attribute Editor lists them), then related to the outputs they dirty.
#include "damage/ZqDamageBake.h"

#include "foundation/AttributeError.h"
#include "foundation/AttributeTable.h"

#include <iterator>
#include <utility>

using N = ZqDamageBake;

// Maya stores this number in binary scene files to find the node type, so changing it would leave
// nodes in saved scenes unrecognised.
const MTypeId ZqDamageBake::id(0x1073C3);
const char* const ZqDamageBake::typeName = "DamageObject";

// Each handle is shared by all nodes of this type and is a null object until initialize() creates
// its attribute, so nothing may use one before the type is registered.
MObject N::currentTime, N::ActiveFlag, N::BorderFlag, N::BakeInfo, N::OutMesh, N::RefMesh, N::OutSubMesh,
    N::RefSubMesh, N::SubMeshFlag;
MObject N::SubFrontOffsetU, N::SubFrontOffsetV, N::SubBackOffsetU, N::SubBackOffsetV, N::SubInSideOffsetU,
    N::SubInSideOffsetV, N::SubOutSideOffsetU, N::SubOutSideOffsetV;
MObject N::InMesh, N::DamageMatrix, N::OutTranslation, N::InTranslation, N::PlayBackStart, N::TimeStretch;
MObject N::SmoothEdgeFlag, N::SmoothAngle, N::ControlNormalsFlag, N::PolyGrpId, N::OutputComponentsFlag;
MObject N::OutEdgeComponent, N::OutFaceComponent;
MObject N::CompUpperFaceFlag, N::CompLowerFaceFlag, N::CompInnerSideFaceFlag, N::CompOuterSideFaceFlag,
    N::CompUpperBorderFaceFlag, N::CompLowerBorderFaceFlag, N::CompUpperBorderEdgeFlag, N::CompLowerBorderEdgeFlag;
MObject N::OutFaceArray, N::MotionBlurFlag, N::ShutterTiming, N::RecordIndex, N::RecordInfo, N::OutFaceType;

// Gives the take a callback that writes a block still owed. It captures this and fetches cache and
// the node name when it is called, not now: the cache does not exist before activation and goes
// away at deactivation, so a pointer taken here would be useless.
ZqDamageBake::ZqDamageBake()
    : take([this](std::FILE* file, std::int32_t, int& slot, std::int64_t fileHeaderBytes) {
          DamageRecording::writeOwedBlock(cache.get(), file, slot, fileHeaderBytes, fn.name());
      })
{
    // These are growth steps, not sizes: appending past the end reserves room for this many more
    // elements at once, which saves a reallocation per append.
    gatheredPoints.setSizeIncrement(30);
    faceIds.setSizeIncrement(50);
    frameLists.faceFlags.setSizeIncrement(50);
    frameLists.faceTypes.setSizeIncrement(50);
}

ZqDamageBake::~ZqDamageBake()
{
    // The take ends while cache and fn are still alive, because its callback reads both.
    // deactivate() keeps the same order.
    take.end();
}

// Maya calls this for each new node and owns the result, so plug-in code must not delete it.
void* ZqDamageBake::creator()
{
    return new ZqDamageBake;
}

namespace {

using attributes::Kind;
using attributes::Spec;
using attributes::kArray;
using attributes::kBuilder;
using attributes::kKeyable;
using attributes::kNotReadable;
using attributes::kNotStorable;
using attributes::kWritable;

constexpr unsigned kInput = attributes::kPlain;
// Computed values can be neither set by the user nor saved with the scene; they are worked out
// again from the inputs.
constexpr unsigned kOutput = attributes::kNotWritable | kNotStorable;
// For links that carry data from another node: the value stays out of the user interface, cannot
// feed a further connection and is not saved, as only the connection matters.
constexpr unsigned kHiddenInput = attributes::kHidden | kNotReadable | kNotStorable;
// Marks a range field of a spec as having no limit, which 0 could not do because 0 is a real limit
// for several attributes.
constexpr double kUnset = attributes::kUnset;

// The numbers are what compute() works with: it tests ActiveFlag against 0 and 1 and hands
// ShutterTiming to PlaybackTime::map as it stands. Labels may be reworded, but renumbering would
// change behaviour and the meaning of saved scenes.
const attributes::EnumFields kEnumFields[] = {
    {&N::ActiveFlag, {{"Off", 0}, {"On", 1}}},
    {&N::ShutterTiming, {{"Center on Frame", 0}, {"Open on Frame", 1}, {"Close on Frame", 2}}},
};

// Every spec gets the whole enum table; its entries are keyed by the address of the handle, so a
// new enum attribute needs an entry there as well as its own row in the specs.
MStatus createAttribute(const Spec& s)
{
    attributes::Extras extras;
    extras.enums = kEnumFields;
    extras.enumCount = std::size(kEnumFields);
    return attributes::create(s, "ZqDamageBake", extras);
}

// Builds the spec of a keyable number whose low and high go into the last two range fields, while
// the two before them stay unset. TimeStretch, for example, becomes default 1 with low 0 and high
// 2.
Spec soft(MObject* h, const char* l, const char* s, Kind k, double value, double low, double high)
{
    return {h, l, s, k, value, kKeyable, kUnset, kUnset, low, high};
}

} // namespace

// Works in three passes that cannot be swapped: an attribute must exist before it is added, and
// both ends of a relation must be on the node before attributeAffects accepts them. The first
// failure in a tested step returns at once, so the node type is not registered half built.
MStatus ZqDamageBake::initialize()
{
    using K = Kind;
    const unsigned key = kKeyable;
    const unsigned outArray = kOutput | kArray | kBuilder;
    // Saved scenes and scripts find attributes by these names, and both long and short names must
    // be unique within the node. Fields left off the end of a row take the defaults of Spec.
    // ActiveFlag starts at 1 while a new node's activeState is 0, so the first compute of a served
    // output activates it.
    const Spec specs[] = {
        {&currentTime, "currentTime", "ct", K::Time, 0, kNotStorable, kUnset, kUnset, kUnset, kUnset,
         "ERROR creating ZqDamageBake data attribute (Time)"},
        {&ActiveFlag, "ActiveFlag", "af", K::Enum, 1, kInput},
        {&BorderFlag, "BorderFlag", "bf", K::Bool, 1, key},
        {&BakeInfo, "BakeInfo", "bake", K::Bake, 0, kHiddenInput},
        {&OutMesh, "OutMesh", "om", K::Mesh, 0, kOutput},
        {&RefMesh, "RefMesh", "rm", K::Mesh, 0, kOutput},
        {&OutSubMesh, "OutSubMesh", "osm", K::Mesh, 0, outArray},
        {&RefSubMesh, "RefSubMesh", "rsm", K::Mesh, 0, outArray},
        {&SubMeshFlag, "SubMeshFlag", "smf", K::Bool, 1, kInput},
        soft(&SubFrontOffsetU, "SubFrontOffsetU", "sfou", K::Float, 0, 0, 5),
        soft(&SubFrontOffsetV, "SubFrontOffsetV", "sfov", K::Float, 0, 0, 5),
        soft(&SubBackOffsetU, "SubBackOffsetU", "sbou", K::Float, 0, 0, 5),
        soft(&SubBackOffsetV, "SubBackOffsetV", "sbov", K::Float, 0, 0, 5),
        soft(&SubInSideOffsetU, "SubInSideOffsetU", "sisu", K::Float, 0, 0, 5),
        soft(&SubInSideOffsetV, "SubInSideOffsetV", "sisv", K::Float, 0, 0, 5),
        soft(&SubOutSideOffsetU, "SubOutSideOffsetU", "sosu", K::Float, 0, 0, 5),
        soft(&SubOutSideOffsetV, "SubOutSideOffsetV", "sosv", K::Float, 0, 0, 5),
        {&InMesh, "InMesh", "imsh", K::Mesh, 0, kNotStorable | kWritable},
        {&DamageMatrix, "DamageMatrix", "dmx", K::Matrix, 0, kNotReadable},
        {&OutTranslation, "OutTranslation", "otr", K::Double3, 0, kOutput},
        {&InTranslation, "InTranslation", "itr", K::Double3, 0, kNotStorable},
        soft(&PlayBackStart, "PlayBackStart", "pbs", K::Time, 1, 1, 300),
        soft(&TimeStretch, "TimeStretch", "stch", K::Double, 1, 0, 2),
        {&SmoothEdgeFlag, "SmoothEdgeFlag", "smef", K::Bool, 1, key},
        {&SmoothAngle, "SmoothAngle", "sma", K::Double, 30, key, 0, kUnset, kUnset, 180},
        {&ControlNormalsFlag, "ControlNormalsFlag", "cnf", K::Bool, 1, key},
        {&PolyGrpId, "PolyGrpId", "pgi", K::Int, 0, kArray},
        {&OutputComponentsFlag, "OutputComponentsFlag", "ocf", K::Bool, 0, key},
        {&OutEdgeComponent, "OutEdgeComponent", "oec", K::ComponentList, 0, kOutput},
        {&OutFaceComponent, "OutFaceComponent", "ofc", K::ComponentList, 0, kOutput},
        {&CompUpperFaceFlag, "CompUpperFaceFlag", "cuff", K::Bool, 0, key},
        {&CompLowerFaceFlag, "CompLowerFaceFlag", "clff", K::Bool, 0, key},
        {&CompInnerSideFaceFlag, "CompInnerSideFaceFlag", "cisf", K::Bool, 0, key},
        {&CompOuterSideFaceFlag, "CompOuterSideFaceFlag", "cosf", K::Bool, 0, key},
        {&CompUpperBorderFaceFlag, "CompUpperBorderFaceFlag", "cubf", K::Bool, 0, key},
        {&CompLowerBorderFaceFlag, "CompLowerBorderFaceFlag", "clbf", K::Bool, 0, key},
        {&CompUpperBorderEdgeFlag, "CompUpperBorderEdgeFlag", "cube", K::Bool, 0, key},
        {&CompLowerBorderEdgeFlag, "CompLowerBorderEdgeFlag", "clbe", K::Bool, 0, key},
        {&OutFaceArray, "OutFaceArray", "ofay", K::IntArray, 0, kOutput},
        {&MotionBlurFlag, "MotionBlurFlag", "mb", K::Bool, 1, key},
        {&ShutterTiming, "ShutterTiming", "st", K::Enum, 0, kInput},
        {&RecordIndex, "RecordIndex", "rin", K::Int, 0, kHiddenInput},
        {&RecordInfo, "RecordInfo", "rinf", K::Record, 0, kHiddenInput},
        {&OutFaceType, "OutFaceType", "oft", K::DoubleArray, 0, kInput},
    };
    // Creation fills the static handles through the addresses in the rows; after a failure the
    // handles of the later rows are still null.
    for (const Spec& s : specs) {
        const MStatus st = createAttribute(s);
        if (!st)
            return st;
    }

    // Holds the same 44 attributes as the specs, in a different order. A new attribute needs a row
    // in both tables: one that is created but not added here never becomes part of the node. The
    // text beside each is only the label for an error report.
    const std::pair<const MObject*, const char*> added[] = {
        {&currentTime, "addAttribute0"},       {&ActiveFlag, "addAttribute1"},
        {&OutMesh, "addAttribute2"},           {&RefMesh, "addAttribute2a"},
        {&InMesh, "addAttribute3"},            {&OutTranslation, "addAttribute4"},
        {&InTranslation, "addAttribute5"},     {&BakeInfo, "addAttribute7"},
        {&RecordInfo, "addAttribute8"},        {&PlayBackStart, "addAttribute9"},
        {&BorderFlag, "addAttributeB"},        {&TimeStretch, "addAttributeC"},
        {&PolyGrpId, "addAttributeF"},         {&DamageMatrix, "addAttributeG"},
        {&CompUpperFaceFlag, "addAttributeC3"}, {&CompLowerFaceFlag, "addAttributeC4"},
        {&CompInnerSideFaceFlag, "addAttributeC5"}, {&CompOuterSideFaceFlag, "addAttributeC6"},
        {&CompUpperBorderFaceFlag, "addAttributeC7"}, {&CompLowerBorderFaceFlag, "addAttributeC8"},
        {&CompUpperBorderEdgeFlag, "addAttributeC9"}, {&CompLowerBorderEdgeFlag, "addAttributeCA"},
        {&OutputComponentsFlag, "addAttributeCB"}, {&OutEdgeComponent, "addAttributeC1"},
        {&OutFaceComponent, "addAttributeC2"}, {&OutFaceArray, "addAttributeC4"},
        {&MotionBlurFlag, "addAttribute25"},   {&ShutterTiming, "addAttribute24"},
        {&RecordIndex, "addAttribute13"},      {&SmoothEdgeFlag, "addAttribute12"},
        {&SmoothAngle, "addAttribute13"},      {&ControlNormalsFlag, "addAttribute13"},
        {&OutSubMesh, "addAttributeOSM"},      {&RefSubMesh, "addAttributeRSM"},
        {&SubMeshFlag, "addAttributeSMF"},     {&SubFrontOffsetU, "addAttributeSFU"},
        {&SubFrontOffsetV, "addAttributeSFV"}, {&SubBackOffsetU, "addAttributeSBU"},
        {&SubBackOffsetV, "addAttributeSBV"},  {&SubInSideOffsetU, "addAttributeSISU"},
        {&SubInSideOffsetV, "addAttributeSISV"}, {&SubOutSideOffsetU, "addAttributeSOSU"},
        {&SubOutSideOffsetV, "addAttributeSOSV"}, {&OutFaceType, "addAttributeOFT"},
    };
    for (const auto& a : added) {
        const MStatus st = addAttribute(*a.first);
        if (failed(st, a.second))
            return st;
    }

    const char* const affectsError = "ZqDamageBake - attributeAffects";
    // A change of time dirties all nine outputs, since the time can pick another recorded frame
    // and with it other faces, components and translation.
    for (const MObject* out : {&OutMesh, &OutTranslation, &RefMesh, &OutFaceType, &OutSubMesh, &RefSubMesh,
                               &OutEdgeComponent, &OutFaceComponent, &OutFaceArray}) {
        const MStatus st = attributeAffects(currentTime, *out);
        if (failed(st, affectsError))
            return st;
    }
    // The component relations go in untested.
    const MObject* faceFlags[] = {&CompUpperFaceFlag,     &CompLowerFaceFlag,       &CompInnerSideFaceFlag,
                                  &CompOuterSideFaceFlag, &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag};
    // Kept apart from the face flags because they select edges: they dirty OutEdgeComponent but
    // not OutFaceComponent.
    const MObject* edgeFlags[] = {&CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
    // The component switches dirty OutMesh as well as the lists they select, because compute()
    // does its work for OutMesh but merely marks a request for OutFaceComponent or
    // OutEdgeComponent clean. Without these relations a changed flag would not make a request for
    // the mesh run compute() again.
    attributeAffects(OutputComponentsFlag, OutMesh);
    for (const MObject* f : faceFlags)
        attributeAffects(*f, OutMesh);
    for (const MObject* f : edgeFlags)
        attributeAffects(*f, OutMesh);
    attributeAffects(OutputComponentsFlag, OutFaceComponent);
    for (const MObject* f : faceFlags)
        attributeAffects(*f, OutFaceComponent);
    attributeAffects(OutputComponentsFlag, OutEdgeComponent);
    for (const MObject* f : edgeFlags)
        attributeAffects(*f, OutEdgeComponent);
    // Of the component inputs only the main switch dirties OutFaceArray; the single face and edge
    // flags do not.
    attributeAffects(OutputComponentsFlag, OutFaceArray);

    // The remaining relations are gathered as pairs first so that one loop can declare and test
    // them all. The pointers refer to static members and so stay valid.
    std::vector<std::pair<const MObject*, const MObject*>> tested;
    for (const MObject* out : {&OutMesh, &RefMesh, &OutSubMesh, &RefSubMesh, &OutEdgeComponent, &OutFaceComponent})
        tested.emplace_back(&InMesh, out);
    tested.emplace_back(&InTranslation, &OutTranslation);
    // These decide whether the node records, plays, passes through or rests, and which recorded
    // block it uses, so each dirties all four mesh outputs: 3 inputs times 4 outputs gives 12
    // pairs.
    for (const MObject* in : {&RecordInfo, &RecordIndex, &ActiveFlag})
        for (const MObject* out : {&OutMesh, &RefMesh, &OutSubMesh, &RefSubMesh})
            tested.emplace_back(in, out);
    tested.emplace_back(&PolyGrpId, &OutMesh);
    // Every other input that shapes what a time shows: the outputs follow it as soon as it is
    // set, not at the next change of time. The timing picks the frame, BakeInfo the live faces,
    // BorderFlag and the finishing inputs what the meshes carry.
    for (const MObject* in : {&PlayBackStart, &TimeStretch, &MotionBlurFlag, &ShutterTiming, &BakeInfo, &BorderFlag})
        for (const MObject* out : {&OutMesh, &OutTranslation, &RefMesh, &OutFaceType, &OutSubMesh, &RefSubMesh,
                                   &OutEdgeComponent, &OutFaceComponent, &OutFaceArray})
            tested.emplace_back(in, out);
    // Edge and normal finishing concerns the main meshes only, so changing the angle does not
    // dirty the sub-meshes.
    for (const MObject* in : {&SmoothEdgeFlag, &SmoothAngle, &ControlNormalsFlag})
        for (const MObject* out : {&OutMesh, &RefMesh})
            tested.emplace_back(in, out);
    // The reverse case: the switch and the eight UV offsets dirty only the sub-meshes, so moving
    // an offset leaves OutMesh and RefMesh clean. That makes 9 times 2, or 18 pairs.
    for (const MObject* in : {&SubMeshFlag, &SubFrontOffsetU, &SubFrontOffsetV, &SubBackOffsetU, &SubBackOffsetV,
                              &SubInSideOffsetU, &SubInSideOffsetV, &SubOutSideOffsetU, &SubOutSideOffsetV})
        for (const MObject* out : {&OutSubMesh, &RefSubMesh})
            tested.emplace_back(in, out);
    // The list holds 98 pairs by now: 6 from InMesh, 1 for the translation, 12 from the record
    // inputs, 1 from PolyGrpId, 54 from the timing, bake and border inputs, 6 from finishing and
    // 18 for the sub-meshes.
    for (const auto& [in, out] : tested) {
        const MStatus st = attributeAffects(*in, *out);
        if (failed(st, affectsError))
            return st;
    }
    return MS::kSuccess;
}
