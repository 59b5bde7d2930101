// DamageObject's mesh outputs: the nearest recorded frame, the motion-blur blend of two frames,
// the live mesh passed through, the passes every published mesh goes through, and the
// sub-meshes split by face type. All outputs show the same faces: those whose face flag is set,
// without the outer side faces (type 3) when BorderFlag is off.
#include "damage/DamageBlend.h"
#include "damage/DamageMeshFill.h"
#include "damage/ZqDamageBake.h"

#include "foundation/BakeData.h"
#include "foundation/BitArray.h"
#include "foundation/FaceTypePasses.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MPlug.h>

void ZqDamageBake::fillFromHeldFrame(MIntArray* ids)
{
    DamageMeshFill::fromHeldFrame(*cache, borderFlag, true, *builder, ids);
}

void ZqDamageBake::assignUVsAndSet(MObject mesh)
{
    builder->assignUVs(mesh);
    builder->dataHandle.set(mesh);
}

void ZqDamageBake::writePlayedOutputs(MDataBlock& block)
{
    block.outputValue(OutTranslation).set(translation.x, translation.y, translation.z);
    FloatMeshBuilder& b = *builder;
    b.dataHandle = block.outputValue(OutMesh);
    const bool placeholder = b.polygonCount == 0;
    const MObject mesh = placeholder ? b.createPlaceholder() : b.createMesh();
    b.placeholderUsed = placeholder;
    assignUVsAndSet(mesh);
    buildObjectGroups(mesh, block);
    buildComponents(mesh, block);
    smoothEdges(mesh, block);
    controlNormals(mesh, block);

    b.dataHandle = block.outputValue(RefMesh);
    const MObject reference = placeholder ? b.createReferenceFromCurrent() : b.createReferenceMesh();
    assignUVsAndSet(reference);
    buildObjectGroups(reference, block);
    smoothEdges(reference, block);
}

MStatus ZqDamageBake::playFrame(MDataBlock& block)
{
    if (cacheMarker != 2) {
        cache->rebuildFrameList();
        cacheMarker = 2;
        shownFrame = -1;
    }
    const int frames = cache->frameCount();
    if (frames <= 0)
        return MS::kSuccess; // a block without frames plays nothing
    const int k = timing.nearestFrame(playBackStart.value(), frames);
    const FaceTypePasses::Look look = readLook(block);
    if (!motionBlur && k == shownFrame && look == shownLook)
        return MS::kSuccess;
    if (!cache->loadFrame(recordFile, k))
        return MS::kFailure;
    translation = cache->held().translation;
    fillFromHeldFrame(nullptr);
    writePlayedOutputs(block);
    shownFrame = k;
    shownLook = look;
    return MS::kSuccess;
}

FaceTypePasses::Look ZqDamageBake::readLook(MDataBlock& block)
{
    return FaceTypePasses::readLook(
        block, thisMObject(),
        {&PolyGrpId, &BorderFlag, &SmoothEdgeFlag, &SmoothAngle, &ControlNormalsFlag, &OutputComponentsFlag,
         {&CompUpperFaceFlag, &CompLowerFaceFlag, &CompInnerSideFaceFlag, &CompOuterSideFaceFlag,
          &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag, &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag}});
}

MStatus ZqDamageBake::playBlendedFrame(MDataBlock& block)
{
    if (cacheMarker != 2) {
        cache->rebuildFrameList();
        cacheMarker = 2;
        shownFrame = -1;
    }
    gatheredPoints.clear();
    const int frames = cache->frameCount();
    if (frames <= 0)
        return MS::kSuccess;
    const DamageBlend blend = DamageBlend::at(timing, playBackStart.value(), frames);
    if (!cache->loadFrame(recordFile, blend.first))
        return MS::kFailure;
    translation = cache->held().translation;
    fillFromHeldFrame(&faceIds);
    shownFrame = blend.first;
    if (DamageMeshFill::blendPoints(*cache, recordFile, blend, faceIds, secondFrameFaces, gatheredPoints, *builder))
        shownFrame = -1;
    writePlayedOutputs(block);
    shownLook = readLook(block);
    return MS::kSuccess;
}

MStatus ZqDamageBake::passThrough(MDataBlock& block)
{
    FloatMeshBuilder& b = *builder;
    DamageMeshFill::emptyFaceLists(b);
    shownFrame = -1;
    const BakeData* bake = readBake(block);
    if (!bake || !bake->hasSlabMesh)
        return MS::kFailure;
    frameLists.faceFlags = bake->slabFaceVisible;
    DamageMeshFill::fromLiveMesh(block.inputValue(InMesh).asMesh(), *bake, borderFlag, b);
    b.vectors = bake->slabNormals;
    b.dataHandle = block.outputValue(OutMesh);
    const MObject mesh = b.createMesh();
    b.placeholderUsed = false;
    if (b.uValues.length() > 0) {
        assignUVsAndSet(mesh);
        buildObjectGroups(mesh, block);
        buildComponents(mesh, block);
        smoothEdges(mesh, block);
        controlNormals(mesh, block);
    } else {
        // The mesh goes out bare; the component and face outputs must not describe an older one.
        components.clear();
        components.publish(block, OutFaceComponent, OutEdgeComponent);
        MFnIntArrayData arrayFn;
        block.outputValue(OutFaceArray).set(arrayFn.create(MIntArray()));
    }

    DamageMeshFill::referenceFromBake(*bake, b);
    b.dataHandle = block.outputValue(RefMesh);
    const MObject reference = b.createReferenceMesh();
    assignUVsAndSet(reference);
    buildObjectGroups(reference, block);
    smoothEdges(reference, block);
    return MS::kSuccess;
}

MStatus ZqDamageBake::buildObjectGroups(MObject mesh, MDataBlock& block)
{
    FaceTypePasses::addObjectGroups(mesh, builder->faceValues, builder->polygonCount,
                                    FaceTypePasses::connectedGroups(block, PolyGrpId, MPlug(thisMObject(), PolyGrpId)));
    builder->dataHandle.set(mesh);
    MDoubleArray types;
    for (int j = 0; j < builder->polygonCount && j < static_cast<int>(builder->faceValues.length()); ++j)
        types.append(builder->faceValues[static_cast<unsigned>(j)]);
    MFnDoubleArrayData typesFn;
    block.outputValue(OutFaceType).set(typesFn.create(types));
    return MS::kSuccess;
}

MStatus ZqDamageBake::buildComponents(MObject mesh, MDataBlock& block)
{
    components.clear();
    if (block.inputValue(OutputComponentsFlag).asBool()) {
        const FaceTypePasses::ComponentFlagAttributes flags = {
            &CompUpperFaceFlag,       &CompLowerFaceFlag,       &CompInnerSideFaceFlag,   &CompOuterSideFaceFlag,
            &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag, &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
        FaceTypePasses::selectComponents(mesh, builder->faceValues, builder->polygonCount,
                                         FaceTypePasses::readChoice(block, flags), components.faces, components.edges);
        MIntArray types;
        for (int j = 0; j < builder->polygonCount && j < static_cast<int>(builder->faceValues.length()); ++j)
            types.append(builder->faceValues[static_cast<unsigned>(j)]);
        MFnIntArrayData arrayFn;
        block.outputValue(OutFaceArray).set(arrayFn.create(types));
    }
    components.publish(block, OutFaceComponent, OutEdgeComponent);
    return MS::kSuccess;
}

MStatus ZqDamageBake::smoothEdges(MObject mesh, MDataBlock& block)
{
    if (!block.inputValue(SmoothEdgeFlag).asBool())
        return MS::kSuccess;
    FaceTypePasses::hardenEdges(mesh, inputs.real(block, SmoothAngle) * 0.017453292519943295);
    builder->dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus ZqDamageBake::controlNormals(MObject mesh, MDataBlock& block)
{
    if (builder->placeholderUsed || !block.inputValue(ControlNormalsFlag).asBool())
        return MS::kSuccess;
    FaceTypePasses::controlNormals(mesh, builder->faceValues, builder->polygonCount, builder->vectors);
    builder->dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus ZqDamageBake::buildSubMeshes(MDataBlock& block)
{
    const FaceTypePasses::SubMeshOffsets offsets = FaceTypePasses::SubMeshOffsets::read(
        block, {&SubFrontOffsetU, &SubFrontOffsetV, &SubBackOffsetU, &SubBackOffsetV, &SubInSideOffsetU,
                &SubInSideOffsetV, &SubOutSideOffsetU, &SubOutSideOffsetV});
    // Positions from 4 on have no offsets of their own: they take the outer side's.
    FaceTypePasses::writeSubMeshes(block, OutSubMesh, RefSubMesh, *builder, offsets, *subMeshBuilder, vertexRemap);
    return MS::kSuccess;
}
