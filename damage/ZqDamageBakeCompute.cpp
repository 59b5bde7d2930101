// The DamageObject compute: which of recording, playback and pass-through runs, the node's
// activation, the time mapping, the recording of a frame and the writing of the block.
#include "damage/ZqDamageBake.h"

#include "damage/DamageRecording.h"
#include "foundation/BakeData.h"
#include "foundation/RecordData.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnMesh.h>
#include <maya/MPlug.h>


namespace {

// Tells which requests make compute() do its work; the other outputs are filled along the way. An
// element of OutSubMesh or RefSubMesh passes too, since the attribute of an element plug is the
// array attribute itself.
bool servedPlug(const MPlug& plug)
{
    const MObject a = plug.attribute();
    return a == ZqDamageBake::OutMesh || a == ZqDamageBake::RefMesh || a == ZqDamageBake::OutFaceArray ||
           a == ZqDamageBake::OutSubMesh || a == ZqDamageBake::RefSubMesh;
}

} // namespace

// One request for a served output brings the whole set up to date: inputs and record state are
// read first, then activation is settled, then the node finishes, records, plays or passes
// through, and last all outputs are marked clean together.
MStatus ZqDamageBake::compute(const MPlug& plug, MDataBlock& block)
{
    time = block.inputValue(currentTime).asTime();
    activeFlag = block.inputValue(ActiveFlag).asShort();
    // Skips only a node that is off and already torn down. With ActiveFlag 0 but activeState still
    // 1 the call goes on, so that deactivate() below can release the cache and builders.
    if ((activeFlag == 0 && activeState == 0) || !servedPlug(plug)) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    // Attached here and not in the constructor, where Maya has not yet given the node its MObject.
    fn.setObject(thisMObject());
    inputs.setNode(thisMObject());
    damageMatrix = inputs.matrix(block, DamageMatrix);
    playBackStart = inputs.time(block, PlayBackStart, MTime(1.0, MTime::kFilm), InputCheck::kAnyNumber);
    timeStretch = inputs.real(block, TimeStretch, InputCheck::kAnyNumber);
    borderFlag = block.inputValue(BorderFlag).asBool();
    recordIndex = block.inputValue(RecordIndex).asInt();
    // Must follow the reads above, as it uses time, timeStretch and playBackStart from the
    // members.
    mapTime(block);

    const RecordData* record = nullptr;
    // The cast gives null for data of another type, which is then treated like a missing
    // connection: no stream, state off, file id -1.
    if (MPlug(thisMObject(), RecordInfo).isConnected())
        record = dynamic_cast<const RecordData*>(block.inputValue(RecordInfo).asPluginData());
    recordFile = record ? record->stream : nullptr;
    recordState = record ? record->state : static_cast<std::int16_t>(RecordData::kOff);
    fileId = record ? record->fileId : -1;
    finishFlag = record && record->writeFlag;
    headerBytes = record ? record->headerBytes : 0;
    opening = record ? record->opening : 0;
    recordTake = record ? record->take : 0;

    // Comes after the record fields are copied because activate() passes them on. If activation
    // fails, activeState stays 0, the block below is skipped and the next request tries again.
    if (activeFlag == 1 && activeState == 0)
        activate();
    else if (activeFlag == 0 && activeState == 1)
        deactivate();

    if (activeFlag == 1 && activeState == 1) {
        if (finishFlag) {
            writeBlock();
            // The handler raises the flag only as a recording ends or outside one: the next
            // recording is a new take.
            take.end();
            markOutputsClean(plug, block);
            return MS::kSuccess;
        }
        // Asked in every state, not only while recording, so the take also sees the computes
        // between recordings.
        const bool newTake = take.begins(recordState, opening, recordTake);
        if (recordState == RecordData::kRecording)
            recordFrame(block, newTake);
        // While recording, the else branch runs as well, so the live mesh is both appended to the
        // file and shown.
        if (recordState == RecordData::kPlaying) {
            // Without the open file's block nothing can be played; the outputs keep what they show.
            const DamageRecording::Playable playable =
                take.blockRecorded(recordIndex, opening, fn.name())
                    ? DamageRecording::playable(cache, cacheOpening, cacheIndex, recordFile, fileId, opening, recordIndex,
                                              take, recordTake, fn.name())
                    : DamageRecording::Playable::kNone;
            // The cache now holds another block, so a frame number remembered from the old one
            // means nothing. It is cleared before playing; otherwise an equal number could pass
            // for the frame already shown.
            if (playable == DamageRecording::Playable::kRead) {
                cacheMarker = 0;
                shownFrame = -1;
            }
            if (playable != DamageRecording::Playable::kNone) {
                if (timing.blend)
                    playBlendedFrame(block);
                else
                    playFrame(block);
            }
        } else {
            if (MPlug(thisMObject(), InMesh).isConnected())
                passThrough(block);
            if (MPlug(thisMObject(), InTranslation).isConnected() &&
                MPlug(thisMObject(), OutTranslation).isConnected()) {
                const double3& in = block.inputValue(InTranslation).asDouble3();
                block.outputValue(OutTranslation).set(in[0], in[1], in[2]);
            }
        }
        // Runs after the main mesh step in both branches, even when nothing was playable.
        if (block.inputValue(SubMeshFlag).asBool())
            buildSubMeshes(block);
    }
    markOutputsClean(plug, block);
    return MS::kSuccess;
}

// One compute fills all these outputs, so they are marked clean together; otherwise Maya would
// call compute() again for each one still dirty. The sub-mesh arrays need setAllClean to cover
// their elements.
void ZqDamageBake::markOutputsClean(const MPlug& plug, MDataBlock& block)
{
    block.setClean(plug);
    for (const MObject* a : {&OutMesh, &RefMesh, &OutTranslation, &OutFaceComponent, &OutEdgeComponent,
                             &OutFaceArray, &OutFaceType})
        block.setClean(*a);
    block.outputArrayValue(OutSubMesh).setAllClean();
    block.outputArrayValue(RefSubMesh).setAllClean();
}

// activeState changes only on success, so a value of 1 means the setup went through.
MStatus ZqDamageBake::activate()
{
    if (!DamageRecording::activate(cache, builder, subMeshBuilder, recordFile, recordState == RecordData::kPlaying,
                                   fileId, recordIndex, opening, cacheOpening, cacheIndex, take, recordTake,
                                   fn.name()))
        return MS::kFailure;
    activeState = 1;
    return MS::kSuccess;
}

// The take ends first because its callback reads the cache, which the next line frees.
MStatus ZqDamageBake::deactivate()
{
    take.end();
    cache.reset();
    builder.reset();
    subMeshBuilder.reset();
    activeState = 0;
    cacheMarker = 0;
    shownFrame = -1;
    return MS::kSuccess;
}

void ZqDamageBake::mapTime(MDataBlock& block)
{
    playbackStep = PlaybackTime::hostPlaybackStep();
    motionBlur = block.inputValue(MotionBlurFlag).asBool();
    const int shutter = block.inputValue(ShutterTiming).asShort();
    timing = PlaybackTime::map(time.value(), playbackStep, timeStretch, playBackStart.value(), shutter, motionBlur);
}

// Gives null when nothing is connected or the data is of another type, so callers must test it.
// The data block owns the object; do not delete it or keep the pointer for a later compute.
BakeData* ZqDamageBake::readBake(MDataBlock& block)
{
    if (!MPlug(thisMObject(), BakeInfo).isConnected())
        return nullptr;
    return dynamic_cast<BakeData*>(block.inputValue(BakeInfo).asPluginData());
}

// Call only on an active node, as cache and builder are dereferenced without a test.
MStatus ZqDamageBake::recordFrame(MDataBlock& block, bool newTake)
{
    if (!recordFile)
        return MS::kFailure;
    // Done before the bake data is checked, so a new take drops the old frames even when this
    // compute has nothing to append.
    if (DamageRecording::startOver(*cache, newTake, time.value())) {
        cacheMarker = 1;
        shownFrame = -1;
    }
    const BakeData* bake = readBake(block);
    if (!bake || !bake->hasSlabMesh)
        return MS::kSuccess;
    const double3& in = block.inputValue(InTranslation).asDouble3();
    translation = MVector(in[0], in[1], in[2]);
    // Without a connected InMesh a null mesh pointer is passed on, and the append works from the
    // bake data and translation alone.
    const bool live = MPlug(thisMObject(), InMesh).isConnected();
    const MObject mesh = live ? block.inputValue(InMesh).asMesh() : MObject();
    const MStatus appended = DamageRecording::appendLive(*cache, *bake, live ? &mesh : nullptr, translation, recordFile,
                                                         fileId, time.value(), frameLists, builder->referencePoints);
    bakeValue = frameLists.bakeValue;
    // Only a successful append that had a live mesh is noted for this record index; compute() asks
    // the take about that index before it plays.
    if (appended && live)
        take.recorded(recordIndex);
    return appended;
}

// Needs an active node, since the cache is dereferenced. The take is settled before the write, and
// compute() ends it afterwards.
MStatus ZqDamageBake::writeBlock()
{
    take.settle();
    return DamageRecording::writeBlock(*cache, recordFile, recordState, recordIndex, headerBytes, fn.name());
}
