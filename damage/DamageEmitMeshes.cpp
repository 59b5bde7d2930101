// DamageEmit's mesh outputs: the recorded frame played back (nearest, or blended towards the
// next frame for motion blur), the live mesh passed through, and the passes that finish the
// output mesh (object groups, components, soft edges) and split it into sub-meshes.
#include "damage/DamageEmit.h"

#include "damage/DamageBlend.h"
#include "damage/DamageCache.h"
#include "damage/DamageMeshFill.h"
#include "foundation/BakeData.h"
#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MFnMesh.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

// The results of both frame methods are dropped here. When loadFrame fails on the chosen frame,
// each returns before it fills the builder or writes an output, so the outputs keep what they last
// held.
void DamageEmit::play(MDataBlock& block)
{
    if (cache->frameCount() <= 0) // a block without frames plays nothing
        return;
    if (timing.blend)
        playBlendedFrame(block);
    else
        playFrame(block);
}

MStatus DamageEmit::playFrame(MDataBlock& block)
{
    // A cacheMarker of 2 means the frame list has already been rebuilt. After a rebuild the same
    // index may stand for other data, so shownFrame is reset too; otherwise the test below could
    // keep a mesh from the earlier list.
    if (cacheMarker != 2) {
        cache->rebuildFrameList();
        cacheMarker = 2;
        shownFrame = -1;
    }
    const int k = timing.nearestFrame(playBackStart.value(), cache->frameCount());
    const FaceTypePasses::Look look = readLook(block);
    // The mesh is kept only if both index and look match. With frame 12 shown, changing
    // SmoothAngle from 30 to 45 makes the looks differ, and frame 12 is built again. With
    // motionBlur on, this shortcut is not taken.
    if (!motionBlur && k == shownFrame && look == shownLook)
        return MS::kSuccess;
    if (!cache->loadFrame(recordFile, k))
        return MS::kFailure;
    translation = cache->held().translation;
    DamageMeshFill::fromHeldFrame(*cache, borderFlag, false, *builder, nullptr);
    writePlayedMeshes(block);
    // Set only once the meshes are written, so after a failed load shownFrame still names the
    // frame the outputs hold.
    shownFrame = k;
    shownLook = look;
    return MS::kSuccess;
}

FaceTypePasses::Look DamageEmit::readLook(MDataBlock& block)
{
    return FaceTypePasses::readLook(
        block, thisMObject(),
        {&PolyGrpId, &BorderFlag, &SmoothEdgeFlag, &SmoothAngle, nullptr, &OutputComponentsFlag,
         {&CompUpperFaceFlag, &CompLowerFaceFlag, &CompInnerSideFaceFlag, &CompOuterSideFaceFlag,
          &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag, &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag}});
}

MStatus DamageEmit::playBlendedFrame(MDataBlock& block)
{
    if (cacheMarker != 2) {
        cache->rebuildFrameList();
        cacheMarker = 2;
    }
    gatheredPoints.clear();
    const DamageBlend blend = DamageBlend::at(timing, playBackStart.value(), cache->frameCount());
    if (!cache->loadFrame(recordFile, blend.first))
        return MS::kFailure;
    // Taken from the first frame before blendPoints is handed the cache. OutTranslation therefore
    // shows the first frame's value and is not blended.
    translation = cache->held().translation;
    // playFrame passes null for the last argument; here faceIds is passed because blendPoints
    // takes it next, so this fill has to come first.
    DamageMeshFill::fromHeldFrame(*cache, borderFlag, false, *builder, &faceIds);
    shownFrame = blend.first;
    // On true the mesh matches no single recorded frame, and -1 makes the next playFrame rebuild.
    // On false the first frame stands as it is and keeps its index.
    if (DamageMeshFill::blendPoints(*cache, recordFile, blend, faceIds, secondFrameFaces, gatheredPoints, *builder))
        shownFrame = -1;
    writePlayedMeshes(block);
    shownLook = readLook(block);
    return MS::kSuccess;
}

void DamageEmit::writePlayedMeshes(MDataBlock& block)
{
    FloatMeshBuilder& b = *builder;
    block.outputValue(OutTranslation).set(translation.x, translation.y, translation.z);
    b.dataHandle = block.outputValue(OutMesh);
    b.placeholderUsed = b.polygonCount == 0;
    MObject mesh = b.placeholderUsed ? b.createPlaceholder() : b.createMesh();
    b.assignUVs(mesh);
    finishOutMesh(mesh, block);
    // The reference mesh carries the same faces on the reference points, and nothing more.
    b.dataHandle = block.outputValue(RefMesh);
    if (b.placeholderUsed)
        b.createReferenceFromCurrent();
    else
        b.createReferenceMesh();
}

// The object group and smoothing passes set the mesh again through builder->dataHandle. They must
// run while that handle still points at OutMesh, before the callers switch it to RefMesh.
void DamageEmit::finishOutMesh(MObject mesh, MDataBlock& block)
{
    buildObjectGroups(mesh, block);
    buildComponents(mesh, block);
    smoothEdges(mesh, block);
}

MStatus DamageEmit::passThrough(MDataBlock& block)
{
    FloatMeshBuilder& b = *builder;
    DamageMeshFill::emptyFaceLists(b);
    // Reset ahead of the bake check, so that even a pass-through that fails makes the next
    // playFrame build its mesh anew from the face lists just emptied.
    shownFrame = -1;
    const BakeData* bake = nullptr;
    if (MPlug(thisMObject(), BakeInfo).isConnected())
        bake = dynamic_cast<const BakeData*>(block.inputValue(BakeInfo).asPluginData());
    // bake is null when BakeInfo is unconnected or carries no BakeData. The return comes before
    // either mesh output is written.
    if (!bake || !bake->hasSlabMesh)
        return MS::kFailure;
    frameLists.faceFlags = bake->slabFaceVisible;
    DamageMeshFill::fromLiveMesh(block.inputValue(InMesh).asMesh(), *bake, borderFlag, b);

    b.dataHandle = block.outputValue(OutMesh);
    b.placeholderUsed = false;
    MObject mesh = b.createMesh();
    if (b.uValues.length() > 0) {
        b.assignUVs(mesh);
        finishOutMesh(mesh, block);
    } else {
        // Components of an earlier mesh would name faces this one does not have.
        clearComponents(block);
    }

    // Comes after the output mesh and its passes, because it is handed the same builder they read.
    DamageMeshFill::referenceFromBake(*bake, b);
    b.dataHandle = block.outputValue(RefMesh);
    b.createReferenceMesh();
    return MS::kSuccess;
}

MStatus DamageEmit::buildObjectGroups(MObject mesh, MDataBlock& block)
{
    FaceTypePasses::addObjectGroups(
        mesh, builder->faceValues, builder->polygonCount,
        FaceTypePasses::connectedGroups(block, PolyGrpId, MPlug(thisMObject(), PolyGrpId)));
    builder->dataHandle.set(mesh);
    return MS::kSuccess;
}

void DamageEmit::clearComponents(MDataBlock& block)
{
    components.clear();
    components.publish(block, OutFaceComponent, OutEdgeComponent);
}

// The lists are cleared first and published on both paths, so switching OutputComponentsFlag off
// leaves empty components, not those of an earlier mesh.
MStatus DamageEmit::buildComponents(MObject mesh, MDataBlock& block)
{
    components.clear();
    if (block.inputValue(OutputComponentsFlag).asBool()) {
        const FaceTypePasses::ComponentFlagAttributes flags = {
            &CompUpperFaceFlag,       &CompLowerFaceFlag,       &CompInnerSideFaceFlag,   &CompOuterSideFaceFlag,
            &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag, &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
        FaceTypePasses::selectComponents(mesh, builder->faceValues, builder->polygonCount,
                                         FaceTypePasses::readChoice(block, flags), components.faces,
                                         components.edges);
    }
    components.publish(block, OutFaceComponent, OutEdgeComponent);
    return MS::kSuccess;
}

MStatus DamageEmit::smoothEdges(MObject mesh, MDataBlock& block)
{
    if (!block.inputValue(SmoothEdgeFlag).asBool())
        return MS::kSuccess;
    // This node softens the edges past the angle (and the borders), where DamageObject hardens them.
    FaceTypePasses::softenEdges(mesh, inputs.real(block, SmoothAngle) * 0.017453292519943295);
    builder->dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DamageEmit::buildSubMeshes(MDataBlock& block)
{
    // Every sub-mesh carries the output mesh's whole UV list, its faces their own UV ids.
    FaceTypePasses::writeSubMeshes(block, OutSubMesh, RefSubMesh, *builder, FaceTypePasses::SubMeshOffsets(),
                                   *subMeshBuilder, vertexRemap, true);
    return MS::kSuccess;
}
