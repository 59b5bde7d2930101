// DamageObject's mesh outputs: the nearest recorded frame, the motion-blur blend of two frames,
// the live mesh passed through, the passes every published mesh goes through, and the
// sub-meshes split by face type. All outputs show the same faces: those whose face flag is set,
// without the outer side faces (type 3) when BorderFlag is off.
#include "damage/DamageBlend.h"
#include "damage/ZqDamageBake.h"

#include "foundation/BakeData.h"
#include "foundation/BitArray.h"
#include "foundation/FaceTypePasses.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MPlug.h>

namespace {

void emptyFaceLists(FloatMeshBuilder& b)
{
    b.polygonCount = 0;
    b.polygonCounts.clear();
    b.polygonConnects.clear();
    b.uvCounts.clear();
    b.uvIds.clear();
    b.faceValues.clear();
}

} // namespace

void ZqDamageBake::fillFromHeldFrame(MIntArray* ids)
{
    const DamageCache::Frame& h = cache->held();
    const DamageFrameHeader* header = cache->currentHeader();
    FloatMeshBuilder& b = *builder;
    b.vertexCount = h.pointCount;
    b.points = h.points;
    b.referencePoints = h.referencePoints;
    b.uValues = h.u;
    b.vValues = h.v;
    b.vectors = h.vectors;
    emptyFaceLists(b);
    if (ids)
        ids->clear();
    // The cache hands out only frames whose lists agree with each other; the bounds below are
    // kept all the same, since a face outside its lists would read another face's vertices.
    unsigned vertexAt = 0, uvAt = 0;
    const unsigned faces = h.vertexCounts.length();
    for (unsigned i = 0; i < faces; ++i) {
        const int count = h.vertexCounts[i];
        const int uvCount = i < h.uvCounts.length() ? h.uvCounts[i] : 0;
        const int type = i < h.faceTypes.size() ? h.faceTypes[i] : 0;
        const bool shown = header && header->faceSet.test(i) && (borderFlag || type != 3);
        if (shown && vertexAt + count <= h.vertexIndices.length() && uvAt + uvCount <= h.uvIds.length()) {
            ++b.polygonCount;
            b.polygonCounts.append(count);
            for (int k = 0; k < count; ++k)
                b.polygonConnects.append(h.vertexIndices[vertexAt + k]);
            b.uvCounts.append(uvCount);
            for (int k = 0; k < uvCount; ++k)
                b.uvIds.append(h.uvIds[uvAt + k]);
            b.faceValues.append(type);
            if (ids)
                ids->append(i < h.faceIds.length() ? h.faceIds[i] : -1);
        }
        vertexAt += count;
        uvAt += uvCount;
    }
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
    if (!motionBlur && k == shownFrame)
        return MS::kSuccess;
    if (!cache->loadFrame(recordFile, k))
        return MS::kFailure;
    translation = cache->held().translation;
    fillFromHeldFrame(nullptr);
    writePlayedOutputs(block);
    shownFrame = k;
    return MS::kSuccess;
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
    const DamageBlend blend = DamageBlend::at(timing.stretchedTime, playBackStart.value(), frames);
    if (!cache->loadFrame(recordFile, blend.first))
        return MS::kFailure;
    translation = cache->held().translation;
    fillFromHeldFrame(&faceIds);
    shownFrame = blend.first;
    // The second frame moves every vertex once, with the first shown face that reaches it; a
    // face missing there, or with another vertex count, keeps its positions.
    if (blend.second != blend.first && blend.weight > 0.0f && cache->loadFrame(recordFile, blend.second)) {
        FloatMeshBuilder& b = *builder;
        BitArray moved(static_cast<std::uint32_t>(b.points.length()));
        const float f = blend.weight;
        unsigned start = 0;
        for (int j = 0; j < b.polygonCount; ++j) {
            const int count = b.polygonCounts[static_cast<unsigned>(j)];
            cache->gatherFacePoints(faceIds[static_cast<unsigned>(j)], gatheredPoints);
            if (static_cast<int>(gatheredPoints.length()) == count) {
                for (int m = 0; m < count; ++m) {
                    const int v = b.polygonConnects[start + static_cast<unsigned>(m)];
                    if (v < 0 || static_cast<unsigned>(v) >= b.points.length() || moved.test(static_cast<unsigned>(v)))
                        continue;
                    MFloatPoint& p = b.points[static_cast<unsigned>(v)];
                    const MFloatPoint& g = gatheredPoints[static_cast<unsigned>(m)];
                    p.x += (g.x - p.x) * f;
                    p.y += (g.y - p.y) * f;
                    p.z += (g.z - p.z) * f;
                    moved.set(static_cast<unsigned>(v), true);
                }
            }
            start += static_cast<unsigned>(count);
        }
        shownFrame = -1;
    }
    writePlayedOutputs(block);
    return MS::kSuccess;
}

MStatus ZqDamageBake::passThrough(MDataBlock& block)
{
    FloatMeshBuilder& b = *builder;
    emptyFaceLists(b);
    shownFrame = -1;
    const BakeData* bake = readBake(block);
    if (!bake || !bake->hasSlabMesh)
        return MS::kFailure;
    faceFlags = bake->slabFaceVisible;
    b.vectors = bake->slabNormals;
    const MObject live = block.inputValue(InMesh).asMesh();
    MFnMesh meshFn(live);
    meshFn.getPoints(b.points, MSpace::kObject);
    b.vertexCount = static_cast<int>(b.points.length());
    const int faces = meshFn.numPolygons();
    const MString uvSet = meshFn.currentUVSetName();
    meshFn.getUVs(b.uValues, b.vValues, &uvSet);
    MIntArray uvCounts, uvIds, vertices;
    meshFn.getAssignedUVs(uvCounts, uvIds, &uvSet);
    const MIntArray& types = bake->slabFaceTypes;
    unsigned uvAt = 0;
    for (int i = 0; i < faces; ++i) {
        const unsigned f = static_cast<unsigned>(i);
        const int uvCount = f < uvCounts.length() ? uvCounts[f] : 0;
        const int type = f < types.length() ? types[f] : 0;
        const bool shown = f < faceFlags.length() && faceFlags[f] == 1 && (borderFlag || type != 3);
        if (shown) {
            ++b.polygonCount;
            b.faceValues.append(type);
            meshFn.getPolygonVertices(i, vertices);
            b.polygonCounts.append(static_cast<int>(vertices.length()));
            for (unsigned k = 0; k < vertices.length(); ++k)
                b.polygonConnects.append(vertices[k]);
            b.uvCounts.append(uvCount);
            for (int k = 0; k < uvCount && uvAt + k < uvIds.length(); ++k)
                b.uvIds.append(uvIds[uvAt + static_cast<unsigned>(k)]);
        }
        uvAt += static_cast<unsigned>(uvCount);
    }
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
        MFnSingleIndexedComponent faceFn, edgeFn;
        faceComponent = faceFn.create(MFn::kMeshPolygonComponent);
        edgeComponent = edgeFn.create(MFn::kMeshEdgeComponent);
        publishComponents(block);
        MFnIntArrayData arrayFn;
        block.outputValue(OutFaceArray).set(arrayFn.create(MIntArray()));
    }

    // Points the per-point data does not cover keep their live position in the reference mesh.
    b.referencePoints.setLength(b.points.length());
    for (unsigned i = 0; i < b.points.length(); ++i) {
        const bool has = i < bake->slabPoints.length();
        const MPoint& r = has ? bake->slabPoints[i] : MPoint();
        b.referencePoints[i] = has ? MFloatPoint(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z))
                                   : b.points[i];
    }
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
    if (!block.inputValue(OutputComponentsFlag).asBool()) {
        MFnSingleIndexedComponent faceFn, edgeFn;
        faceComponent = faceFn.create(MFn::kMeshPolygonComponent);
        edgeComponent = edgeFn.create(MFn::kMeshEdgeComponent);
        publishComponents(block);
        return MS::kSuccess;
    }
    FaceTypePasses::ComponentChoice choice;
    choice.upperFace = block.inputValue(CompUpperFaceFlag).asBool();
    choice.lowerFace = block.inputValue(CompLowerFaceFlag).asBool();
    choice.innerSideFace = block.inputValue(CompInnerSideFaceFlag).asBool();
    choice.outerSideFace = block.inputValue(CompOuterSideFaceFlag).asBool();
    choice.upperBorderFace = block.inputValue(CompUpperBorderFaceFlag).asBool();
    choice.lowerBorderFace = block.inputValue(CompLowerBorderFaceFlag).asBool();
    choice.upperBorderEdge = block.inputValue(CompUpperBorderEdgeFlag).asBool();
    choice.lowerBorderEdge = block.inputValue(CompLowerBorderEdgeFlag).asBool();
    FaceTypePasses::selectComponents(mesh, builder->faceValues, builder->polygonCount, choice, faceComponent,
                                     edgeComponent);
    publishComponents(block);
    MIntArray types;
    for (int j = 0; j < builder->polygonCount && j < static_cast<int>(builder->faceValues.length()); ++j)
        types.append(builder->faceValues[static_cast<unsigned>(j)]);
    MFnIntArrayData arrayFn;
    block.outputValue(OutFaceArray).set(arrayFn.create(types));
    return MS::kSuccess;
}

void ZqDamageBake::publishComponents(MDataBlock& block)
{
    MFnComponentListData listFn;
    faceComponentList = listFn.create();
    listFn.add(faceComponent);
    block.outputValue(OutFaceComponent).set(faceComponentList);
    edgeComponentList = listFn.create();
    listFn.add(edgeComponent);
    block.outputValue(OutEdgeComponent).set(edgeComponentList);
}

MStatus ZqDamageBake::smoothEdges(MObject mesh, MDataBlock& block)
{
    if (!block.inputValue(SmoothEdgeFlag).asBool())
        return MS::kSuccess;
    FaceTypePasses::hardenEdges(mesh, block.inputValue(SmoothAngle).asDouble() * 0.017453292519943295);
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
    const float offsetU[4] = {block.inputValue(SubFrontOffsetU).asFloat(), block.inputValue(SubBackOffsetU).asFloat(),
                              block.inputValue(SubInSideOffsetU).asFloat(),
                              block.inputValue(SubOutSideOffsetU).asFloat()};
    const float offsetV[4] = {block.inputValue(SubFrontOffsetV).asFloat(), block.inputValue(SubBackOffsetV).asFloat(),
                              block.inputValue(SubInSideOffsetV).asFloat(),
                              block.inputValue(SubOutSideOffsetV).asFloat()};
    MArrayDataHandle outArray = block.outputArrayValue(OutSubMesh);
    MArrayDataHandle refArray = block.outputArrayValue(RefSubMesh);
    MArrayDataBuilder outBuilder = outArray.builder();
    MArrayDataBuilder refBuilder = refArray.builder();
    const unsigned count = outArray.elementCount();
    if (count == 0)
        return MS::kSuccess;
    FloatMeshBuilder& sub = *subMeshBuilder;
    for (unsigned n = 0; n < count; ++n) {
        outArray.jumpToArrayElement(n);
        const unsigned x = outArray.elementIndex();
        sub.dataHandle = outBuilder.addElement(x);
        const unsigned slot = n < 4 ? n : 3; // four pairs of offsets; later positions take the outer side's
        FaceTypePasses::splitByType(*builder, n, count, offsetU[slot], offsetV[slot], sub, vertexRemap);
        const MObject mesh = sub.createMesh();
        sub.assignUVs(mesh);
        sub.dataHandle = refBuilder.addElement(x);
        sub.createReferenceMesh();
    }
    outArray.set(outBuilder);
    refArray.set(refBuilder);
    return MS::kSuccess;
}
