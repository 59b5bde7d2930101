#include "sweep/SweepMesh.h"

#include "sweep/SameBits.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MString.h>

#include <cmath>

SweepMesh::SweepMesh(const MDataHandle& handle) : MeshBuilder(handle, 1)
{
    faceIds.setSizeIncrement(50);
    faceFlags.setSizeIncrement(50);
    faceTypes.setSizeIncrement(50);
    records.push_back(std::make_unique<SweepSegment>());
}

void SweepMesh::setSegmentCount(int n)
{
    // New records: nothing assembled from the old ones is kept.
    compactedLayout.clear();
    assembledLayout.clear();
    ++compactions;
    compactedNow = false;
    records.clear();
    facesChanged();
    ++restStamp;
    segmentCount = n > 0 ? n : 0;
    for (int i = 0; i <= segmentCount; ++i)
        records.push_back(std::make_unique<SweepSegment>());
}

namespace {

// The whole sweep's points at the segment's vertex list; an index outside the list reads as
// the origin rather than past the end.
void pointsByList(const MPointArray& whole, const MIntArray& list, MPointArray& out)
{
    for (unsigned k = 0; k < list.length(); ++k) {
        const int g = list[k];
        out.append(g >= 0 && static_cast<unsigned>(g) < whole.length() ? whole[static_cast<unsigned>(g)] : MPoint());
    }
}

// Whether every point stays finite in the single precision a mesh keeps, as building one demands.
bool finiteAsFloats(const MPointArray& points)
{
    // A double stays finite as a float below 2^128 - 2^103, where rounding to nearest would
    // reach infinity; a NaN fails the comparison. No branch in the loop: it is checked whole.
    const double limit = 0x1.ffffffp+127;
    const unsigned n = points.length();
    // First the sum of each point's magnitudes, which is no smaller than any of them (and NaN
    // with any of them): below the limit, all three are.
    bool small = true;
    for (unsigned i = 0; i < n; ++i) {
        const MPoint& p = points[i];
        small &= std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) < limit;
    }
    if (small)
        return true;
    // Some sum reached the limit: whether a coordinate itself did.
    bool finite = true;
    for (unsigned i = 0; i < n; ++i) {
        const MPoint& p = points[i];
        finite &= (std::fabs(p.x) < limit) & (std::fabs(p.y) < limit) & (std::fabs(p.z) < limit);
    }
    return finite;
}

// The texture coordinates the kept mesh was built with, as plain floats so that the comparison
// every frame can read them several at a time.
void keepAs(const MFloatArray& values, std::vector<float>& kept)
{
    kept.resize(values.length());
    for (unsigned i = 0; i < values.length(); ++i)
        kept[i] = values[i];
}

bool sameAs(const MFloatArray& values, const std::vector<float>& kept)
{
    return values.length() == kept.size() && sameElementBits<float>(values, values.length(), kept.data());
}

void setFlags(MIntArray& flags, int first, int count)
{
    for (int f = first; f < first + count; ++f)
        if (f >= 0 && static_cast<unsigned>(f) < flags.length())
            flags[static_cast<unsigned>(f)] = 1;
}

} // namespace

void SweepMesh::storeRestPoints()
{
    SweepSegment& whole = record(0);
    for (int i = 1; i <= segmentCount; ++i) {
        SweepSegment& segment = record(i);
        segment.restPoints.clear();
        pointsByList(whole.points, segment.vertexList, segment.restPoints);
    }
    whole.restPoints = whole.points;
    ++restStamp;
}

void SweepMesh::gatherCurrentPoints()
{
    for (int i = 1; i <= segmentCount; ++i)
        gatherCurrentPoints(i);
}

void SweepMesh::gatherCurrentPoints(int i)
{
    SweepSegment& segment = record(i);
    segment.currentPoints.clear();
    pointsByList(record(0).points, segment.vertexList, segment.currentPoints);
    segment.points = segment.currentPoints;
}

template <class Visit>
bool SweepMesh::visitLayout(Visit visit) const
{
    const SweepSegment& whole = record(0);
    if (!visit(segmentCount) || !visit(whole.points.length()))
        return false;
    for (int i = 1; i <= segmentCount; ++i) {
        const SweepSegment& s = record(i);
        for (long long value : {static_cast<long long>(s.broken ? 1 : 0), static_cast<long long>(s.vertexList.length()),
                                static_cast<long long>(s.polygonCounts.length()),
                                static_cast<long long>(s.polygonConnects.length()),
                                static_cast<long long>(s.uvCounts.length()), static_cast<long long>(s.uvIds.length()),
                                static_cast<long long>(s.faceIds.length()), static_cast<long long>(s.faceTypes.length()),
                                static_cast<long long>(s.faceFlags.length())})
            if (!visit(value))
                return false;
    }
    return true;
}

std::vector<long long> SweepMesh::layoutNow() const
{
    std::vector<long long> layout;
    visitLayout([&](long long value) {
        layout.push_back(value);
        return true;
    });
    return layout;
}

bool SweepMesh::layoutIs(const std::vector<long long>& layout) const
{
    size_t at = 0;
    return visitLayout([&](long long value) { return at < layout.size() && layout[at++] == value; }) &&
           at == layout.size();
}

void SweepMesh::compactVertices()
{
    const SweepSegment& whole = record(0);
    if (compactedLayout.empty() || !layoutIs(compactedLayout)) {
        vertexMap = MIntArray(whole.points.length(), -1);
        usedPoints.clear();
        for (int i = 1; i <= segmentCount; ++i) {
            const SweepSegment& segment = record(i);
            if (segment.broken)
                continue;
            for (unsigned k = 0; k < segment.vertexList.length(); ++k) {
                const int g = segment.vertexList[k];
                if (g < 0 || static_cast<unsigned>(g) >= vertexMap.length() || vertexMap[static_cast<unsigned>(g)] != -1)
                    continue;
                vertexMap[static_cast<unsigned>(g)] = static_cast<int>(usedPoints.length());
                usedPoints.append(g);
            }
        }
        compactedLayout = layoutNow();
        ++compactions;
        ++restStamp;
    }
    compactedNow = true;
}

void SweepMesh::markBorderFaces()
{
    for (int i = 1; i <= segmentCount; ++i) {
        SweepSegment& segment = record(i);
        if (i > 1 && (record(i - 1).broken || segment.broken))
            setFlags(segment.faceFlags, segment.bottomCapFirstFace, segment.bottomCapFaceCount);
        if (i < segmentCount && (record(i + 1).broken || segment.broken))
            setFlags(segment.faceFlags, segment.topCapFirstFace, segment.topCapFaceCount);
    }
}

void SweepMesh::assemble()
{
    const SweepSegment& whole = record(0);
    uValues = whole.u;
    vValues = whole.v;
    const unsigned used = usedPoints.length();
    points.setLength(used);
    for (unsigned k = 0; k < used; ++k)
        points[k] = whole.points[static_cast<unsigned>(usedPoints[k])];
    // The reference points are the rest points of the points used: made again only when the rest
    // points or the points used change (or someone else wrote the list).
    if (referenceStamp != restStamp || referencePoints.length() != used ||
        referenceRestLength != whole.restPoints.length()) {
        referenceRestLength = whole.restPoints.length();
        referencePoints.setLength(used);
        bool allRest = true;
        for (unsigned k = 0; k < used; ++k) {
            const unsigned at = static_cast<unsigned>(usedPoints[k]);
            const bool rest = at < whole.restPoints.length();
            referencePoints[k] = rest ? whole.restPoints[at] : whole.points[at];
            allRest = allRest && rest;
        }
        referenceStamp = allRest ? restStamp : 0;
    }
    vertexCount = static_cast<int>(points.length());
    if (!assembledFacesHold())
        assembleFaces();
    compactedNow = false;
}

bool SweepMesh::assembledFacesHold() const
{
    // The vertex map the polygons were numbered by must be the one compactVertices holds now.
    // The same compaction means the same layout; compactVertices has just held it against the
    // segments, or else it is walked again here.
    if (assembledLayout.empty() || assembledCompaction != compactions || (!compactedNow && !layoutIs(assembledLayout)))
        return false;
    unsigned total = 0;
    for (int i = 1; i <= segmentCount; ++i)
        if (!record(i).broken)
            total += record(i).faceFlags.length();
    if (faceFlags.length() != total || faceIds.length() != total || faceTypes.length() != total ||
        polygonCounts.length() != total || polygonCount != static_cast<int>(total))
        return false;
    unsigned at = 0;
    for (int i = 1; i <= segmentCount; ++i) {
        const SweepSegment& segment = record(i);
        if (segment.broken)
            continue;
        for (unsigned f = 0; f < segment.faceFlags.length(); ++f, ++at)
            if (faceFlags[at] != segment.faceFlags[f])
                return false;
    }
    return true;
}

void SweepMesh::assembleFaces()
{
    polygonCount = 0;
    polygonCounts.clear();
    polygonConnects.clear();
    uvCounts.clear();
    uvIds.clear();
    faceIds.clear();
    faceFlags.clear();
    faceTypes.clear();
    facesChanged();
    for (int i = 1; i <= segmentCount; ++i) {
        const SweepSegment& segment = record(i);
        if (segment.broken)
            continue;
        unsigned k = 0;
        for (unsigned f = 0; f < segment.polygonCounts.length(); ++f) {
            ++polygonCount;
            polygonCounts.append(segment.polygonCounts[f]);
            for (int c = 0; c < segment.polygonCounts[f]; ++c, ++k) {
                const int local = segment.polygonConnects[k];
                const int g = segment.vertexList[static_cast<unsigned>(local)];
                polygonConnects.append(vertexMap[static_cast<unsigned>(g)]);
            }
        }
        for (unsigned f = 0; f < segment.uvCounts.length(); ++f)
            uvCounts.append(segment.uvCounts[f]);
        for (unsigned k2 = 0; k2 < segment.uvIds.length(); ++k2)
            uvIds.append(segment.uvIds[k2]);
        for (unsigned f = 0; f < segment.faceIds.length(); ++f) {
            faceIds.append(segment.faceIds[f]);
            faceTypes.append(segment.faceTypes[f]);
            faceFlags.append(segment.faceFlags[f]);
        }
    }
    assembledLayout = compactedLayout;
    assembledCompaction = compactions;
}

MObject SweepMesh::createWithUVs()
{
    MString uvSet;
    if (!fitsLastMesh()) {
        lastMesh = MObject();
        MObject mesh = create();
        if (status != MS::kSuccess)
            return mesh;
        meshFn.getCurrentUVSetName(uvSet);
        const MStatus valuesSet = meshFn.setUVs(uValues, vValues, &uvSet);
        const MStatus assigned = meshFn.assignUVs(uvCounts, uvIds, &uvSet);
        if (valuesSet && assigned)
            keepMesh(mesh);
        return mesh;
    }
    outputData = MFnMeshData().create();
    meshFn.copy(lastMesh, outputData);
    meshFn.setPoints(points);
    // The copy carries the UV values the kept mesh was built with: they are set again only
    // where they differ from those.
    if (!sameAs(uValues, lastU) || !sameAs(vValues, lastV)) {
        meshFn.getCurrentUVSetName(uvSet);
        meshFn.setUVs(uValues, vValues, &uvSet);
    }
    status = MS::kSuccess;
    dataHandle.set(outputData);
    return outputData;
}

bool SweepMesh::fitsLastMesh() const
{
    // Building from these arrays would pass the same checks and give the same polygons, edges and
    // UV assignment: only the points and the UV values can differ. The lists hold what they held
    // while nobody wrote them; their lengths, which cost nothing to check, are checked too.
    return !lastMesh.isNull() && facesStamp == lastFacesStamp && vertexCount == lastVertexCount &&
           points.length() == static_cast<unsigned>(vertexCount) && polygonCount == lastPolygonCount &&
           polygonCounts.length() == lastPolygonCountsLength &&
           polygonConnects.length() == lastPolygonConnectsLength && uvCounts.length() == lastUVCountsLength &&
           uvIds.length() == lastUVIdsLength && uValues.length() == lastUVCount && vValues.length() == lastUVCount &&
           finiteAsFloats(points);
}

void SweepMesh::keepMesh(const MObject& mesh)
{
    lastMesh = MFnMeshData().create();
    MFnMesh().copy(mesh, lastMesh);
    lastFacesStamp = facesStamp;
    lastVertexCount = vertexCount;
    lastPolygonCount = polygonCount;
    lastPolygonCountsLength = polygonCounts.length();
    lastPolygonConnectsLength = polygonConnects.length();
    lastUVCountsLength = uvCounts.length();
    lastUVIdsLength = uvIds.length();
    lastUVCount = uValues.length();
    keepAs(uValues, lastU);
    keepAs(vValues, lastV);
}
