/*
 * Implements a Maya emitter node that records a live mesh and translation as damage frames, plays
 * such frames back from a record file, or passes its live inputs through. An evaluation in compute
 * copies the inputs and the connected record's fields into members, maps the time, switches the
 * node between inactive and active, and then closes, records, plays or passes through. The methods
 * called after that read those members instead of taking them as arguments, so the order of steps
 * in compute matters. The cache holds the frames, and take follows the recording in progress, with
 * a callback for a closing block that is still owed. Meshes are finished and marked clean before
 * particles are made from the same evaluation.
 */
#include "damage/DamageEmit.h"

#include "damage/DamageCache.h"
#include "foundation/AttributeError.h"
#include "damage/DamageRecording.h"
#include "foundation/BakeData.h"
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
#include <maya/MPlug.h>

#include <limits>
#include <utility>

// The same number as DamageCache::kDamageEmitTypeId, so the two have to change together. Maya
// binary scenes identify nodes by this id, and a different value would stop saved nodes from
// loading.
const MTypeId DamageEmit::id(0x1073B1);
const char* const DamageEmit::typeName = "DamageEmit";

MObject DamageEmit::ActiveFlag;
MObject DamageEmit::BorderFlag;
MObject DamageEmit::UseRotationFlag;
MObject DamageEmit::ReverseNormalFlag;
MObject DamageEmit::OverrideKeyFlag;
MObject DamageEmit::BakeInfo;
MObject DamageEmit::OutMesh;
MObject DamageEmit::RefMesh;
MObject DamageEmit::OutSubMesh;
MObject DamageEmit::RefSubMesh;
MObject DamageEmit::SubMeshFlag;
MObject DamageEmit::InMesh;
MObject DamageEmit::DamageMatrix;
MObject DamageEmit::OutTranslation;
MObject DamageEmit::InTranslation;
MObject DamageEmit::PlayBackStart;
MObject DamageEmit::TimeStretch;
MObject DamageEmit::SmoothEdgeFlag;
MObject DamageEmit::SmoothAngle;
MObject DamageEmit::PolyGrpId;
MObject DamageEmit::OutputComponentsFlag;
MObject DamageEmit::OutEdgeComponent;
MObject DamageEmit::OutFaceComponent;
MObject DamageEmit::CompUpperFaceFlag;
MObject DamageEmit::CompLowerFaceFlag;
MObject DamageEmit::CompInnerSideFaceFlag;
MObject DamageEmit::CompOuterSideFaceFlag;
MObject DamageEmit::CompUpperBorderFaceFlag;
MObject DamageEmit::CompLowerBorderFaceFlag;
MObject DamageEmit::CompUpperBorderEdgeFlag;
MObject DamageEmit::CompLowerBorderEdgeFlag;
MObject DamageEmit::DamageEmitFlag;
MObject DamageEmit::CrackEmitRate;
MObject DamageEmit::FrontEmitRate;
MObject DamageEmit::BackEmitRate;
MObject DamageEmit::MotionBlurFlag;
MObject DamageEmit::ShutterTiming;
MObject DamageEmit::RecordIndex;
MObject DamageEmit::RecordInfo;

DamageEmit::DamageEmit()
    : take([this](std::FILE* file, std::int32_t, int& slot, std::int64_t fileHeaderBytes) {
          // The cache pointer is fetched when the callback runs, not when it is built: deactivate
          // empties that pointer and activate is handed it again, so a pointer captured here would
          // go stale. The slot is taken by reference and handed on to writeOwedBlock.
          DamageRecording::writeOwedBlock(cache.get(), file, slot, fileHeaderBytes, fn.name());
      })
{
    // The increments set how much room the Maya arrays add when they have to grow; their lengths
    // stay zero. Larger steps mean fewer reallocations while faces are appended one by one.
    gatheredPoints.setSizeIncrement(30);
    faceIds.setSizeIncrement(50);
    frameLists.faceFlags.setSizeIncrement(50);
    frameLists.faceTypes.setSizeIncrement(50);
    stream.reset();
}

DamageEmit::~DamageEmit()
{
    // Runs in the destructor body because the callback held by take uses cache and fn, and members
    // are destroyed only after the body has finished.
    take.end();
}

void* DamageEmit::creator()
{
    return new DamageEmit;
}

namespace {

const char* const kClass = "DamageEmit";

// Sets how an attribute takes part in the graph. kOutput can be neither set nor saved, as it is
// computed; kHidden is an input that other nodes cannot read and that is not saved, which suits
// data arriving through a connection; kPlain keeps Maya's defaults.
enum Kind { kPlain, kKeyable, kOutput, kHidden };

void applyKind(const MObject& attribute, Kind kind)
{
    MFnAttribute fn(attribute);
    switch (kind) {
    case kKeyable: fn.setKeyable(true); break;
    case kOutput:
        fn.setWritable(false);
        fn.setStorable(false);
        break;
    case kHidden:
        fn.setHidden(true);
        fn.setReadable(false);
        fn.setStorable(false);
        break;
    case kPlain: break;
    }
}

// Creates the attribute in the static member passed as a, then applies its kind. On failure the
// caller's status holds the reason, so initialize can chain calls with || and return that status
// at the first one that fails.
bool numeric(MObject& a, const char* name, const char* brief, MFnNumericData::Type type, double value, Kind kind,
             MStatus& status)
{
    MFnNumericAttribute fn;
    a = fn.create(name, brief, type, value, &status);
    if (failed(status, attributeError(kClass, name)))
        return false;
    applyKind(a, kind);
    return true;
}

bool typed(MObject& a, const char* name, const char* brief, MFnData::Type type, Kind kind, MStatus& status)
{
    MFnTypedAttribute fn;
    a = fn.create(name, brief, type, MObject::kNullObj, &status);
    if (failed(status, attributeError(kClass, name)))
        return false;
    applyKind(a, kind);
    return true;
}

// For attributes that carry plug-in data: the type is given by an MTypeId, since MFnData::Type has
// no value for a particular plug-in class. The kind is fixed to kHidden because both users,
// BakeInfo and RecordInfo, are fed by connections.
bool pluginTyped(MObject& a, const char* name, const char* brief, const MTypeId& type, MStatus& status)
{
    MFnTypedAttribute fn;
    a = fn.create(name, brief, type, MObject::kNullObj, &status);
    if (failed(status, attributeError(kClass, name)))
        return false;
    applyKind(a, kHidden);
    return true;
}

bool enumeration(MObject& a, const char* name, const char* brief, short value,
                 std::initializer_list<const char*> fields, MStatus& status)
{
    MFnEnumAttribute fn;
    a = fn.create(name, brief, value, &status);
    if (failed(status, attributeError(kClass, name)))
        return false;
    // Fields are numbered from 0 in list order, and that number is what a scene saves and compute
    // reads. For ShutterTiming, "Center on Frame" is 0, "Open on Frame" 1 and "Close on Frame" 2,
    // so reordering the list would change the meaning of saved scenes.
    short k = 0;
    for (const char* field : fields)
        fn.addField(field, k++);
    return true;
}

// Soft limits shape the slider but refuse nothing: a TimeStretch of 3.0 can still be typed or
// connected, so code that reads the value cannot count on this range.
void softRange(const MObject& a, double low, double high)
{
    MFnNumericAttribute fn(a);
    fn.setSoftMin(low);
    fn.setSoftMax(high);
}

// The array data builder lets an evaluation add elements to the output, so the number of
// sub-meshes need not be known beforehand.
void arrayOutput(const MObject& a)
{
    MFnAttribute fn(a);
    fn.setArray(true);
    fn.setUsesArrayDataBuilder(true);
}

} // namespace

// Works in three passes whose order Maya requires: create the attributes, add them to the node,
// then declare which inputs dirty which outputs. attributeAffects fails for an attribute that has
// not been added yet. The first checked failure ends the method with its status.
MStatus DamageEmit::initialize()
{
    MStatus s;
    using N = MFnNumericData;
    if (!enumeration(ActiveFlag, "ActiveFlag", "af", 1, {"Off", "On"}, s) ||
        !numeric(BorderFlag, "BorderFlag", "bf", N::kBoolean, 1, kKeyable, s) ||
        !numeric(UseRotationFlag, "UseRotationFlag", "urf", N::kBoolean, 0, kKeyable, s) ||
        !numeric(ReverseNormalFlag, "ReverseNormalFlag", "rnf", N::kBoolean, 0, kKeyable, s) ||
        !numeric(OverrideKeyFlag, "OverrideKeyFlag", "okf", N::kBoolean, 1, kKeyable, s) ||
        !pluginTyped(BakeInfo, "BakeInfo", "bake", BakeData::id, s) ||
        !typed(OutMesh, "OutMesh", "om", MFnData::kMesh, kOutput, s) ||
        !typed(RefMesh, "RefMesh", "rm", MFnData::kMesh, kOutput, s) ||
        !typed(OutSubMesh, "OutSubMesh", "osm", MFnData::kMesh, kOutput, s))
        return s;
    arrayOutput(OutSubMesh);
    if (!typed(RefSubMesh, "RefSubMesh", "rsm", MFnData::kMesh, kOutput, s))
        return s;
    arrayOutput(RefSubMesh);
    if (!numeric(SubMeshFlag, "SubMeshFlag", "smf", N::kBoolean, 1, kPlain, s) ||
        !typed(InMesh, "InMesh", "imsh", MFnData::kMesh, kPlain, s))
        return s;
    {
        MFnTypedAttribute fn(InMesh);
        // The incoming mesh belongs to the connected node, so it is not saved again with this one.
        fn.setStorable(false);
        fn.setWritable(true);
        MFnMatrixAttribute matrix;
        DamageMatrix = matrix.create("DamageMatrix", "dmx", MFnMatrixAttribute::kDouble, &s);
        if (failed(s, attributeError(kClass, "DamageMatrix")))
            return s;
        matrix.setReadable(false);
    }
    if (!numeric(OutTranslation, "OutTranslation", "otr", N::k3Double, 0, kOutput, s) ||
        !numeric(InTranslation, "InTranslation", "itr", N::k3Double, 0, kPlain, s))
        return s;
    MFnAttribute(InTranslation).setStorable(false);
    {
        MFnUnitAttribute fn;
        // compute hands the same film-rate time of 1.0 to inputs.time when it reads this
        // attribute; a change of the default belongs in both places.
        PlayBackStart = fn.create("PlayBackStart", "pbs", MTime(1.0, MTime::kFilm), &s);
        if (failed(s, attributeError(kClass, "PlayBackStart")))
            return s;
        fn.setKeyable(true);
        fn.setSoftMin(1.0);
        fn.setSoftMax(300.0);
    }
    if (!numeric(TimeStretch, "TimeStretch", "stch", N::kDouble, 1.0, kKeyable, s))
        return s;
    softRange(TimeStretch, 0.0, 2.0);
    if (!numeric(SmoothEdgeFlag, "SmoothEdgeFlag", "smef", N::kBoolean, 1, kKeyable, s) ||
        !numeric(SmoothAngle, "SmoothAngle", "sma", N::kDouble, 30.0, kKeyable, s))
        return s;
    softRange(SmoothAngle, 0.0, 360.0);
    if (!numeric(PolyGrpId, "PolyGrpId", "pgi", N::kInt, 0, kPlain, s))
        return s;
    MFnAttribute(PolyGrpId).setArray(true);
    if (!numeric(OutputComponentsFlag, "OutputComponentsFlag", "ocf", N::kBoolean, 0, kKeyable, s) ||
        !typed(OutEdgeComponent, "OutEdgeComponent", "oec", MFnData::kComponentList, kOutput, s) ||
        !typed(OutFaceComponent, "OutFaceComponent", "ofc", MFnData::kComponentList, kOutput, s))
        return s;
    const std::pair<MObject*, const char*> flags[] = {
        {&CompUpperFaceFlag, "CompUpperFaceFlag"},         {&CompLowerFaceFlag, "CompLowerFaceFlag"},
        {&CompInnerSideFaceFlag, "CompInnerSideFaceFlag"}, {&CompOuterSideFaceFlag, "CompOuterSideFaceFlag"},
        {&CompUpperBorderFaceFlag, "CompUpperBorderFaceFlag"}, {&CompLowerBorderFaceFlag, "CompLowerBorderFaceFlag"},
        {&CompUpperBorderEdgeFlag, "CompUpperBorderEdgeFlag"}, {&CompLowerBorderEdgeFlag, "CompLowerBorderEdgeFlag"}};
    // Matched to flags by position: entry 6, "cube", becomes the short name of
    // CompUpperBorderEdgeFlag. A flag added to one list needs an entry at the same place in the
    // other, and the loop bound has to grow with them.
    const char* const flagBriefs[] = {"cuff", "clff", "cisf", "cosf", "cubf", "clbf", "cube", "clbe"};
    for (int i = 0; i < 8; ++i)
        if (!numeric(*flags[i].first, flags[i].second, flagBriefs[i], N::kBoolean, 0, kKeyable, s))
            return s;
    if (!numeric(DamageEmitFlag, "DamageEmitFlag", "ef", N::kBoolean, 0, kKeyable, s))
        return s;
    const std::pair<MObject*, const char*> rates[] = {
        {&CrackEmitRate, "CrackEmitRate"}, {&FrontEmitRate, "FrontEmitRate"}, {&BackEmitRate, "BackEmitRate"}};
    const char* const rateBriefs[] = {"crat", "frat", "brat"};
    for (int i = 0; i < 3; ++i) {
        if (!numeric(*rates[i].first, rates[i].second, rateBriefs[i], N::kDouble, 0.0, kKeyable, s))
            return s;
        MFnNumericAttribute fn(*rates[i].first);
        // A hard minimum, unlike the soft ranges above: Maya does not accept a negative rate typed
        // by the user. The 20.0 limits just the slider.
        fn.setMin(0.0);
        fn.setSoftMax(20.0);
    }
    if (!numeric(MotionBlurFlag, "MotionBlurFlag", "mb", N::kBoolean, 1, kKeyable, s) ||
        !enumeration(ShutterTiming, "ShutterTiming", "st", 0, {"Center on Frame", "Open on Frame", "Close on Frame"},
                     s) ||
        !numeric(RecordIndex, "RecordIndex", "rin", N::kInt, 0, kHidden, s) ||
        !pluginTyped(RecordInfo, "RecordInfo", "rinf", RecordData::id, s))
        return s;

    // Pairs each created attribute with the tag passed to the failure check. An attribute created
    // above but left out of this table would not exist on the node, and its attributeAffects calls
    // would fail.
    const std::pair<const MObject*, const char*> added[] = {
        {&ActiveFlag, "addAttribute1"},          {&OutMesh, "addAttribute2"},
        {&RefMesh, "addAttribute2a"},            {&InMesh, "addAttribute3"},
        {&OutTranslation, "addAttribute4"},      {&InTranslation, "addAttribute5"},
        {&BakeInfo, "addAttribute7"},            {&RecordInfo, "addAttribute8"},
        {&PlayBackStart, "addAttribute9"},       {&BorderFlag, "addAttributeB"},
        {&TimeStretch, "addAttributeC"},         {&PolyGrpId, "addAttributeF"},
        {&DamageMatrix, "addAttributeG"},        {&CompUpperFaceFlag, "addAttributeC3"},
        {&CompLowerFaceFlag, "addAttributeC4"},  {&CompInnerSideFaceFlag, "addAttributeC5"},
        {&CompOuterSideFaceFlag, "addAttributeC6"}, {&CompUpperBorderFaceFlag, "addAttributeC7"},
        {&CompLowerBorderFaceFlag, "addAttributeC8"}, {&CompUpperBorderEdgeFlag, "addAttributeC9"},
        {&CompLowerBorderEdgeFlag, "addAttributeCA"}, {&OutputComponentsFlag, "addAttributeCB"},
        {&OutEdgeComponent, "addAttributeC1"},   {&OutFaceComponent, "addAttributeC2"},
        {&DamageEmitFlag, "addAttribute11a"},    {&CrackEmitRate, "addAttribute11i"},
        {&BackEmitRate, "addAttribute11b"},      {&FrontEmitRate, "addAttribute11b"},
        {&UseRotationFlag, "addAttribute11c"},   {&ReverseNormalFlag, "addAttribute11d"},
        {&OverrideKeyFlag, "addAttribute11f"},   {&SmoothEdgeFlag, "addAttribute12"},
        {&SmoothAngle, "addAttribute13"},        {&MotionBlurFlag, "addAttribute25"},
        {&ShutterTiming, "addAttribute24"},      {&RecordIndex, "addAttribute13"},
        {&OutSubMesh, "addAttributeOSM"},        {&RefSubMesh, "addAttributeRSM"},
        {&SubMeshFlag, "addAttributeSMF"}};
    for (const auto& a : added) {
        s = addAttribute(*a.first);
        if (failed(s, a.second))
            return s;
    }

    const char* const affectsTag = "DamageEmit - attributeAffects";
    // A change of time dirties the meshes, the translation and the component lists together,
    // because a single evaluation produces them.
    for (const MObject* out :
         {&OutMesh, &OutTranslation, &RefMesh, &OutSubMesh, &RefSubMesh, &OutEdgeComponent, &OutFaceComponent}) {
        s = attributeAffects(mCurrentTime, *out);
        if (failed(s, affectsTag))
            return s;
    }
    // The component choices only reshape what the next evaluation builds: their relations are
    // declared without a check.
    const MObject* componentFlags[] = {&CompUpperFaceFlag,       &CompLowerFaceFlag,      &CompInnerSideFaceFlag,
                                       &CompOuterSideFaceFlag,   &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag,
                                       &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
    attributeAffects(OutputComponentsFlag, OutMesh);
    for (const MObject* flag : componentFlags)
        attributeAffects(*flag, OutMesh);
    attributeAffects(OutputComponentsFlag, OutFaceComponent);
    // Counts on the order of componentFlags: entries 0 to 5 choose faces and dirty the face list,
    // while the last two choose border edges and are tied to the edge list below. A new face flag
    // has to go before the edge flags and raise this bound.
    for (int i = 0; i < 6; ++i)
        attributeAffects(*componentFlags[i], OutFaceComponent);
    attributeAffects(OutputComponentsFlag, OutEdgeComponent);
    attributeAffects(CompUpperBorderEdgeFlag, OutEdgeComponent);
    attributeAffects(CompLowerBorderEdgeFlag, OutEdgeComponent);

    // Relations are gathered as pointers to the static attribute members and declared in one loop,
    // so they share one status check.
    std::vector<std::pair<const MObject*, const MObject*>> affects;
    for (const MObject* out : {&OutMesh, &RefMesh, &OutSubMesh, &RefSubMesh, &OutEdgeComponent, &OutFaceComponent})
        affects.emplace_back(&InMesh, out);
    affects.emplace_back(&InTranslation, &OutTranslation);
    for (const MObject* in : {&RecordInfo, &RecordIndex, &ActiveFlag})
        for (const MObject* out : {&OutMesh, &RefMesh, &OutSubMesh, &RefSubMesh})
            affects.emplace_back(in, out);
    affects.emplace_back(&PolyGrpId, &OutMesh);
    // Every other input that shapes what a time shows: the outputs follow it as soon as it is
    // set, not at the next change of time. The timing picks the frame, BakeInfo the live faces,
    // BorderFlag and the finishing inputs what the meshes carry.
    for (const MObject* in : {&PlayBackStart, &TimeStretch, &MotionBlurFlag, &ShutterTiming, &BakeInfo, &BorderFlag})
        for (const MObject* out :
             {&OutMesh, &OutTranslation, &RefMesh, &OutSubMesh, &RefSubMesh, &OutEdgeComponent, &OutFaceComponent})
            affects.emplace_back(in, out);
    // Edge smoothing dirties the main mesh alone; the reference mesh and the sub-meshes do not
    // depend on these two inputs.
    for (const MObject* in : {&SmoothEdgeFlag, &SmoothAngle})
        affects.emplace_back(in, &OutMesh);
    for (const MObject* out : {&OutSubMesh, &RefSubMesh})
        affects.emplace_back(&SubMeshFlag, out);
    for (const auto& pair : affects) {
        s = attributeAffects(*pair.first, *pair.second);
        if (failed(s, affectsTag))
            return s;
    }
    return MS::kSuccess;
}

namespace {

bool isAttribute(const MPlug& plug, const MObject& attribute)
{
    return plug.attribute() == attribute;
}

} // namespace

// Serves the particle output and the mesh outputs through the same evaluation, whichever was asked
// for. Inputs are read first, then the active state is brought in line with ActiveFlag, then the
// record state picks the work, and particles come last.
MStatus DamageEmit::compute(const MPlug& plug, MDataBlock& block)
{
    currentTime = block.inputValue(mCurrentTime).asTime();
    activeFlag = block.inputValue(ActiveFlag).asShort();
    // Both sides are tested because a node switched off while still active has to go on to
    // deactivate below, which ends its take and frees its cache.
    if (activeFlag == 0 && activeState == 0) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    // One full evaluation serves every output element at once: a later request for another
    // element at the same time finds its data set already.
    const bool particles = isAttribute(plug, mOutput);
    // timeMapped keeps the comparison from using timing before mapTime has filled it for the first
    // time. The times are compared exactly, so any change of time leads to a new evaluation.
    if (particles && timeMapped && currentTime.value() == timing.mapped) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    if (!particles && !isAttribute(plug, OutMesh) && !isAttribute(plug, RefMesh) && !isAttribute(plug, OutSubMesh) &&
        !isAttribute(plug, RefSubMesh)) {
        block.setClean(plug);
        return MS::kSuccess;
    }

    // Attached at evaluation time because thisMObject is not valid in the constructor. The name
    // read through fn goes into the messages of the recording calls below and of the take
    // callback.
    fn.setObject(thisMObject());
    inputs.setNode(thisMObject());
    damageMatrix = inputs.matrix(block, DamageMatrix);
    playBackStart = inputs.time(block, PlayBackStart, MTime(1.0, MTime::kFilm), InputCheck::kAnyNumber);
    timeStretch = inputs.real(block, TimeStretch, InputCheck::kAnyNumber);
    emitFlag = block.inputValue(DamageEmitFlag).asBool();
    borderFlag = block.inputValue(BorderFlag).asBool();
    recordIndex = block.inputValue(RecordIndex).asInt();
    // Has to follow the reads of playBackStart and timeStretch, which it takes from the members.
    mapTime(block);

    // Stays null when RecordInfo is unconnected or carries data of another type. The members below
    // then fall back to an idle state: no stream, kOff, file id -1 and no finish flag, so the
    // evaluation neither records nor plays and values from an earlier connection do not linger.
    const RecordData* record = nullptr;
    if (MPlug(thisMObject(), RecordInfo).isConnected())
        record = dynamic_cast<const RecordData*>(block.inputValue(RecordInfo).asPluginData());
    recordFile = record ? record->stream : nullptr;
    recordState = record ? record->state : static_cast<std::int16_t>(RecordData::kOff);
    fileId = record ? record->fileId : -1;
    finishFlag = record ? record->writeFlag : false;
    headerBytes = record ? record->headerBytes : 0;
    opening = record ? record->opening : 0;
    recordTake = record ? record->take : 0;

    // A failed activate leaves activeState at 0. The work below is then skipped, and a later
    // evaluation with the flag still on tries again.
    if (activeFlag == 1 && activeState == 0)
        activate();
    else if (activeFlag == 0 && activeState == 1)
        deactivate();

    if (activeFlag == 1 && activeState == 1) {
        // Closing a recording takes the whole evaluation: the block is written while the take
        // still exists, then the take ends, and the method returns before anything could be
        // recorded or played.
        if (finishFlag) {
            writeBlock();
            // The handler raises the flag only as a recording ends or outside one: the next
            // recording is a new take.
            take.end();
            markMeshesClean(plug, block);
            emitNothing(block);
            return MS::kSuccess;
        }
        // Asked in every record state, not just while recording, so that take also sees the states
        // between two recordings. The answer itself matters to recordFrame alone.
        const bool newTake = take.begins(recordState, opening, recordTake);
        if (recordState == RecordData::kRecording)
            recordFrame(block, newTake);
        if (recordState == RecordData::kPlaying) {
            // Without the open file's block nothing can be played; the outputs keep what they show.
            const DamageRecording::Playable playable =
                take.blockRecorded(recordIndex, opening, fn.name())
                    ? DamageRecording::playable(cache, cacheOpening, cacheIndex, recordFile, fileId, opening, recordIndex,
                                              take, recordTake, fn.name())
                    : DamageRecording::Playable::kNone;
            // A newly read block brings its own frame list, so the number of the frame shown
            // before means nothing in it: frame 5 of the old block is not frame 5 of the new one.
            // The value -1 matches no frame index.
            if (playable == DamageRecording::Playable::kRead) {
                cacheMarker = 0;
                shownFrame = -1;
            }
            if (playable != DamageRecording::Playable::kNone)
                play(block);
        } else {
            // Reached while recording as well as when the record is off, so the live mesh stays
            // visible while its frames are being written.
            if (MPlug(thisMObject(), InMesh).isConnected())
                passThrough(block);
            // The copy is skipped when nothing is connected to OutTranslation.
            if (MPlug(thisMObject(), InTranslation).isConnected() &&
                MPlug(thisMObject(), OutTranslation).isConnected())
                block.outputValue(OutTranslation).set(block.inputValue(InTranslation).asVector());
        }
        // Comes after both branches, so the sub-meshes follow the main meshes whether those were
        // played or passed through.
        if (block.inputValue(SubMeshFlag).asBool())
            buildSubMeshes(block);
    }
    markMeshesClean(plug, block);
    if (emitFlag && activeState == 1) {
        // The particles of a time are made once: an evaluation that a changed setting causes at
        // the same time rebuilds the meshes but keeps the batch made, and the draws after it.
        if (currentTime.value() != emittedTime)
            emitParticles(plug, block);
        emittedTime = currentTime.value();
        block.outputArrayValue(mOutput).setAllClean();
    } else {
        emitNothing(block);
        // NaN differs from every number, itself included, so the next emission is made even at an
        // unchanged time. Switching emission off and on again at time 12 compares 12 with NaN and
        // makes a new batch, where a stored 12 would have blocked it.
        emittedTime = std::numeric_limits<double>::quiet_NaN();
    }
    return MS::kSuccess;
}

// One evaluation has dealt with these outputs together, so all are marked clean along with the
// plug that was asked for; otherwise Maya would call compute again for each of the others. The
// array outputs need setAllClean to cover their elements.
void DamageEmit::markMeshesClean(const MPlug& plug, MDataBlock& block)
{
    block.setClean(plug);
    for (const MObject* a : {&OutMesh, &RefMesh, &OutTranslation, &OutFaceComponent, &OutEdgeComponent})
        block.setClean(*a);
    for (const MObject* a : {&OutSubMesh, &RefSubMesh})
        block.outputArrayValue(*a).setAllClean();
}

// Fills timing for the current time and sets timeMapped, which lets later particle requests at
// this time return early. It runs before the record state is looked at, so timing is current in
// every branch of compute.
void DamageEmit::mapTime(MDataBlock& block)
{
    motionBlur = block.inputValue(MotionBlurFlag).asBool();
    const int shutter = block.inputValue(ShutterTiming).asShort();
    // The emitter's time is taken as it is: no division by the playback step.
    timing = PlaybackTime::map(currentTime.value(), 1.0, timeStretch, playBackStart.value(), shutter, motionBlur);
    timeMapped = true;
    // One second expressed in the user's time unit, which gives the frame rate: 24 when the scene
    // runs at film speed. It is read again each time because the user can change the unit.
    framesPerSecond = MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());
}

// Expects the record members to have been read already in this evaluation, since the recording
// state, file and index are passed on from them. activeState becomes 1 only after success.
MStatus DamageEmit::activate()
{
    if (!DamageRecording::activate(cache, builder, subMeshBuilder, recordFile, recordState == RecordData::kPlaying,
                                   fileId, recordIndex, opening, cacheOpening, cacheIndex, take, recordTake,
                                   fn.name()))
        return MS::kFailure;
    activeState = 1;
    return MS::kSuccess;
}

MStatus DamageEmit::deactivate()
{
    // The take has to end before the cache is freed: its callback writes an owed block from the
    // cache and would find a null pointer after the reset.
    take.end();
    cache.reset();
    builder.reset();
    subMeshBuilder.reset();
    activeState = 0;
    cacheMarker = 0;
    shownFrame = -1;
    return MS::kSuccess;
}

// Appends the current time to the cache and the file. It dereferences cache, so it may be called
// only while the node is active. Without a stream it fails; without usable bake data it succeeds
// and adds no frame.
MStatus DamageEmit::recordFrame(MDataBlock& block, bool newTake)
{
    if (!recordFile)
        return MS::kFailure;
    // Runs before the bake data is checked, so a new take is recognised even at a time that has
    // nothing to record. When the recording starts over, the number of the shown frame no longer
    // applies.
    if (DamageRecording::startOver(*cache, newTake, currentTime.value())) {
        cacheMarker = 1;
        shownFrame = -1;
    }
    const BakeData* bake = nullptr;
    if (MPlug(thisMObject(), BakeInfo).isConnected())
        bake = dynamic_cast<const BakeData*>(block.inputValue(BakeInfo).asPluginData());
    // Nothing to record at this time is not an error: the frame count stays as it was and
    // recording can go on at the next time.
    if (!bake || !bake->hasSlabMesh)
        return MS::kSuccess;
    translation = block.inputValue(InTranslation).asVector();
    const bool live = MPlug(thisMObject(), InMesh).isConnected();
    // Kept in a local so that the pointer passed below stays valid during the call. An unconnected
    // InMesh is passed as a null pointer, which tells it apart from a connected input that holds
    // an empty mesh object.
    const MObject mesh = live ? block.inputValue(InMesh).asMesh() : MObject();
    const MStatus appended =
        DamageRecording::appendLive(*cache, *bake, live ? &mesh : nullptr, translation, recordFile, fileId,
                                    currentTime.value(), frameLists, builder->referencePoints);
    // Read after appendLive, which has been handed frameLists for this frame; copied earlier, it
    // would be the previous frame's value.
    bakeValue = frameLists.bakeValue;
    // The take counts as recorded for this index only when a frame from a connected mesh was
    // really appended; a failed write does not mark it.
    if (appended && live)
        take.recorded(recordIndex);
    return appended;
}

// Relies on the stream, state, index and header size that compute read in the same evaluation, and
// on an active node, since it dereferences cache. The take is settled before the block goes out;
// compute ends it afterwards.
MStatus DamageEmit::writeBlock()
{
    take.settle();
    return DamageRecording::writeBlock(*cache, recordFile, recordState, recordIndex, headerBytes, fn.name());
}
