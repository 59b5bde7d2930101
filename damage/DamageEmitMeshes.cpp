// DamageEmit's mesh outputs: the recorded frame played back (nearest, or blended towards the
// next frame for motion blur), the live mesh passed through, and the passes that finish the
// output mesh (object groups, components, soft edges) and split it into sub-meshes.
#include "damage/DamageEmit.h"

#include "damage/DamageBlend.h"
#include "damage/DamageCache.h"
#include "foundation/BakeData.h"
#include "foundation/BitArray.h"
#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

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
    if (cacheMarker != 2) {
        cache->rebuildFrameList();
        cacheMarker = 2;
        shownFrame = -1;
    }
    const int k = timing.nearestFrame(playBackStart.value(), cache->frameCount());
    if (!motionBlur && k == cache->currentFrame() && k == shownFrame)
        return MS::kSuccess;
    if (!cache->loadFrame(recordFile, k))
        return MS::kFailure;
    fillFromFrame(nullptr);
    translation = cache->held().translation;
    writePlayedMeshes(block);
    shownFrame = k;
    return MS::kSuccess;
}

MStatus DamageEmit::playBlendedFrame(MDataBlock& block)
{
    if (cacheMarker != 2) {
        cache->rebuildFrameList();
        cacheMarker = 2;
    }
    gatheredPoints.clear();
    shownFrame = -1;
    const DamageBlend frames = DamageBlend::at(timing.stretchedTime, playBackStart.value(), cache->frameCount());
    if (!cache->loadFrame(recordFile, frames.first))
        return MS::kFailure;
    translation = cache->held().translation;
    fillFromFrame(&faceIds);

    FloatMeshBuilder& b = *builder;
    BitArray moved(static_cast<std::uint32_t>(b.vertexCount));
    if (frames.second != frames.first && cache->loadFrame(recordFile, frames.second)) {
        const float f = frames.weight;
        unsigned start = 0;
        for (int j = 0; j < b.polygonCount; ++j) {
            const unsigned c = static_cast<unsigned>(b.polygonCounts[j]);
            cache->gatherFacePoints(faceIds[j], gatheredPoints);
            // A face missing from the second frame, or shaped differently there, keeps its place.
            if (gatheredPoints.length() == c) {
                for (unsigned m = 0; m < c; ++m) {
                    const int v = b.polygonConnects[start + m];
                    if (moved.test(static_cast<std::uint32_t>(v)))
                        continue;
                    MFloatPoint& p = b.points[static_cast<unsigned>(v)];
                    const MFloatPoint& g = gatheredPoints[m];
                    p.x += (g.x - p.x) * f;
                    p.y += (g.y - p.y) * f;
                    p.z += (g.z - p.z) * f;
                    moved.set(static_cast<std::uint32_t>(v), true);
                }
            }
            start += c;
        }
    }
    writePlayedMeshes(block);
    return MS::kSuccess;
}

void DamageEmit::fillFromFrame(MIntArray* shownFaceIds)
{
    const DamageCache::Frame& held = cache->held();
    const DamageFrameHeader* header = cache->currentHeader();
    FloatMeshBuilder& b = *builder;
    b.vertexCount = held.pointCount;
    b.points = held.points;
    b.referencePoints = held.referencePoints;
    b.uValues = held.u;
    b.vValues = held.v;
    b.polygonCount = 0;
    b.polygonCounts.clear();
    b.polygonConnects.clear();
    b.uvCounts.clear();
    b.uvIds.clear();
    b.faceValues.clear();
    if (shownFaceIds)
        shownFaceIds->clear();
    // The cache hands over only frames that hold together: per-face lists as long as the polygon
    // count, vertex and UV ids inside their lists.
    unsigned vertexAt = 0, uvAt = 0;
    for (int i = 0; i < held.polygonCount; ++i) {
        const unsigned face = static_cast<unsigned>(i);
        const int count = held.vertexCounts[face];
        const int uvCount = face < held.uvCounts.length() ? held.uvCounts[face] : 0;
        const int type = held.faceTypes[face];
        const bool shown = header && header->faceSet.test(face) && (borderFlag || type != 3);
        if (shown) {
            ++b.polygonCount;
            b.polygonCounts.append(count);
            for (int k = 0; k < count; ++k)
                b.polygonConnects.append(held.vertexIndices[vertexAt + static_cast<unsigned>(k)]);
            b.uvCounts.append(uvCount);
            for (int k = 0; k < uvCount; ++k)
                b.uvIds.append(held.uvIds[uvAt + static_cast<unsigned>(k)]);
            b.faceValues.append(type);
            if (shownFaceIds)
                shownFaceIds->append(held.faceIds[face]);
        }
        vertexAt += static_cast<unsigned>(count);
        uvAt += static_cast<unsigned>(uvCount);
    }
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

void DamageEmit::finishOutMesh(MObject mesh, MDataBlock& block)
{
    buildObjectGroups(mesh, block);
    buildComponents(mesh, block);
    smoothEdges(mesh, block);
}

MStatus DamageEmit::passThrough(MDataBlock& block)
{
    FloatMeshBuilder& b = *builder;
    b.polygonCount = 0;
    b.polygonConnects.clear();
    b.polygonCounts.clear();
    b.uvCounts.clear();
    b.uvIds.clear();
    b.faceValues.clear();
    shownFrame = -1;
    const BakeData* bake = nullptr;
    if (MPlug(thisMObject(), BakeInfo).isConnected())
        bake = dynamic_cast<const BakeData*>(block.inputValue(BakeInfo).asPluginData());
    if (!bake || !bake->hasSlabMesh)
        return MS::kFailure;
    faceFlags = bake->slabFaceVisible;

    MFnMesh live(block.inputValue(InMesh).asMesh());
    MPointArray points;
    live.getPoints(points, MSpace::kObject);
    b.vertexCount = static_cast<int>(points.length());
    b.points.setLength(points.length());
    for (unsigned i = 0; i < points.length(); ++i)
        b.points[i] = MFloatPoint(points[i]);
    const int polygons = live.numPolygons();
    MString uvSet;
    live.getCurrentUVSetName(uvSet);
    live.getUVs(b.uValues, b.vValues, &uvSet);
    MIntArray uvCounts, uvIds, vertices;
    live.getAssignedUVs(uvCounts, uvIds, &uvSet);

    // The BakeData lists may be shorter than the mesh: a face they do not describe is hidden.
    const MIntArray& types = bake->slabFaceTypes;
    unsigned uvAt = 0;
    for (int i = 0; i < polygons; ++i) {
        const unsigned face = static_cast<unsigned>(i);
        const int uvCount = face < uvCounts.length() ? uvCounts[face] : 0;
        const int type = face < types.length() ? types[face] : 0;
        const bool shown = face < faceFlags.length() && faceFlags[face] == 1 && (borderFlag || type != 3);
        if (shown) {
            ++b.polygonCount;
            b.faceValues.append(type);
            live.getPolygonVertices(i, vertices);
            b.polygonCounts.append(static_cast<int>(vertices.length()));
            for (unsigned k = 0; k < vertices.length(); ++k)
                b.polygonConnects.append(vertices[k]);
            b.uvCounts.append(uvCount);
            for (int k = 0; k < uvCount && uvAt + static_cast<unsigned>(k) < uvIds.length(); ++k)
                b.uvIds.append(uvIds[uvAt + static_cast<unsigned>(k)]);
        }
        uvAt += static_cast<unsigned>(uvCount);
    }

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

    // One reference point per vertex; a point the BakeData lacks stays where the live one is.
    b.referencePoints.setLength(static_cast<unsigned>(b.vertexCount));
    for (unsigned i = 0; i < static_cast<unsigned>(b.vertexCount); ++i)
        b.referencePoints[i] = i < bake->slabPoints.length() ? MFloatPoint(bake->slabPoints[i]) : b.points[i];
    b.dataHandle = block.outputValue(RefMesh);
    b.createReferenceMesh();
    return MS::kSuccess;
}

MStatus DamageEmit::buildObjectGroups(MObject mesh, MDataBlock& block)
{
    FaceTypePasses::addObjectGroups(mesh, builder->faceValues, builder->polygonCount,
                                    block.inputArrayValue(PolyGrpId), MPlug(thisMObject(), PolyGrpId));
    builder->dataHandle.set(mesh);
    return MS::kSuccess;
}

void DamageEmit::clearComponents(MDataBlock& block)
{
    MFnSingleIndexedComponent faceFn, edgeFn;
    faceComponent = faceFn.create(MFn::kMeshPolygonComponent);
    edgeComponent = edgeFn.create(MFn::kMeshEdgeComponent);
    MFnComponentListData listFn;
    faceComponentList = listFn.create();
    listFn.add(faceComponent);
    block.outputValue(OutFaceComponent).set(faceComponentList);
    edgeComponentList = listFn.create();
    listFn.add(edgeComponent);
    block.outputValue(OutEdgeComponent).set(edgeComponentList);
}

MStatus DamageEmit::buildComponents(MObject mesh, MDataBlock& block)
{
    clearComponents(block);
    if (!block.inputValue(OutputComponentsFlag).asBool())
        return MS::kSuccess;
    const MObject* const flags[8] = {&CompUpperFaceFlag,       &CompLowerFaceFlag,       &CompInnerSideFaceFlag,
                                     &CompOuterSideFaceFlag,   &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag,
                                     &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
    const FaceTypePasses::ComponentChoice choice = FaceTypePasses::ComponentChoice::fromFlags(block, flags);
    MFnSingleIndexedComponent faceFn(faceComponent), edgeFn(edgeComponent);
    FaceTypePasses::selectComponents(mesh, builder->faceValues, builder->polygonCount, choice, faceFn, edgeFn);
    return MS::kSuccess;
}

MStatus DamageEmit::smoothEdges(MObject mesh, MDataBlock& block)
{
    if (!block.inputValue(SmoothEdgeFlag).asBool())
        return MS::kSuccess;
    // This node softens the edges past the angle (and the borders), where DamageObject hardens them.
    FaceTypePasses::setSharpEdges(mesh, block.inputValue(SmoothAngle).asDouble() * 0.017453292519943295, true);
    builder->dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DamageEmit::buildSubMeshes(MDataBlock& block)
{
    const FloatMeshBuilder& M = *builder;
    FloatMeshBuilder& sub = *subMeshBuilder;
    MArrayDataHandle outArray = block.outputArrayValue(OutSubMesh);
    MArrayDataHandle refArray = block.outputArrayValue(RefSubMesh);
    MArrayDataBuilder outBuilder = outArray.builder();
    MArrayDataBuilder refBuilder = refArray.builder();
    const unsigned E = outArray.elementCount();
    if (E == 0)
        return MS::kSuccess;
    const unsigned vertices = static_cast<unsigned>(M.vertexCount);
    for (unsigned n = 0; n < E; ++n) {
        outArray.jumpToArrayElement(n);
        const unsigned x = outArray.elementIndex();
        sub.dataHandle = outBuilder.addElement(x);
        vertexRemap = MIntArray(vertices, -1);
        sub.clear();
        // Every sub-mesh carries the output mesh's whole UV list, its faces their own UV ids.
        sub.uValues = M.uValues;
        sub.vValues = M.vValues;
        unsigned vertexAt = 0, uvAt = 0;
        for (int i = 0; i < M.polygonCount; ++i) {
            const unsigned face = static_cast<unsigned>(i);
            const int count = M.polygonCounts[face];
            const int uvCount = face < M.uvCounts.length() ? M.uvCounts[face] : 0;
            const int type = M.faceValues[face];
            const bool taken = n + 1 < E ? type == static_cast<int>(n) : type >= static_cast<int>(n);
            if (taken) {
                ++sub.polygonCount;
                sub.polygonCounts.append(count);
                for (int k = 0; k < count; ++k) {
                    const int v = M.polygonConnects[vertexAt + static_cast<unsigned>(k)];
                    if (vertexRemap[static_cast<unsigned>(v)] == -1) {
                        vertexRemap[static_cast<unsigned>(v)] = sub.vertexCount++;
                        sub.points.append(M.points[static_cast<unsigned>(v)]);
                        sub.referencePoints.append(M.referencePoints[static_cast<unsigned>(v)]);
                    }
                    sub.polygonConnects.append(vertexRemap[static_cast<unsigned>(v)]);
                }
                sub.uvCounts.append(uvCount);
                for (int k = 0; k < uvCount; ++k)
                    sub.uvIds.append(M.uvIds[uvAt + static_cast<unsigned>(k)]);
            }
            vertexAt += static_cast<unsigned>(count);
            uvAt += static_cast<unsigned>(uvCount);
        }
        MObject mesh = sub.createMesh();
        sub.assignUVs(mesh);
        sub.dataHandle = refBuilder.addElement(x);
        sub.createReferenceMesh();
    }
    outArray.set(outBuilder);
    refArray.set(refBuilder);
    return MS::kSuccess;
}
