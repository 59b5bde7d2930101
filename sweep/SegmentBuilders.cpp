// The segment builders: record 0's crack lines, end centres and texture coordinates, and every
// segment's vertex list and faces, in the plain mode (rings keep the profile's points, faces next
// to a crack line carry the crack points) and in the quad mode (every ring subdivided like the
// crack lines).
#include "sweep/SameBits.h"
#include "sweep/SweepMesh.h"
#include "sweep/ZqSweep.h"

#include <vector>

namespace {

struct Slot {
    bool crack = false; // a crack line; otherwise a ring
    int start = 0;      // position in the segment's vertex list
    int uvStart = 0;    // first texture coordinate in record 0's UV list
};

MPoint meanOf(const MPointArray& points, unsigned first, unsigned count)
{
    MVector sum;
    for (unsigned i = first; i < first + count && i < points.length(); ++i)
        sum += MVector(points[i]);
    return count > 0 ? MPoint(sum / count) : MPoint();
}

void appendUVBlock(SweepSegment& whole, const MFloatVectorArray& uvs)
{
    double su = 0.0, sv = 0.0;
    for (unsigned i = 0; i < uvs.length(); ++i) {
        whole.u.append(uvs[i].x);
        whole.v.append(uvs[i].y);
        su += uvs[i].x;
        sv += uvs[i].y;
    }
    const double count = uvs.length() > 0 ? uvs.length() : 1.0;
    whole.u.append(static_cast<float>(su / count));
    whole.v.append(static_cast<float>(sv / count));
}

// Appends one face to a segment and gives it the next number of the builder's run.
class FaceWriter {
public:
    explicit FaceWriter(int& counter) : counter(counter) {}
    void add(SweepSegment& segment, const std::vector<int>& corners, const std::vector<int>& uvs, int flag, int type)
    {
        segment.faceIds.append(counter++);
        segment.faceFlags.append(flag);
        segment.faceTypes.append(type);
        ++segment.faceCount;
        segment.polygonCounts.append(static_cast<int>(corners.size()));
        segment.uvCounts.append(static_cast<int>(uvs.size()));
        for (int c : corners)
            segment.polygonConnects.append(c);
        for (int t : uvs)
            segment.uvIds.append(t);
    }

private:
    int& counter;
};

int countAt(const MIntArray& counts, int e)
{
    return e >= 0 && static_cast<unsigned>(e) < counts.length() && counts[static_cast<unsigned>(e)] > 0
               ? counts[static_cast<unsigned>(e)]
               : 0;
}

} // namespace

MFloatVector ZqSweep::ringUV(int ring, int j) const
{
    const float u = RotEndFlag ? shiftedRingU(ring, j)
                               : (static_cast<unsigned>(ring) < ringU.length() ? ringU[static_cast<unsigned>(ring)] : 0.0f);
    const float v = static_cast<unsigned>(j) < profileV.length() ? profileV[static_cast<unsigned>(j)] : 0.0f;
    return MFloatVector(u, v, 0.0f);
}

void ZqSweep::fillRingUVs(int rings, int perRing)
{
    RingUVs& kept = keptRingUVs;
    const bool held = kept.made && kept.rings == rings && kept.perRing == perRing && kept.rotEnd == RotEndFlag &&
                      samebits::same(kept.ringU, ringU) && samebits::same(kept.profileV, profileV) &&
                      samebits::same(kept.endRingU, endRingU);
    if (!held) {
        kept.u.clear();
        kept.v.clear();
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j <= perRing; ++j) {
                const MFloatVector uv = ringUV(i, j);
                kept.u.append(uv.x);
                kept.v.append(uv.y);
            }
        kept.made = true;
        kept.rings = rings;
        kept.perRing = perRing;
        kept.rotEnd = RotEndFlag;
        kept.ringU = ringU;
        kept.profileV = profileV;
        kept.endRingU = endRingU;
        ++kept.fills;
    }
    SweepSegment& whole = sweepMesh->record(0);
    whole.u = kept.u;
    whole.v = kept.v;
    ringUVFill = kept.fills;
}

void ZqSweep::padRings(int perRing)
{
    // The builders index every ring; rings the sweep could not place sit at the origin.
    MPointArray& points = sweepMesh->record(0).points;
    const unsigned wanted = static_cast<unsigned>(sampleCount > 0 ? sampleCount : 0) *
                            static_cast<unsigned>(perRing > 0 ? perRing : 0);
    if (points.length() > wanted)
        points.setLength(wanted);
    while (points.length() < wanted)
        points.append(MPoint());
}

const ZqRail::SeededDraws& ZqSweep::crackLineAfter(int r, int perRing, int seed, const MIntArray& counts,
                                                   unsigned long long uvFill)
{
    // Rings r and r + 1 as record 0 holds them, perRing points each, with their coordinates as
    // the ring UVs were laid out (perRing + 1 each).
    const SweepSegment& whole = sweepMesh->record(0);
    const unsigned n = static_cast<unsigned>(perRing);
    const unsigned ring = static_cast<unsigned>(r);
    return crackLine(profileClosed, counts, CrackDepth, seed, RingSlice{&whole.points, ring * n, n},
                     RingSlice{&whole.points, (ring + 1) * n, n},
                     UVSlice{nullptr, &whole.u, &whole.v, ring * (n + 1), n + 1},
                     UVSlice{nullptr, &whole.u, &whole.v, (ring + 1) * (n + 1), n + 1}, uvFill);
}

void ZqSweep::appendCrackLine(const SeededDraws& line)
{
    SweepSegment& whole = sweepMesh->record(0);
    for (unsigned i = 0; i < line.points.length(); ++i)
        whole.points.append(line.points[i]);
    for (unsigned i = 0; i < line.uvs.length(); ++i) {
        whole.u.append(line.uvs[i].x);
        whole.v.append(line.uvs[i].y);
    }
}

void ZqSweep::buildSegmentPoints()
{
    if (!sweepMesh)
        return;
    const int n = profilePointCount;
    const int s = sampleCount;
    padRings(n);
    SweepSegment& whole = sweepMesh->record(0);
    crackPointStart = MIntArray(static_cast<unsigned>(s + 2), 0);
    crackUVStart = MIntArray(static_cast<unsigned>(s), 0);
    fillRingUVs(s, n);

    for (int k = 1; k < segmentCount; ++k) {
        const MIntArray& rings = sweepMesh->record(k).rings;
        const int r = rings[rings.length() - 1];
        crackPointStart[static_cast<unsigned>(r)] = static_cast<int>(whole.points.length());
        crackUVStart[static_cast<unsigned>(r)] = static_cast<int>(whole.u.length());
        const SeededDraws& line = crackLineAfter(r, n, Seed + k, crackCounts, ringUVFill);
        appendCrackLine(line);
        whole.points.append(line.mean);
    }
    appendCentresAndCapUVs(n);
}

void ZqSweep::buildQuadSegmentPoints()
{
    if (!sweepMesh)
        return;
    const int n = profilePointCount;
    const int s = sampleCount;
    padRings(n);
    SweepSegment& whole = sweepMesh->record(0);
    crackPointStart = MIntArray(static_cast<unsigned>(s + 2), 0);
    crackUVStart = MIntArray(static_cast<unsigned>(s), 0);
    const MPointArray rings = whole.points;
    whole.points.clear();
    whole.u.clear();
    whole.v.clear();

    MPointArray ring, subdivided;
    MFloatVectorArray uvs, subdividedUVs;
    int P = 0;
    for (int i = 0; i < s; ++i) {
        ring.clear();
        uvs.clear();
        for (int j = 0; j < n; ++j)
            ring.append(rings[static_cast<unsigned>(i * n + j)]);
        for (int j = 0; j <= n; ++j)
            uvs.append(ringUV(i, j));
        subdivideProfile(profileClosed, crackCounts, ring, uvs, subdivided, subdividedUVs);
        P = static_cast<int>(subdivided.length());
        for (unsigned k = 0; k < subdivided.length(); ++k)
            whole.points.append(subdivided[k]);
        for (unsigned k = 0; k < subdividedUVs.length(); ++k) {
            whole.u.append(subdividedUVs[k].x);
            whole.v.append(subdividedUVs[k].y);
        }
    }

    // The rings are subdivided already: the crack lines add no points of their own.
    const MIntArray noCracks(static_cast<unsigned>(P), 0);
    for (int k = 1; k < segmentCount; ++k) {
        const MIntArray& segmentRings = sweepMesh->record(k).rings;
        const int r = segmentRings[segmentRings.length() - 1];
        crackPointStart[static_cast<unsigned>(r)] = static_cast<int>(whole.points.length());
        crackUVStart[static_cast<unsigned>(r)] = static_cast<int>(whole.u.length());
        appendCrackLine(crackLineAfter(r, P, Seed + k, noCracks));
    }
    appendCentresAndCapUVs(P);
}

void ZqSweep::appendCentresAndCapUVs(int perRing)
{
    SweepSegment& whole = sweepMesh->record(0);
    const unsigned count = static_cast<unsigned>(perRing > 0 ? perRing : 0);
    bottomCentreIndex = static_cast<int>(whole.points.length());
    whole.points.append(meanOf(whole.points, 0, count));
    topCentreIndex = static_cast<int>(whole.points.length());
    const unsigned last = sampleCount > 0 ? static_cast<unsigned>(sampleCount - 1) : 0u;
    whole.points.append(meanOf(whole.points, last * count, count));

    topCapUVStart = static_cast<int>(whole.u.length());
    appendUVBlock(whole, capUVs);
    topCrackCapUVStart = static_cast<int>(whole.u.length());
    appendUVBlock(whole, crackCapUVs);
    bottomCapUVStart = static_cast<int>(whole.u.length());
    appendUVBlock(whole, capUVs);
    bottomCrackCapUVStart = static_cast<int>(whole.u.length());
    appendUVBlock(whole, crackCapUVs);
}

void ZqSweep::buildSegmentFaces()
{
    buildFaces(false);
}

void ZqSweep::buildQuadSegmentFaces()
{
    buildFaces(true);
}

void ZqSweep::buildFaces(bool quad)
{
    if (!sweepMesh)
        return;
    const int n = profilePointCount;
    const int s = sampleCount;
    const int A = n + crackTotal;
    const int P = quad ? A : n;
    const bool closed = profileClosed;
    int counter = 0;
    FaceWriter writer(counter);

    for (int index = 1; index <= segmentCount; ++index) {
        SweepSegment& segment = sweepMesh->record(index);
        if (segment.rings.length() == 0)
            continue;
        const int f = segment.rings[0];
        const int l = segment.rings[segment.rings.length() - 1];
        MIntArray& list = segment.vertexList;
        std::vector<Slot> slots;
        const auto addSlot = [&](bool crack, int first, int uvStart, int count) {
            slots.push_back(Slot{crack, static_cast<int>(list.length()), uvStart});
            for (int i = 0; i < count; ++i)
                list.append(first + i);
        };
        if (f > 0)
            addSlot(true, crackPointStart[static_cast<unsigned>(f - 1)], crackUVStart[static_cast<unsigned>(f - 1)], A);
        for (int r = f; r <= l; ++r)
            addSlot(false, P * r, (P + 1) * r, P);
        if (l < s - 1)
            addSlot(true, crackPointStart[static_cast<unsigned>(l)], crackUVStart[static_cast<unsigned>(l)], A);
        int topCentre = 0;
        if (closed) {
            segment.bottomCentreSlot = static_cast<int>(list.length());
            list.append(f == 0 ? bottomCentreIndex : crackPointStart[static_cast<unsigned>(f - 1)] + A);
            topCentre = static_cast<int>(list.length());
            list.append(slots.back().crack ? crackPointStart[static_cast<unsigned>(l)] + A : topCentreIndex);
        }
        segment.vertexCount = static_cast<int>(list.length());

        // Side faces between neighbouring slots.
        for (size_t q = 0; q + 1 < slots.size(); ++q) {
            const int H = slots[q].start, K = slots[q].uvStart;
            const int J = slots[q + 1].start, M = slots[q + 1].uvStart;
            if (quad || (!slots[q].crack && !slots[q + 1].crack)) {
                for (int i = 0; i + 1 < P; ++i)
                    writer.add(segment, {H + i, H + i + 1, J + i + 1, J + i}, {K + i, K + i + 1, M + i + 1, M + i}, 1,
                               0);
                if (closed && P > 0)
                    writer.add(segment, {H + P - 1, H, J, J + P - 1}, {K + P - 1, K + P, M + P, M + P - 1}, 1, 0);
                continue;
            }
            const bool crackBelow = slots[q].crack;
            int o = 0;
            for (int e = 0; e < (closed ? n : n - 1); ++e) {
                const int c = countAt(crackCounts, e);
                const bool closing = e == n - 1;
                std::vector<int> corners, uvs;
                if (crackBelow) {
                    for (int i = 0; i <= c + (closing ? 0 : 1); ++i)
                        corners.push_back(H + o + i);
                    for (int i = 0; i <= c + 1; ++i)
                        uvs.push_back(K + o + i);
                    if (closing) {
                        corners.insert(corners.end(), {H, J, J + n - 1});
                        uvs.insert(uvs.end(), {M + n, M + n - 1});
                    } else {
                        corners.insert(corners.end(), {J + e + 1, J + e});
                        uvs.insert(uvs.end(), {M + e + 1, M + e});
                    }
                } else {
                    if (closing) {
                        corners.insert(corners.end(), {H + n - 1, H, J});
                        uvs.insert(uvs.end(), {K + n - 1, K + n});
                    } else {
                        corners.insert(corners.end(), {H + e, H + e + 1});
                        uvs.insert(uvs.end(), {K + e, K + e + 1});
                    }
                    for (int i = c + (closing ? 0 : 1); i >= 0; --i)
                        corners.push_back(J + o + i);
                    for (int i = c + 1; i >= 0; --i)
                        uvs.push_back(M + o + i);
                }
                writer.add(segment, corners, uvs, 1, 0);
                o += c + 1;
            }
        }

        // Caps.
        for (int end = 0; end < 2; ++end) {
            const bool bottom = end == 0;
            const Slot& slot = bottom ? slots.front() : slots.back();
            const bool endCap = !slot.crack;
            if (!(endCap ? (bottom ? CapBottomFlag : CapTopFlag) : CapInteriorFlag))
                continue;
            const int d = (!quad && endCap) ? n : A;
            const bool profileCap = !quad && endCap;
            int B = 0;
            if (bottom)
                B = profileCap ? bottomCapUVStart : bottomCrackCapUVStart;
            else
                B = profileCap ? topCapUVStart : topCrackCapUVStart;
            const int flag = endCap ? 1 : 0;
            const int type = endCap ? 3 : 2;
            const int first = segment.faceCount;
            const int H = slot.start;
            if (CapOption == 2) {
                const MIntArray& tris = profileCap ? capTriangles : crackCapTriangles;
                const int count = profileCap ? capTriangleCount : crackCapTriangleCount;
                for (int t = 0; t < count && static_cast<unsigned>(3 * t + 2) < tris.length(); ++t) {
                    const int a = tris[static_cast<unsigned>(3 * t)];
                    const int b = tris[static_cast<unsigned>(3 * t + 1)];
                    const int c = tris[static_cast<unsigned>(3 * t + 2)];
                    if (bottom)
                        writer.add(segment, {H + c, H + b, H + a}, {B + c, B + b, B + a}, flag, type);
                    else
                        writer.add(segment, {H + a, H + b, H + c}, {B + a, B + b, B + c}, flag, type);
                }
            } else if (CapOption != 0 && closed) {
                // A fan around the end's centre vertex; an open profile has none and gets one face.
                const int Z = bottom ? segment.bottomCentreSlot : topCentre;
                for (int i = 0; i < d; ++i) {
                    const int next = (i + 1) % d;
                    if (bottom)
                        writer.add(segment, {H + next, H + i, Z}, {B + next, B + i, B + d}, flag, type);
                    else
                        writer.add(segment, {H + i, H + next, Z}, {B + i, B + next, B + d}, flag, type);
                }
            } else if (d >= 3) {
                std::vector<int> corners, uvs;
                for (int i = 0; i < d; ++i) {
                    const int k = bottom ? d - 1 - i : i;
                    corners.push_back(H + k);
                    uvs.push_back(B + k);
                }
                writer.add(segment, corners, uvs, flag, type);
            }
            const int made = segment.faceCount - first;
            if (bottom) {
                segment.bottomCapFirstFace = made > 0 ? first : 0;
                segment.bottomCapFaceCount = made;
            } else {
                segment.topCapFirstFace = made > 0 ? first : 0;
                segment.topCapFaceCount = made;
            }
        }
    }
}
