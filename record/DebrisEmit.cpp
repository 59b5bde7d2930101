/*
 * Shows debris pieces at the requested time, either read back from a recording or passed through
 * live, and puts them out as meshes and, when asked, particles. initialize declares the attributes
 * and which inputs dirty which outputs. compute copies the inputs into members, switches the
 * working state on or off, then plays a recorded frame or passes live pieces through and records
 * them. Sub-meshes and particles are made last, from what that step left in the state. The state
 * exists only between activate and deactivate, and a take has to be ended before the state goes,
 * because its writer needs it.
 */
#include "record/DebrisEmit.h"

#include "foundation/AttributeError.h"
#include "foundation/BakeData.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/FloatMeshBuilder.h"
#include "foundation/RecordData.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>

#include <limits>
#include <utility>
#include <vector>

// Binary scenes identify the node by this id and ASCII scenes by the type name below, so changing
// either one cuts existing scenes off from the node.
const MTypeId DebrisEmit::id(0x1073B0);
const char* const DebrisEmit::typeName = "DebrisEmit";

// These attribute handles are shared by all nodes of the type. They stay null until initialize
// fills them, which Maya calls when the node type is registered.
MObject DebrisEmit::DebrisSolverInfo;
MObject DebrisEmit::ActiveFlag;
MObject DebrisEmit::UseRotationFlag;
MObject DebrisEmit::BakeInfo;
MObject DebrisEmit::OutMesh;
MObject DebrisEmit::RefMesh;
MObject DebrisEmit::OutSubMesh;
MObject DebrisEmit::RefSubMesh;
MObject DebrisEmit::SubMeshFlag;
MObject DebrisEmit::SubFrontOffsetU;
MObject DebrisEmit::SubFrontOffsetV;
MObject DebrisEmit::SubBackOffsetU;
MObject DebrisEmit::SubBackOffsetV;
MObject DebrisEmit::SubInSideOffsetU;
MObject DebrisEmit::SubInSideOffsetV;
MObject DebrisEmit::SubOutSideOffsetU;
MObject DebrisEmit::SubOutSideOffsetV;
MObject DebrisEmit::PlayBackStart;
MObject DebrisEmit::TimeStretch;
MObject DebrisEmit::PolyGrpId;
MObject DebrisEmit::OutputComponentsFlag;
MObject DebrisEmit::OutEdgeComponent;
MObject DebrisEmit::OutFaceComponent;
MObject DebrisEmit::CompUpperFaceFlag;
MObject DebrisEmit::CompLowerFaceFlag;
MObject DebrisEmit::CompInnerSideFaceFlag;
MObject DebrisEmit::CompOuterSideFaceFlag;
MObject DebrisEmit::CompUpperBorderFaceFlag;
MObject DebrisEmit::CompLowerBorderFaceFlag;
MObject DebrisEmit::CompUpperBorderEdgeFlag;
MObject DebrisEmit::CompLowerBorderEdgeFlag;
MObject DebrisEmit::OutFaceArray;
MObject DebrisEmit::DebrisMatrix;
MObject DebrisEmit::DebrisEmitFlag;
MObject DebrisEmit::DebrisEmitRate;
MObject DebrisEmit::DynamicDecayRate;
MObject DebrisEmit::DynamicDecayRandom;
MObject DebrisEmit::StaticDecayRate;
MObject DebrisEmit::StaticDecayRandom;
MObject DebrisEmit::BlurDetachFrameFlag;
MObject DebrisEmit::MotionBlurFlag;
MObject DebrisEmit::ShutterTiming;
MObject DebrisEmit::RecordIndex;
MObject DebrisEmit::RecordInfo;
MObject DebrisEmit::SmoothEdgeFlag;
MObject DebrisEmit::SmoothAngle;
MObject DebrisEmit::ControlNormalsFlag;

// Both remembered times start as NaN, which compares unequal to everything, so the first request
// can never pass for a time already handled. The writer given to the take captures this node and
// does nothing while there is no state, that is, before activation and after deactivation.
DebrisEmit::DebrisEmit()
    : previousEvalTime(std::numeric_limits<double>::quiet_NaN()), emittedTime(std::numeric_limits<double>::quiet_NaN()),
      take([this](std::FILE* file, std::int32_t, int& slot, std::int64_t fileHeaderBytes) {
          if (state)
              writeBlockInto(file, slot, fileHeaderBytes);
      })
{
    emitStream.reset();
}

// The take is ended in the destructor body, before the members are destroyed, so that its writer
// still finds the state if it is called.
DebrisEmit::~DebrisEmit()
{
    take.end();
}

void* DebrisEmit::creator()
{
    return new DebrisEmit;
}

namespace {

const char* const kClass = "DebrisEmit";

// A row for creating several like attributes in a loop. It holds a pointer to the static handle,
// because the maker has to store the new attribute there.
struct Named {
    MObject* attribute;
    const char* name;
    const char* brief;
};

// Attribute makers: each stores the new attribute, and a failure is printed with its name.
struct Maker {
    // The result of the latest create call. When a maker method returns false, initialize hands
    // this status back to Maya.
    MStatus status;

    // Returns false on failure and leaves the reason in status. Attributes are keyable unless the
    // caller passes false as the last argument.
    bool numeric(MObject& a, const char* name, const char* brief, MFnNumericData::Type type, double value,
                 bool keyable = true)
    {
        MFnNumericAttribute fn;
        a = fn.create(name, brief, type, value, &status);
        if (failed(status, attributeError(kClass, name)))
            return false;
        fn.setKeyable(keyable);
        return true;
    }
    // Adds a slider range to a numeric attribute. Soft limits only shape the slider and do not
    // clamp: TimeStretch has a range of 0 to 2, yet a typed 5 is accepted. A real limit needs
    // setMin as well, as DebrisEmitRate and SmoothAngle have below.
    bool soft(MObject& a, const char* name, const char* brief, MFnNumericData::Type type, double value, double low,
              double high)
    {
        if (!numeric(a, name, brief, type, value))
            return false;
        MFnNumericAttribute fn(a);
        fn.setSoftMin(low);
        fn.setSoftMax(high);
        return true;
    }
    // For Maya's built-in data kinds, such as meshes and component lists. The default is a null
    // object, so an unconnected attribute carries no data.
    bool typed(MObject& a, const char* name, const char* brief, MFnData::Type type)
    {
        MFnTypedAttribute fn;
        a = fn.create(name, brief, type, MObject::kNullObj, &status);
        return !failed(status, attributeError(kClass, name));
    }
    // For the plug-in's own data, chosen by type id. Those types must be registered before this
    // node is, or the attribute cannot be created.
    bool typed(MObject& a, const char* name, const char* brief, const MTypeId& type)
    {
        MFnTypedAttribute fn;
        a = fn.create(name, brief, type, MObject::kNullObj, &status);
        return !failed(status, attributeError(kClass, name));
    }
};

// The array data builder lets an evaluation add elements that do not exist yet. The array cannot
// be a connection's destination and is not saved, as its content is computed anew.
void outputArray(const MObject& a)
{
    MFnTypedAttribute fn(a);
    fn.setArray(true);
    fn.setUsesArrayDataBuilder(true);
    fn.setWritable(false);
    fn.setStorable(false);
}

// The value arrives through a connection, so it is neither offered as a source nor saved with the
// scene; the connection itself still is.
void hiddenInput(const MObject& a, bool hidden)
{
    MFnAttribute fn(a);
    fn.setReadable(false);
    fn.setStorable(false);
    fn.setHidden(hidden);
}

} // namespace

// Works in three stages whose order matters: create every attribute, add each to the node, then
// declare the dependencies, because attributeAffects needs attributes that were already added. A
// failed creation or addition returns at once, and the node type is then not registered.
MStatus DebrisEmit::initialize()
{
    Maker m;
    using N = MFnNumericData;
    if (!m.typed(DebrisSolverInfo, "DebrisSolverInfo", "dsi", DebrisSolverData::id))
        return m.status;
    hiddenInput(DebrisSolverInfo, false);
    {
        MFnEnumAttribute fn;
        ActiveFlag = fn.create("ActiveFlag", "af", 1, &m.status);
        if (failed(m.status, attributeError(kClass, "ActiveFlag")))
            return m.status;
        fn.addField("Off", 0);
        fn.addField("On", 1);
    }
    if (!m.numeric(UseRotationFlag, "UseRotationFlag", "urf", N::kBoolean, 0))
        return m.status;
    if (!m.typed(BakeInfo, "BakeInfo", "bake", BakeData::id))
        return m.status;
    hiddenInput(BakeInfo, true);
    const Named meshes[] = {{&OutMesh, "OutMesh", "om"},
                            {&RefMesh, "RefMesh", "rm"},
                            {&OutSubMesh, "OutSubMesh", "osm"},
                            {&RefSubMesh, "RefSubMesh", "rsm"}};
    for (const Named& a : meshes) {
        if (!m.typed(*a.attribute, a.name, a.brief, MFnData::kMesh))
            return m.status;
        outputArray(*a.attribute);
    }
    if (!m.numeric(SubMeshFlag, "SubMeshFlag", "smf", N::kBoolean, 1, false))
        return m.status;
    const Named offsets[] = {
        {&SubFrontOffsetU, "SubFrontOffsetU", "sfou"},
        {&SubFrontOffsetV, "SubFrontOffsetV", "sfov"},
        {&SubBackOffsetU, "SubBackOffsetU", "sbou"},
        {&SubBackOffsetV, "SubBackOffsetV", "sbov"},
        {&SubInSideOffsetU, "SubInSideOffsetU", "sisu"},
        {&SubInSideOffsetV, "SubInSideOffsetV", "sisv"},
        {&SubOutSideOffsetU, "SubOutSideOffsetU", "sosu"},
        {&SubOutSideOffsetV, "SubOutSideOffsetV", "sosv"}};
    for (const Named& o : offsets)
        if (!m.soft(*o.attribute, o.name, o.brief, N::kFloat, 0.0, 0.0, 5.0))
            return m.status;
    {
        MFnUnitAttribute fn;
        // The default is frame 1 at 24 frames a second. compute passes the same value to
        // inputs.time when it reads this attribute, so change both together.
        PlayBackStart = fn.create("PlayBackStart", "pbs", MTime(1.0, MTime::kFilm), &m.status);
        if (failed(m.status, attributeError(kClass, "PlayBackStart")))
            return m.status;
        fn.setKeyable(true);
        fn.setSoftMin(1.0);
        fn.setSoftMax(300.0);
    }
    if (!m.soft(TimeStretch, "TimeStretch", "stch", N::kDouble, 1.0, 0.0, 2.0))
        return m.status;
    if (!m.numeric(PolyGrpId, "PolyGrpId", "pgi", N::kInt, 0, false))
        return m.status;
    // One integer per element; the attribute is turned into an array before it is added to the
    // node.
    MFnNumericAttribute(PolyGrpId).setArray(true);
    if (!m.numeric(OutputComponentsFlag, "OutputComponentsFlag", "ocf", N::kBoolean, 0))
        return m.status;
    if (!m.typed(OutEdgeComponent, "OutEdgeComponent", "oec", MFnData::kComponentList) ||
        !m.typed(OutFaceComponent, "OutFaceComponent", "ofc", MFnData::kComponentList))
        return m.status;
    // The component lists are results: nothing may be connected into them and they are not saved.
    for (const MObject* a : {&OutEdgeComponent, &OutFaceComponent}) {
        MFnAttribute fn(*a);
        fn.setWritable(false);
        fn.setStorable(false);
    }
    const Named flags[] = {
        {&CompUpperFaceFlag, "CompUpperFaceFlag", "cuff"},
        {&CompLowerFaceFlag, "CompLowerFaceFlag", "clff"},
        {&CompInnerSideFaceFlag, "CompInnerSideFaceFlag", "cisf"},
        {&CompOuterSideFaceFlag, "CompOuterSideFaceFlag", "cosf"},
        {&CompUpperBorderFaceFlag, "CompUpperBorderFaceFlag", "cubf"},
        {&CompLowerBorderFaceFlag, "CompLowerBorderFaceFlag", "clbf"},
        {&CompUpperBorderEdgeFlag, "CompUpperBorderEdgeFlag", "cube"},
        {&CompLowerBorderEdgeFlag, "CompLowerBorderEdgeFlag", "clbe"}};
    for (const Named& f : flags)
        if (!m.numeric(*f.attribute, f.name, f.brief, N::kBoolean, 0))
            return m.status;
    if (!m.typed(OutFaceArray, "OutFaceArray", "ofay", MFnData::kIntArray))
        return m.status;
    {
        MFnAttribute fn(OutFaceArray);
        fn.setWritable(false);
        fn.setStorable(false);
        MFnMatrixAttribute matrix;
        DebrisMatrix = matrix.create("DebrisMatrix", "dmx", MFnMatrixAttribute::kDouble, &m.status);
        if (failed(m.status, attributeError(kClass, "DebrisMatrix")))
            return m.status;
        // Input only: the matrix can be driven by another node but cannot serve as a source.
        matrix.setReadable(false);
    }
    if (!m.numeric(DebrisEmitFlag, "DebrisEmitFlag", "ef", N::kBoolean, 0) ||
        !m.soft(DebrisEmitRate, "DebrisEmitRate", "drat", N::kDouble, 1.0, 0.0, 20.0))
        return m.status;
    // The soft range leaves negative typed values possible; this hard minimum refuses them.
    MFnNumericAttribute(DebrisEmitRate).setMin(0.0);
    if (!m.soft(DynamicDecayRate, "DynamicDecayRate", "ddr", N::kDouble, 0.0, 0.0, 10.0) ||
        !m.soft(DynamicDecayRandom, "DynamicDecayRandom", "ddrn", N::kDouble, 0.0, 0.0, 5.0) ||
        !m.soft(StaticDecayRate, "StaticDecayRate", "sdr", N::kDouble, 0.0, 0.0, 10.0) ||
        !m.soft(StaticDecayRandom, "StaticDecayRandom", "sdrn", N::kDouble, 0.0, 0.0, 5.0) ||
        !m.numeric(BlurDetachFrameFlag, "BlurDetachFrameFlag", "bdff", N::kBoolean, 1) ||
        !m.numeric(MotionBlurFlag, "MotionBlurFlag", "mb", N::kBoolean, 1))
        return m.status;
    {
        MFnEnumAttribute fn;
        ShutterTiming = fn.create("ShutterTiming", "st", 0, &m.status);
        if (failed(m.status, attributeError(kClass, "ShutterTiming")))
            return m.status;
        // Scenes store the number and not the label, so renumbering these fields would change the
        // meaning of saved scenes.
        fn.addField("Center on Frame", 0);
        fn.addField("Open on Frame", 1);
        fn.addField("Close on Frame", 2);
    }
    if (!m.numeric(RecordIndex, "RecordIndex", "rin", N::kInt, 0, false))
        return m.status;
    hiddenInput(RecordIndex, true);
    if (!m.typed(RecordInfo, "RecordInfo", "rinf", RecordData::id))
        return m.status;
    hiddenInput(RecordInfo, true);
    if (!m.numeric(SmoothEdgeFlag, "SmoothEdgeFlag", "smef", N::kBoolean, 1) ||
        !m.soft(SmoothAngle, "SmoothAngle", "sma", N::kDouble, 30.0, 0.0, 180.0))
        return m.status;
    MFnNumericAttribute(SmoothAngle).setMin(0.0);
    if (!m.numeric(ControlNormalsFlag, "ControlNormalsFlag", "cnf", N::kBoolean, 1))
        return m.status;

    // An attribute created above but left out of this table would not exist on the node, and
    // reading it in compute would fail. The string is the message passed on when adding that
    // attribute fails.
    const std::pair<const MObject*, const char*> added[] = {
        {&DebrisSolverInfo, "addAttribute0"},       {&ActiveFlag, "addAttribute1a"},
        {&OutMesh, "addAttribute2"},                {&RefMesh, "addAttribute2a"},
        {&BakeInfo, "addAttribute4"},               {&PlayBackStart, "addAttribute5"},
        {&RecordInfo, "addAttribute9"},             {&DebrisMatrix, "addAttribute10"},
        {&DebrisEmitFlag, "addAttribute11a"},       {&DebrisEmitRate, "addAttribute11b"},
        {&DynamicDecayRate, "addAttribute14"},      {&DynamicDecayRandom, "addAttribute15"},
        {&StaticDecayRate, "addAttribute16"},       {&StaticDecayRandom, "addAttribute17"},
        {&UseRotationFlag, "addAttribute18"},       {&PolyGrpId, "addAttribute20"},
        {&TimeStretch, "addAttribute20"},           {&CompUpperFaceFlag, "addAttributeC3"},
        {&CompLowerFaceFlag, "addAttributeC4"},     {&CompInnerSideFaceFlag, "addAttributeC5"},
        {&CompOuterSideFaceFlag, "addAttributeC6"}, {&CompUpperBorderFaceFlag, "addAttributeC7"},
        {&CompLowerBorderFaceFlag, "addAttributeC8"}, {&CompUpperBorderEdgeFlag, "addAttributeC9"},
        {&CompLowerBorderEdgeFlag, "addAttributeCA"}, {&OutputComponentsFlag, "addAttributeCB"},
        {&OutEdgeComponent, "addAttributeC1"},      {&OutFaceComponent, "addAttributeC2"},
        {&OutFaceArray, "addAttributeC3"},          {&BlurDetachFrameFlag, "addAttribute26"},
        {&MotionBlurFlag, "addAttribute26"},        {&ShutterTiming, "addAttribute27"},
        {&RecordIndex, "addAttribute21"},           {&SmoothEdgeFlag, "addAttribute12"},
        {&SmoothAngle, "addAttribute13"},           {&ControlNormalsFlag, "addAttribute14"},
        {&OutSubMesh, "addAttributeOSM"},           {&RefSubMesh, "addAttributeRSM"},
        {&SubMeshFlag, "addAttributeSMF"},          {&SubFrontOffsetU, "addAttributeSFU"},
        {&SubFrontOffsetV, "addAttributeSFV"},      {&SubBackOffsetU, "addAttributeSBU"},
        {&SubBackOffsetV, "addAttributeSBV"},       {&SubInSideOffsetU, "addAttributeSISU"},
        {&SubInSideOffsetV, "addAttributeSISV"},    {&SubOutSideOffsetU, "addAttributeSOSU"},
        {&SubOutSideOffsetV, "addAttributeSOSV"}};
    for (const auto& a : added) {
        m.status = addAttribute(*a.first);
        if (failed(m.status, a.second))
            return m.status;
    }

    // A change of time dirties all seven outputs this class adds. The particle output is inherited
    // and is not listed here.
    for (const MObject* out : {&OutMesh, &RefMesh, &OutSubMesh, &RefSubMesh, &OutEdgeComponent, &OutFaceComponent,
                               &OutFaceArray}) {
        m.status = attributeAffects(mCurrentTime, *out);
        if (failed(m.status, "DebrisEmit - attributeAffects"))
            return m.status;
    }
    // The order counts: the six face flags come first and the two edge flags last, because a loop
    // below takes the first six by index.
    const MObject* componentFlags[] = {&CompUpperFaceFlag,       &CompLowerFaceFlag,      &CompInnerSideFaceFlag,
                                       &CompOuterSideFaceFlag,   &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag,
                                       &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
    attributeAffects(OutputComponentsFlag, OutMesh);
    for (const MObject* flag : componentFlags)
        attributeAffects(*flag, OutMesh);
    attributeAffects(OutputComponentsFlag, OutFaceComponent);
    // Only the face flags change the face components; the two border edge flags, entries 6 and 7,
    // are tied to the edge components further down.
    for (int i = 0; i < 6; ++i)
        attributeAffects(*componentFlags[i], OutFaceComponent);
    attributeAffects(OutputComponentsFlag, OutEdgeComponent);
    attributeAffects(CompUpperBorderEdgeFlag, OutEdgeComponent);
    attributeAffects(CompLowerBorderEdgeFlag, OutEdgeComponent);
    attributeAffects(OutputComponentsFlag, OutFaceArray);
    // The pairs are gathered first so that one loop can declare them all and check each status.
    std::vector<std::pair<const MObject*, const MObject*>> affects = {
        {&RecordInfo, &OutMesh},  {&RecordInfo, &RefMesh}, {&RecordIndex, &OutMesh},   {&RecordIndex, &RefMesh},
        {&ActiveFlag, &OutMesh},  {&ActiveFlag, &RefMesh}, {&PolyGrpId, &OutMesh},     {&DebrisSolverInfo, &OutMesh},
        {&BakeInfo, &OutMesh}};
    // Every other input that shapes what a time shows: the meshes follow it as soon as it is set,
    // not at the next change of time. The timing picks the frame, DebrisMatrix the space of the
    // live pieces, the finishing passes what the meshes carry.
    for (const MObject* in : {&PlayBackStart, &TimeStretch, &MotionBlurFlag, &ShutterTiming, &BlurDetachFrameFlag,
                              &DebrisMatrix})
        for (const MObject* out : {&OutMesh, &RefMesh, &OutSubMesh, &RefSubMesh, &OutEdgeComponent,
                                   &OutFaceComponent, &OutFaceArray})
            affects.emplace_back(in, out);
    // Normals and smoothing dirty only the two main meshes, so that editing them leaves the
    // sub-meshes and component outputs alone.
    for (const MObject* in : {&SmoothEdgeFlag, &SmoothAngle, &ControlNormalsFlag})
        for (const MObject* out : {&OutMesh, &RefMesh})
            affects.emplace_back(in, out);
    // The sub-mesh switch and its offsets dirty only the two sub-mesh arrays; the main meshes do
    // not depend on them.
    for (const MObject* in : {&SubMeshFlag, &SubFrontOffsetU, &SubFrontOffsetV, &SubBackOffsetU, &SubBackOffsetV,
                              &SubInSideOffsetU, &SubInSideOffsetV, &SubOutSideOffsetU, &SubOutSideOffsetV})
        for (const MObject* out : {&OutSubMesh, &RefSubMesh})
            affects.emplace_back(in, out);
    for (const auto& pair : affects) {
        m.status = attributeAffects(*pair.first, *pair.second);
        if (failed(m.status, "SolidBake - attributeAffects"))
            return m.status;
    }
    return MS::kSuccess;
}

namespace {

// An element plug reports the attribute of its array, so OutMesh[3] matches OutMesh and one test
// covers every element.
bool isAttribute(const MPlug& plug, const MObject& attribute)
{
    return plug.attribute() == attribute;
}

} // namespace

// One evaluation serves all mesh outputs and marks them clean together, whichever was asked for.
// Particles are made only for a request on the particle output. Both kinds of request share the
// members set here, so the order of the early returns decides what is reused.
MStatus DebrisEmit::compute(const MPlug& plug, MDataBlock& block)
{
    activeFlag = block.inputValue(ActiveFlag).asShort();
    // A node that was just switched off has wasActive still at 1 and gets past this test, so that
    // deactivate can run once below.
    if (activeFlag == 0 && wasActive == 0) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    evalTime = block.inputValue(mCurrentTime).asTime();
    // The methods that read or report a recording use fn.name(), so the function set has to be
    // attached before any of them is called.
    fn.setObject(thisMObject());
    inputs.setNode(thisMObject());

    // The particles of this time have been made already.
    const bool particles = isAttribute(plug, mOutput);
    if (particles && evalTime.value() == emittedTime) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    // Plugs other than the particle output, the mesh arrays and OutFaceArray have nothing to build
    // here. They are marked clean so that Maya does not keep asking.
    if (!particles && !isAttribute(plug, OutMesh) && !isAttribute(plug, RefMesh) && !isAttribute(plug, OutSubMesh) &&
        !isAttribute(plug, RefSubMesh) && !isAttribute(plug, OutFaceArray)) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    // Particles are made only when the particle shape asks for them, after it has handed over
    // its start and step times; a mesh request that came first has built this time's meshes,
    // which the emission then uses as they are. The particles are thus the same whichever
    // output is pulled first.
    if (particles) {
        emittedTime = evalTime.value();
        // This shortcut holds only if the node was active before and still is; a node being
        // switched on or off has to go on to activate or deactivate. Only the emit switch is read
        // again, since the recording state is still that of the evaluation that built the meshes.
        if (evalTime.value() == previousEvalTime && activeFlag == 1 && wasActive == 1) {
            emitEnabled = block.inputValue(DebrisEmitFlag).asBool();
            if (recordState == RecordData::kPlaying && emitEnabled && holdsPlayedBlock())
                emitParticles(plug, block);
            block.outputArrayValue(mOutput).setAllClean();
            block.setClean(plug);
            return MS::kSuccess;
        }
    }
    // Mesh requests have no same-time shortcut. An edited input such as SmoothAngle dirties the
    // meshes without moving time, and they must then be rebuilt.
    previousEvalTime = evalTime.value();

    debrisMatrix = block.inputValue(DebrisMatrix).asMatrix();
    playBackStart = inputs.time(block, PlayBackStart, MTime(1.0, MTime::kFilm), InputCheck::kAnyNumber);
    timeStretch = inputs.real(block, TimeStretch, InputCheck::kAnyNumber);
    emitEnabled = block.inputValue(DebrisEmitFlag).asBool();
    recordIndex = block.inputValue(RecordIndex).asInt();
    mapTime(block);

    // The pointer stays null when nothing is connected, when the connection delivers no data, or
    // when the data is of another type. All three cases fall into the branch that sets the
    // recording fields to their off values.
    const RecordData* record = nullptr;
    if (MPlug(thisMObject(), RecordInfo).isConnected())
        record = dynamic_cast<const RecordData*>(block.inputValue(RecordInfo).asPluginData());
    if (record) {
        // The stream is borrowed: this node keeps the pointer for the evaluation and fetches it
        // again at the next one, so nothing here closes it.
        recordFile = record->stream;
        recordState = record->state;
        recordFileId = record->fileId;
        writeFlag = record->writeFlag;
        headerBytes = record->headerBytes;
        recordOpening = record->opening;
        recordTake = record->take;
    } else {
        recordFile = nullptr;
        recordState = RecordData::kOff;
        recordFileId = -1;
        writeFlag = false;
        headerBytes = 0;
        recordOpening = 0;
        recordTake = 0;
    }

    // This has to follow the copying of the recording fields, because activate may read a block at
    // once and uses the file, state and index set above. activate and deactivate flip wasActive
    // themselves, so a node that was just activated goes on to produce this frame in the same
    // call.
    if (activeFlag == 1 && wasActive == 0)
        activate();
    else if (activeFlag == 0 && wasActive == 1)
        deactivate();
    if (activeFlag == 1 && wasActive == 1) {
        state->playbackStep = playbackStep;
        if (writeFlag) {
            writeBlock();
            // The handler raises the flag only as a recording ends or outside one: the next
            // recording is a new take.
            take.end();
            // The request ends here: while the write flag is up, no frame is played, passed
            // through or recorded. The outputs are still marked clean so that they are not
            // requested again for this time.
            markMeshesClean(block);
            block.outputArrayValue(mOutput).setAllClean();
            return MS::kSuccess;
        }
        // The call stays outside the branches so that the take is told the recording state while
        // playing too, although only the live branch uses the answer.
        const bool newTake = take.begins(recordState, recordOpening, recordTake);
        if (recordState == RecordData::kPlaying) {
            // The block is read only when the state does not already hold the right one, so
            // stepping through a recording does not reload it for every frame.
            bool loaded = holdsPlayedBlock();
            if (!loaded) {
                state->reset();
                loaded = readPlayedBlock();
                // Zero means that no played block is held. After a failed read the next evaluation
                // therefore tries again, and the live branch does not take the state for played
                // data.
                playedOpening = loaded ? recordOpening : 0;
                playedIndex = recordIndex;
                recordPhase = 0;
            }
            if (loaded) {
                if (timing.blend)
                    playBlendedFrame(block);
                else
                    playFrame(block);
            }
        } else {
            double animationStart = 0.0;
            // Reaching the first frame of the animation range starts the live pieces over and
            // clears an earlier recording failure. With a range starting at 1, an evaluation at 1
            // resets the state, while one at 2 carries on from it.
            MGlobal::executeCommand("playbackOptions -q -ast", animationStart, false, false);
            // Live pieces never mix with a block read for playback.
            if (evalTime.value() == animationStart || playedOpening != 0) {
                state->reset();
                playedOpening = 0;
                recordFailed = false;
            }
            // A take starts empty: on entering recording, and when the handler has started
            // another file (or rewritten this one's header) since the state's frames were written.
            if (newTake) {
                state->reset();
                recordPhase = 1;
                recordFailed = false;
            }
            passThrough(block);
        }
        // Recording comes after the live pieces have been passed through, so that what is recorded
        // is the frame just made.
        if (recordState == RecordData::kRecording)
            recordFrame(block);
        if (block.inputValue(SubMeshFlag).asBool())
            buildSubMeshes(block);
        // Emission comes last because it works from the state that playback has just set to this
        // time. Live and recording evaluations emit nothing here, but the output is still marked
        // clean.
        if (particles) {
            if (recordState == RecordData::kPlaying && emitEnabled && holdsPlayedBlock())
                emitParticles(plug, block);
            block.outputArrayValue(mOutput).setAllClean();
        }
    }
    markMeshesClean(block);
    block.setClean(plug);
    return MS::kSuccess;
}

// Loads the block for the current record index into the state and returns whether it worked. A
// missing file, or a block the take reports as not recorded, returns false without a read. A read
// that fails passes its reason to the take together with the recording's identity. The caller
// resets the state first and updates playedOpening and playedIndex afterwards.
bool DebrisEmit::readPlayedBlock()
{
    if (!recordFile || !take.blockRecorded(recordIndex, recordOpening, fn.name()))
        return false;
    std::string why;
    if (!state->readBlock(recordFile, recordFileId, recordIndex, fn.name(), &why)) {
        take.refuseBlock(fn.name(), why, recordOpening, recordTake, recordFileId, recordIndex);
        return false;
    }
    take.blockRead();
    return true;
}

// Returns false if the frame could not be read. Only a failure that comes with a reason is passed
// on to the take; an empty reason is a quiet miss. The file pointer is not checked here, so a
// block must have been read first.
bool DebrisEmit::readPlayedFrame(int index)
{
    std::string why;
    if (state->readFrame(recordFile, index, &why))
        return true;
    if (!why.empty())
        take.refuseFrame(fn.name(), why, recordOpening, recordTake, recordFileId, recordIndex);
    return false;
}

// One evaluation fills all of these outputs. Without marking every element clean, Maya would call
// compute again for each one still dirty. OutFaceArray is a single value and not an array
// attribute, hence the different call.
void DebrisEmit::markMeshesClean(MDataBlock& block)
{
    for (const MObject* a : {&OutMesh, &RefMesh, &OutSubMesh, &RefSubMesh})
        block.outputArrayValue(*a).setAllClean();
    block.setClean(OutFaceArray);
}

// Creates the state with its layers and, if a recording is playing, loads its block straight away.
// If that read fails, the state is kept but wasActive stays 0. The next evaluation then comes back
// here, skips the creation and completes the activation, and compute takes over reading the block.
MStatus DebrisEmit::activate()
{
    if (!state) {
        state = std::make_unique<DebrisState>();
        initLayers();
        playedOpening = 0;
        if (recordFile && recordState == RecordData::kPlaying) {
            if (!readPlayedBlock())
                return MS::kFailure;
            playedOpening = recordOpening;
            playedIndex = recordIndex;
        }
    }
    if (!subMeshBuilder)
        subMeshBuilder = std::make_unique<FloatMeshBuilder>(MDataHandle(), 1);
    wasActive = 1;
    return MS::kSuccess;
}

// The node's own count and the state's have to agree, so change both numbers together. It needs an
// existing state and runs before any block is read into it.
void DebrisEmit::initLayers()
{
    layerCount = 2;
    state->setLayerCount(2);
}

// Ending the take comes first because its writer does nothing once the state is gone. Clearing
// playedOpening and recordPhase makes the next activation start without a block or a recording in
// progress.
MStatus DebrisEmit::deactivate()
{
    take.end();
    state.reset();
    subMeshBuilder.reset();
    keptMeshes.clear();
    wasActive = 0;
    recordPhase = 0;
    playedOpening = 0;
    return MS::kSuccess;
}
