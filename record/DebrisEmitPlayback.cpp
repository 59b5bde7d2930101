// DebrisEmit's three ways to its meshes (live pieces, one recorded frame, a blend of two) and
// its recording.
#include "record/DebrisEmit.h"

#include "foundation/BakeData.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/FloatMeshBuilder.h"
#include "foundation/RecordData.h"
#include "foundation/RecordFile.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>

void DebrisEmit::mapTime(MDataBlock& block)
{
    playbackStep = PlaybackTime::hostPlaybackStep();
    blurDetach = block.inputValue(BlurDetachFrameFlag).asBool();
    motionBlur = block.inputValue(MotionBlurFlag).asBool();
    const int shutter = block.inputValue(ShutterTiming).asShort();
    timing = PlaybackTime::map(evalTime.value(), playbackStep, timeStretch, playBackStart.value(), shutter, motionBlur);
    framesPerSecond = MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());
}

BakeData* DebrisEmit::readBake(MDataBlock& block)
{
    if (!MPlug(thisMObject(), BakeInfo).isConnected())
        return nullptr;
    return dynamic_cast<BakeData*>(block.inputValue(BakeInfo).asPluginData());
}

MStatus DebrisEmit::writeBlock()
{
    take.settle();
    // Only a recording's file has slots to patch; a file open for playback is never written.
    if (!recordFile || (recordState != RecordData::kRecording && recordState != RecordData::kFinished))
        return MS::kSuccess;
    return writeBlockInto(recordFile, recordIndex, headerBytes);
}

MStatus DebrisEmit::writeBlockInto(std::FILE* file, int& slot, std::int64_t fileHeaderBytes)
{
    if (recordFailed) {
        RecordFile::report(fn.name(), "its recording failed; block not written");
        return MS::kFailure;
    }
    // Reset since its last frame (a take restarted, the animation start passed): a block of
    // this state would carry no file id and replace the good block of the take before.
    if (state->fileId == -1) {
        RecordTake::refuseEmptyBlock(fn.name());
        return MS::kFailure;
    }
    return state->writeBlock(file, slot, fileHeaderBytes, fn.name());
}

void DebrisEmit::recordFrame(MDataBlock& block)
{
    if (!recordFile || recordFailed)
        return;
    const BakeData* bake = readBake(block);
    if (!bake)
        return;
    // One frame per time: an evaluation at the time of the last frame (a setting changed, not
    // the time) records that frame again, as it now shows.
    if (state->frameCount > 0 && evalTime.value() == recordedTime)
        state->forgetLastFrame();
    if (!state->writeFrame(recordFile, recordFileId, *bake, fn.name())) {
        recordFailed = true;
        return;
    }
    recordedTime = evalTime.value();
    take.recorded(recordIndex);
}

int DebrisEmit::beginPlayback()
{
    if (recordPhase != 2) {
        state->buildIdVectorTable();
        recordPhase = 2;
    }
    return static_cast<int>(state->frameCount);
}

void DebrisEmit::playFrame(MDataBlock& block)
{
    const int n = beginPlayback();
    if (n == 0)
        return;
    const int a = timing.nearestFrame(playBackStart.value(), n);
    const FaceTypePasses::Look look = readLook(block);
    if (!motionBlur && a == state->loadedFrame && look == shownLook)
        return;
    if (!readPlayedFrame(a))
        return;
    state->placePieces(a);
    state->buildLayerMeshes(a);
    outputLayers(block, true);
    shownLook = look;
}

void DebrisEmit::playBlendedFrame(MDataBlock& block)
{
    const int n = beginPlayback();
    if (n == 0)
        return;
    const PlaybackTime::Segment blend = timing.blendSegment(playBackStart.value(), n);
    if (blend.outOfReach && !saidOutOfReach) {
        RecordFile::report(fn.name(), "the time lies too far from PlayBackStart to blend frames; the nearest "
                                      "frame is shown unblended");
        saidOutOfReach = true;
    }
    // The frame the points move towards, the one they start from (when it is not the shown
    // frame), then the shown frame, whose pieces are placed.
    if (!readPlayedFrame(blend.to))
        return;
    neighbourPositions = state->positions;
    neighbourRotations = state->rotations;
    const bool fromShown = blend.from == blend.shown;
    if (!fromShown && blend.from != blend.to) {
        if (!readPlayedFrame(blend.from))
            return;
        fromPositions = state->positions;
        fromRotations = state->rotations;
    }
    if (!readPlayedFrame(blend.shown))
        return;
    const MFloatVectorArray& startPositions =
        fromShown ? state->positions : (blend.from == blend.to ? neighbourPositions : fromPositions);
    const MFloatVectorArray& startRotations =
        fromShown ? state->rotations : (blend.from == blend.to ? neighbourRotations : fromRotations);
    const float m = static_cast<float>(blend.weight);
    MFloatVectorArray& positions = state->positions;
    MFloatVectorArray& rotations = state->rotations;
    for (unsigned i = 0; i < positions.length(); ++i) {
        const bool atStart = i < startPositions.length() && i < startRotations.length();
        const bool atEnd = i < neighbourPositions.length() && i < neighbourRotations.length();
        if (atStart && atEnd && i < rotations.length()) {
            const MFloatVector p = startPositions[i], r = startRotations[i];
            positions[i] = p + m * (neighbourPositions[i] - p);
            rotations[i] = r + m * (neighbourRotations[i] - r);
        } else if (blurDetach && i < state->idVectors.length()) {
            // Not yet loose in a frame of the blend: there it sits where it sat before, at its
            // centre. Its rotation stays as the shown frame has it.
            const MFloatVector p = atStart ? startPositions[i] : state->idVectors[i];
            const MFloatVector q = atEnd ? neighbourPositions[i] : state->idVectors[i];
            positions[i] = p + m * (q - p);
        }
    }
    // The state now holds a blend, not frame f: nearest-frame playback must read f again
    // rather than keep the blended meshes on screen.
    state->loadedFrame = DebrisState::kNoFrame;
    state->placePieces(blend.shown);
    state->buildLayerMeshes(blend.shown);
    outputLayers(block, true);
}

void DebrisEmit::passThrough(MDataBlock& block)
{
    BakeData* bake = readBake(block);
    if (!bake)
        return;
    if (MPlug(thisMObject(), DebrisSolverInfo).isConnected()) {
        const DebrisSolverData* solver =
            dynamic_cast<const DebrisSolverData*>(block.inputValue(DebrisSolverInfo).asPluginData());
        if (solver) {
            const unsigned count = solver->pieceCount > 0 ? static_cast<unsigned>(solver->pieceCount) : 0u;
            for (unsigned i = 0; i < count; ++i) {
                if (i >= solver->simulated.length() || i >= solver->pieceIndices.length() ||
                    i >= solver->positions.length() || i >= solver->rotations.length())
                    break;
                if (solver->simulated[i] != 1)
                    continue;
                // The index comes from another node; one outside the bake lists is stale.
                const int k = solver->pieceIndices[i];
                if (k < 0 || static_cast<unsigned>(k) >= bake->positions.length() ||
                    static_cast<unsigned>(k) >= bake->rotations.length())
                    continue;
                bake->positions[static_cast<unsigned>(k)] = solver->positions[i];
                bake->rotations[static_cast<unsigned>(k)] = solver->rotations[i];
            }
        }
    }
    const MMatrix inverse = debrisMatrix.inverse();
    state->addPiecesFromBake(*bake, inverse);
    state->toLocalSpace(inverse);
    state->placePieces(timing.mapped);
    state->buildLayerMeshes(timing.mapped);
    outputLayers(block, false);
}

void DebrisEmit::outputLayers(MDataBlock& block, bool placeholders)
{
    const Finishing finishing = readFinishing(block);
    keptMeshes.resize(static_cast<std::size_t>(state->layerCount()));
    MArrayDataHandle outArray = block.outputArrayValue(OutMesh);
    MArrayDataBuilder outBuilder = outArray.builder();
    for (int k = 0; k < layerCount && k < state->layerCount(); ++k) {
        DebrisLayer& layer = state->layer(k);
        KeptLayerMeshes& kept = keptMeshes[static_cast<std::size_t>(k)];
        layer.dataHandle = outBuilder.addElement(static_cast<unsigned>(k));
        MObject mesh;
        if (placeholders && layer.polygonCount == 0) {
            mesh = layer.createPlaceholder();
            layer.placeholderUsed = true;
            layer.forgetTopology(); // the placeholder took the place of the layer's arrays
            finishMesh(mesh, layer, finishing);
        } else {
            layer.placeholderUsed = false;
            mesh = keptCurrentMesh(layer, kept, finishing);
        }
        if (k == 0)
            buildComponents(mesh, layer, block);
    }
    outArray.set(outBuilder);

    MArrayDataHandle refArray = block.outputArrayValue(RefMesh);
    MArrayDataBuilder refBuilder = refArray.builder();
    const unsigned count = refArray.elementCount();
    for (unsigned i = 0; i < count; ++i) {
        refArray.jumpToArrayElement(i);
        const unsigned k = refArray.elementIndex();
        if (static_cast<int>(k) >= layerCount || static_cast<int>(k) >= state->layerCount())
            continue;
        DebrisLayer& layer = state->layer(static_cast<int>(k));
        layer.dataHandle = refBuilder.addElement(k);
        if (placeholders && layer.placeholderUsed)
            finishMesh(layer.createReferenceFromCurrent(), layer, finishing);
        else
            keptReferenceMesh(layer, keptMeshes[k], finishing);
    }
    refArray.set(refBuilder);
}
