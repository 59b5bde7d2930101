#include "sweep/ZqSweep.h"

#include "sweep/SameBits.h"
#include "sweep/SweepMath.h"
#include "sweep/SweepMesh.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

const double kDegreesToRadians = 0.01745329252;

using sweepmath::eulerMatrix;

// A one-face mesh over the points, in `mesh`, and its triangles as point indices.
void triangulateOutline(const MPointArray& points, MObject& mesh, int& triangleCount, MIntArray& triangles)
{
    triangleCount = 0;
    triangles.clear();
    MFnMeshData dataFn;
    mesh = dataFn.create();
    // Fewer than three points close no area: the cap has no triangle.
    if (points.length() < 3)
        return;
    const int count = static_cast<int>(points.length());
    MIntArray counts(1, count);
    MIntArray connects;
    for (int i = 0; i < count; ++i)
        connects.append(i);
    MStatus status;
    MFnMesh meshFn;
    meshFn.create(count, 1, points, counts, connects, mesh, &status);
    if (!status)
        return;
    for (MItMeshPolygon it(mesh); !it.isDone(); it.next()) {
        int t = 0;
        it.numTriangles(t);
        MIntArray ids;
        if (t == 1) {
            it.getVertices(ids);
        } else {
            MPointArray corners;
            it.getTriangles(corners, ids, MSpace::kObject);
        }
        for (int k = 0; k + 2 < static_cast<int>(ids.length()) && k / 3 < t; k += 3) {
            ++triangleCount;
            triangles.append(ids[static_cast<unsigned>(k)]);
            triangles.append(ids[static_cast<unsigned>(k + 1)]);
            triangles.append(ids[static_cast<unsigned>(k + 2)]);
        }
    }
}

// (x, y) of each point scaled into the points' bounding box. A flat extent (a straight profile)
// maps to 0 rather than dividing by zero.
void boundingBoxUVs(const MPointArray& points, MFloatVectorArray& uvs)
{
    double minX = 1000000.0, minY = 1000000.0, maxX = -1000000.0, maxY = -1000000.0;
    for (unsigned i = 0; i < points.length(); ++i) {
        if (points[i].x < minX) minX = points[i].x;
        if (points[i].y < minY) minY = points[i].y;
        if (points[i].x > maxX) maxX = points[i].x;
        if (points[i].y > maxY) maxY = points[i].y;
    }
    const double width = maxX - minX;
    const double height = maxY - minY;
    uvs.clear();
    for (unsigned i = 0; i < points.length(); ++i) {
        const double u = width > 0.0 ? (points[i].x - minX) / width : 0.0;
        const double v = height > 0.0 ? (points[i].y - minY) / height : 0.0;
        uvs.append(MFloatVector(static_cast<float>(u), static_cast<float>(v), 0.0f));
    }
}

// The edges that a profile of n points has, and the points and UVs they run between.
unsigned edgeCount(bool closed, unsigned n)
{
    if (n == 0)
        return 0;
    return closed ? n : n - 1;
}

int countAt(const MIntArray& counts, unsigned e)
{
    return e < counts.length() && counts[e] > 0 ? counts[e] : 0;
}

MFloatVector uvAt(const MFloatVectorArray& uvs, unsigned i)
{
    return i < uvs.length() ? uvs[i] : MFloatVector(0.0f, 0.0f, 0.0f);
}

// The ring frame for a tangent that does not run along the unit normal `up`: R2 turns the
// tangent's flattened part about Y onto Z, so the frame R2⁻¹ R1⁻¹ takes Y onto the normal and Z
// onto the tangent's part across the normal: those two, and X their cross product, are its rows,
// with no rotation built or inverted.
MMatrix alignedFrame(const MVector& up, const MVector& tangent)
{
    const MVector part = tangent - (tangent * up) * up;
    const double length = part.length();
    const MVector along = length > 0.0 ? part * (1.0 / length) : part;
    const MVector across = up ^ along;
    MMatrix frame;
    double(*f)[4] = frame.matrix;
    f[0][0] = across.x, f[0][1] = across.y, f[0][2] = across.z;
    f[1][0] = up.x, f[1][1] = up.y, f[1][2] = up.z;
    f[2][0] = along.x, f[2][1] = along.y, f[2][2] = along.z;
    return frame;
}

// The ring frame for the surface normal and path direction there: Y along the normal, Z along the
// path.
MMatrix ringFrameOf(const MVector& normal, const MVector& tangent)
{
    const double n = normal.length();
    // Whether the tangent, turned by the shortest arc R1 from the normal onto Y, leaves the
    // XZ plane somewhere off the Z axis. Away from a normal that points down, R1 is written
    // out (Rodrigues' form for the arc's axis normal x Y) rather than built as a quaternion:
    // only the tangent's turned X and Z are needed.
    if (n > 0.0 && normal.y > -0.9 * n) {
        const double inverse = 1.0 / n;
        const MVector up = normal * inverse;
        // The turned X and Z times 1 + up.y (above 0.1 here), which the test below does not
        // see: no division on the way to it.
        const double w = 1.0 + up.y;
        const double across = up.z * tangent.x - up.x * tangent.z;
        const double fx = w * (up.y * tangent.x - up.x * tangent.y) + up.z * across;
        const double fz = w * (up.y * tangent.z - up.z * tangent.y) - up.x * across;
        // |fx| > 0.001 |(fx, fz)|, squared.
        if (fx * fx > 1e-6 * (fx * fx + fz * fz))
            return alignedFrame(up, tangent);
    }
    const MMatrix R1 = MQuaternion(normal, MVector::yAxis).asMatrix();
    MVector flat = tangent * R1;
    flat.y = 0.0;
    if (n > 0.0 && !flat.isParallel(MVector::zAxis, 0.001))
        return alignedFrame(normal / n, tangent);
    MQuaternion q2(flat, MVector::zAxis);
    // Head-on along -Z the shortest turn has no preferred axis: turn about the local -Y.
    if (flat.isParallel(MVector::zAxis, 0.001)) {
        MVector axis;
        double angle = 0.0;
        q2.getAxisAngle(axis, angle);
        q2.setAxisAngle(MVector(0.0, -1.0, 0.0), angle);
    }
    return q2.asMatrix().inverse() * R1.inverse();
}

// Up to kFrameLanes ring frames side by side: ringFrameOf's arithmetic, the same operations on each
// ring, taken a step at a time across the rings. A frame is a chain of two square roots and two
// divisions that waits on nothing of another ring's; made one after another each chain waits for
// the last, while step by step the processor works the rings' chains together. A ring off the
// common path (a normal that is zero or points down, a tangent along the normal) is made by
// ringFrameOf itself. The normal and tangent of ring j are in[j][0..2] and in[j][3..5].
constexpr unsigned kFrameLanes = 4;

void ringFrameLanes(const double* const* in, unsigned count, MMatrix* const* out)
{
    double n[kFrameLanes], inverse[kFrameLanes], length[kFrameLanes], toUnit[kFrameLanes];
    MVector up[kFrameLanes], part[kFrameLanes];
    bool common[kFrameLanes];
    for (unsigned j = 0; j < count; ++j)
        n[j] = MVector(in[j][0], in[j][1], in[j][2]).length();
    for (unsigned j = 0; j < count; ++j) {
        common[j] = n[j] > 0.0 && in[j][1] > -0.9 * n[j];
        inverse[j] = 1.0 / n[j];
    }
    for (unsigned j = 0; j < count; ++j) {
        const MVector tangent(in[j][3], in[j][4], in[j][5]);
        const MVector u = MVector(in[j][0], in[j][1], in[j][2]) * inverse[j];
        const double w = 1.0 + u.y;
        const double across = u.z * tangent.x - u.x * tangent.z;
        const double fx = w * (u.y * tangent.x - u.x * tangent.y) + u.z * across;
        const double fz = w * (u.y * tangent.z - u.z * tangent.y) - u.x * across;
        common[j] = common[j] && fx * fx > 1e-6 * (fx * fx + fz * fz);
        up[j] = u;
        part[j] = tangent - (tangent * u) * u;
    }
    for (unsigned j = 0; j < count; ++j)
        length[j] = part[j].length();
    for (unsigned j = 0; j < count; ++j)
        toUnit[j] = 1.0 / length[j];
    for (unsigned j = 0; j < count; ++j) {
        if (!common[j]) {
            *out[j] = ringFrameOf(MVector(in[j][0], in[j][1], in[j][2]), MVector(in[j][3], in[j][4], in[j][5]));
            continue;
        }
        // alignedFrame's rows.
        const MVector along = length[j] > 0.0 ? part[j] * toUnit[j] : part[j];
        const MVector across = up[j] ^ along;
        double(*f)[4] = out[j]->matrix;
        f[0][0] = across.x, f[0][1] = across.y, f[0][2] = across.z, f[0][3] = 0.0;
        f[1][0] = up[j].x, f[1][1] = up[j].y, f[1][2] = up[j].z, f[1][3] = 0.0;
        f[2][0] = along.x, f[2][1] = along.y, f[2][2] = along.z, f[2][3] = 0.0;
        f[3][0] = 0.0, f[3][1] = 0.0, f[3][2] = 0.0, f[3][3] = 1.0;
    }
}

// The crack point between a and b for the random value r, and its UV between uA and uB.
MPoint crackPoint(const MPoint& a, const MPoint& b, double depth, double r)
{
    // From the middle of ab, (r - 1/2) depth of ab's length along it: the unit direction times
    // the length is ab itself, so neither is worked out.
    const MVector ab = b - a;
    return a + ab * (0.5 + depth * (r - 0.5));
}

MFloatVector crackUV(const MFloatVector& uA, const MFloatVector& uB, double depth, double r)
{
    const double du = uB.x - uA.x, dv = uB.y - uA.y;
    return MFloatVector(static_cast<float>(uA.x + du / 2.0 + du * depth * (r - 0.5)),
                        static_cast<float>(uA.y + dv / 2.0 + dv * depth * (r - 0.5)), 0.0f);
}

// Sum of the distances between consecutive points, single precision as the lists keep it, and
// the running sums into `out` after `first`.
float runningLengths(const MPointArray& points, unsigned count, bool closeLoop, float first, MFloatArray& out)
{
    out.clear();
    out.append(first);
    float total = 0.0f;
    for (unsigned i = 1; i < count; ++i) {
        const double d = points[i].distanceTo(points[i - 1]);
        out.append(static_cast<float>(d));
        total += static_cast<float>(d);
    }
    if (closeLoop && count > 0) {
        const double d = points[count - 1].distanceTo(points[0]);
        out.append(static_cast<float>(d));
        total += static_cast<float>(d);
    }
    return total;
}

// A texture length or step derived from a path or profile length, when it is a number a texture
// coordinate holds with its offset added (the inputs are held to half the float range alike).
bool derivedTexture(double value, float& into)
{
    if (!(std::fabs(value) <= FLT_MAX / 2))
        return false;
    into = static_cast<float>(value);
    return true;
}

// Turns the distances after entry 0 into offset + (distance so far / total) x length. A zero
// total (every point in one place) gives the offset.
void normaliseRunning(MFloatArray& values, float total, float length, float offset)
{
    float sum = 0.0f;
    for (unsigned k = 1; k < values.length(); ++k) {
        sum += values[k];
        values[k] = total > 0.0f ? sum / total * length + offset : offset;
    }
}

} // namespace

ZqSweep::ZqSweep() = default;
ZqSweep::~ZqSweep() = default;

MPointArray ZqSweep::profilePoints(MSpace::Space space) const
{
    MPointArray cvs;
    if (profile)
        profile->nurbsCurveFn.getCVs(cvs, space);
    const unsigned count = profilePointCount > 0 ? static_cast<unsigned>(profilePointCount) : 0u;
    if (cvs.length() > count)
        cvs.setLength(count);
    return cvs;
}

void ZqSweep::countCracks()
{
    const MPointArray cvs = profilePoints(MSpace::kObject);
    crackTotal = 0;
    crackCounts.clear();
    crackCountsHeld = false;
    const unsigned n = cvs.length();
    std::vector<double> wanted;
    double sum = 0.0;
    for (unsigned e = 0; e < edgeCount(profileClosed, n); ++e) {
        const double d = cvs[e].distanceTo(cvs[(e + 1) % n]);
        // A negative rate cuts no cracks: the builders size their layouts on counts of 0 or more.
        // The count is taken in double precision, held to what an edge takes before it is an int.
        const double cracks = d == 0.0 || !(d * CracksPerLength > 0.0) ? 0.0 : std::trunc(d * CracksPerLength);
        if (cracks > kMostCracksPerEdge)
            crackCountsHeld = true;
        wanted.push_back(std::min(cracks, static_cast<double>(kMostCracksPerEdge)));
        sum += wanted.back();
    }
    // Past the profile's bound every edge gives up its share alike.
    const double scale = sum > kMostCracks ? kMostCracks / sum : 1.0;
    if (scale < 1.0)
        crackCountsHeld = true;
    for (double cracks : wanted) {
        const int count = static_cast<int>(std::floor(cracks * scale));
        crackCounts.append(count);
        crackTotal += count;
    }
}

void ZqSweep::buildCap()
{
    const MPointArray points = profilePoints(MSpace::kObject);
    triangulateOutline(points, capMesh, capTriangleCount, capTriangles);
    boundingBoxUVs(points, capUVs);

    MPointArray subdivided;
    MFloatVectorArray unusedUVs;
    subdivideProfile(profileClosed, crackCounts, points, MFloatVectorArray(), subdivided, unusedUVs);
    triangulateOutline(subdivided, crackCapMesh, crackCapTriangleCount, crackCapTriangles);
    boundingBoxUVs(subdivided, crackCapUVs);
}

MVector ZqSweep::ringTangent(const MPointArray& centres, unsigned i) const
{
    const unsigned n = centres.length();
    if (i == 0)
        return pathClosed ? centres[1] - centres[n - 2] : centres[1] - centres[0];
    if (i == n - 1)
        return pathClosed ? centres[1] - centres[i - 1] : centres[i] - centres[i - 1];
    return centres[i + 1] - centres[i - 1];
}

void ZqSweep::tiltEnd(unsigned j, double horizontal, double vertical, MPoint& e, MDoubleArray& offsets) const
{
    // The two turns move the point along Z only: each puts back the coordinate its axis keeps.
    const MPoint p = e;
    e = e * eulerMatrix(0.0, horizontal * kDegreesToRadians, 0.0);
    e.x = p.x;
    e = e * eulerMatrix(vertical * kDegreesToRadians, 0.0, 0.0);
    e.y = p.y;
    const double shift = e.distanceTo(p);
    offsets[j] = e.z < 0.0 ? -shift : shift;
}

void ZqSweep::sweepVertices()
{
    if (!sweepMesh || !profile || !sourceSurface || !deformTarget)
        return;
    SweepSegment& whole = sweepMesh->record(0);
    whole.points.clear();
    const unsigned ppc = profilePointCount > 0 ? static_cast<unsigned>(profilePointCount) : 0u;
    bottomEndOffsets = MDoubleArray(ppc, 0.0);
    topEndOffsets = MDoubleArray(ppc, 0.0);

    const MPointArray& centres = BendFlag ? sourcePositions : targetPositions;
    ZqModel* surface = BendFlag ? sourceSurface : deformTarget;
    const unsigned n = centres.length();
    if (n < 2)
        return;
    MPointArray profilePts = profilePoints(MSpace::kWorld);
    const unsigned m = profilePts.length();
    // The normals the rail's update found with its samples, or asked for again.
    const MVectorArray* normals = railNormals(BendFlag);

    RestRings& rest = keptRestRings;
    const bool keepRest = BendFlag && !RotEndFlag && normals;
    if (keepRest && rest.made && rest.pathClosed == pathClosed && rest.points.length() == n * m &&
        samebits::same(rest.centres, centres) && samebits::same(rest.normals, *normals) &&
        samebits::same(rest.profile, profilePts)) {
        // The frames those rings were placed by are still the ones kept.
        noteRingFrames(n, [this](unsigned i) { return keptFrames.find(i); });
        if (turnRingsByChain(rest.points, whole.points, n, static_cast<unsigned>(profilePointCount)))
            return;
        whole.points = rest.points;
        bendRings(centres);
        return;
    }
    whole.points.setLength(n * m);
    // Every frame first, then the rings: the frames whose normal or tangent moved are made
    // side by side.
    keptFrames.cover(n);
    for (unsigned i = 0; i < n; ++i) {
        const MVector normal =
            normals ? (*normals)[i] : surface->normalAt(sampleParams[i].x, sampleParams[i].y, MSpace::kObject);
        const MVector tangent = ringTangent(centres, i);
        const KeptPerSample<6, MMatrix>::Inputs inputs{normal.x, normal.y, normal.z, tangent.x, tangent.y, tangent.z};
        if (!keptFrames.held(i, inputs))
            dueFrames.push_back({i, inputs});
    }
    makeRingFrames();
    unsigned at = 0;
    for (unsigned i = 0; i < n; ++i) {
        const MPoint& centre = centres[i];
        const MMatrix& frame = *keptFrames.find(i);
        const bool bottom = RotEndFlag && i == 0, top = RotEndFlag && i == n - 1;
        if (!bottom && !top) {
            // The profile point turned by the frame, as MPoint's product with it sums the terms,
            // then moved to the centre: the frame's projective column is never needed.
            const double(*f)[4] = frame.matrix;
            for (unsigned j = 0; j < m; ++j, ++at) {
                const MPoint& e = profilePts[j];
                whole.points[at] = MPoint(e.x * f[0][0] + e.y * f[1][0] + e.z * f[2][0] + e.w * f[3][0] + centre.x,
                                          e.x * f[0][1] + e.y * f[1][1] + e.z * f[2][1] + e.w * f[3][1] + centre.y,
                                          e.x * f[0][2] + e.y * f[1][2] + e.z * f[2][2] + e.w * f[3][2] + centre.z);
            }
            continue;
        }
        for (unsigned j = 0; j < m; ++j, ++at) {
            MPoint e = profilePts[j];
            if (bottom)
                tiltEnd(j, RotBtmHorizontal, RotBtmVertical, e, bottomEndOffsets);
            if (top)
                tiltEnd(j, RotTopHorizontal, RotTopVertical, e, topEndOffsets);
            const MPoint placed = e * frame;
            whole.points[at] = MPoint(placed.x + centre.x, placed.y + centre.y, placed.z + centre.z);
        }
    }
    rest.made = keepRest;
    if (keepRest) {
        rest.pathClosed = pathClosed;
        rest.centres = centres;
        rest.normals = *normals;
        rest.profile = profilePts;
        rest.points = whole.points;
    }
    // The frames stay where they are kept until the next rings are placed.
    noteRingFrames(n, [this](unsigned i) { return keptFrames.find(i); });
    bendRings(centres);
}

void ZqSweep::makeRingFrames()
{
    for (std::size_t first = 0; first < dueFrames.size(); first += kFrameLanes) {
        const unsigned lanes = static_cast<unsigned>(std::min<std::size_t>(kFrameLanes, dueFrames.size() - first));
        const double* in[kFrameLanes];
        MMatrix* out[kFrameLanes];
        for (unsigned j = 0; j < lanes; ++j) {
            const DueFrame& due = dueFrames[first + j];
            in[j] = due.inputs.data();
            out[j] = &keptFrames.slot(due.ring, due.inputs);
        }
        ringFrameLanes(in, lanes, out);
    }
    dueFrames.clear();
}

const MMatrix& ZqSweep::ringTurn(unsigned i, const MPoint& centre, bool* held)
{
    const MMatrix& R = bendTurns[i];
    return keptRingTurns.get(i,
                             {centre.x, centre.y, centre.z, centre.w, R[0][0], R[0][1], R[0][2], R[1][0], R[1][1],
                              R[1][2], R[2][0], R[2][1], R[2][2]},
                             [&] { return turnAbout(centre, R); }, held);
}

void ZqSweep::bendRings(const MPointArray& centres)
{
    MPointArray& points = sweepMesh->record(0).points;
    const unsigned ppc = static_cast<unsigned>(profilePointCount);
    const unsigned n = centres.length();
    if (BendFlag && turnRingsByChain(points, points, n, ppc))
        return;
    const MVectorArray& angles = bendRotations();
    const bool startTurns = !BendFlag && angles.length() > 0 && angles[0] != MVector::zero;
    const auto links = [&](unsigned r) { return r >= 1 && r < angles.length() && angles[r] != MVector::zero; };
    // The running products below stay as the last pass made them while every turn, and which
    // rings have one, stay.
    bool held = ringChain.size() == n && ringChainStartTurns == startTurns;
    bool turnHeld = true;
    if (startTurns) {
        ringTurn(0, centres[0], &turnHeld);
        held = held && turnHeld;
    }
    for (unsigned r = 1; r < n && held; ++r) {
        if (links(r)) {
            ringTurn(r, centres[r], &turnHeld);
            held = turnHeld;
        }
        held = held && ringChain[r].links == links(r);
    }
    if (!held) {
        // Turning every ring after ring k about centre k, for k from the top down, leaves ring r
        // turned by the links r - 1 down to 1 in that order (after the start's own turn when
        // BendFlag is off): one running product instead of a pass over the later rings per link.
        ringChain.assign(n, RingLink());
        ringChainStartTurns = startTurns;
        const MMatrix start = startTurns ? ringTurn(0, centres[0]) : MMatrix();
        bool turned = startTurns;
        MMatrix below;
        for (unsigned r = 0; r < n; ++r) {
            RingLink& link = ringChain[r];
            link.turned = turned;
            if (turned)
                link.ring = sweepmath::affineProduct(start, below);
            link.links = links(r);
            if (link.links) {
                below = sweepmath::affineProduct(ringTurn(r, centres[r]), below);
                turned = true;
            }
        }
    }
    for (unsigned r = 0; r < n; ++r) {
        const RingLink& link = ringChain[r];
        if (!link.turned)
            continue;
        for (unsigned p = r * ppc; p < (r + 1) * ppc && p < points.length(); ++p)
            points[p] = points[p] * link.ring;
    }
    moveOntoDeformedRail(points);
}

bool ZqSweep::turnRingsByChain(const MPointArray& from, MPointArray& points, unsigned n, unsigned ppc) const
{
    // With the bend on, the rings sit on the samples at rest, and ring r is turned by the link
    // turns below it about those samples: the matrix the rail turned sample r by. A link without
    // a turn is the identity there, which moves no point.
    for (unsigned r = 0; r < n; ++r)
        if (!chainTurnOf(r))
            return false;
    // Each point is turned and moved onto the deformed rail in one pass.
    const MVector shift = targetPositions[0] - sourcePositions[0];
    const unsigned count = from.length();
    points.setLength(count);
    for (unsigned p = 0; p < ppc && p < count; ++p)
        points[p] = from[p] + shift;
    for (unsigned r = 1; r < n; ++r) {
        // MPoint's product with the matrix, then the shift, written out in the same order.
        const double(*m)[4] = chainTurnOf(r)->matrix;
        const unsigned end = (r + 1) * ppc < count ? (r + 1) * ppc : count;
        for (unsigned p = r * ppc; p < end; ++p) {
            const MPoint& e = from[p];
            points[p] = MPoint(e.x * m[0][0] + e.y * m[1][0] + e.z * m[2][0] + e.w * m[3][0] + shift.x,
                               e.x * m[0][1] + e.y * m[1][1] + e.z * m[2][1] + e.w * m[3][1] + shift.y,
                               e.x * m[0][2] + e.y * m[1][2] + e.z * m[2][2] + e.w * m[3][2] + shift.z,
                               e.x * m[0][3] + e.y * m[1][3] + e.z * m[2][3] + e.w * m[3][3]);
        }
    }
    for (unsigned p = n * ppc; p < count; ++p)
        points[p] = from[p] + shift;
    return true;
}

void ZqSweep::moveOntoDeformedRail(MPointArray& points) const
{
    if (!BendFlag)
        return;
    const MVector shift = targetPositions[0] - sourcePositions[0];
    for (unsigned p = 0; p < points.length(); ++p)
        points[p] += shift;
}

void ZqSweep::computeTextureUVs()
{
    if (!sweepMesh || !profile)
        return;
    const unsigned ppc = profilePointCount > 0 ? static_cast<unsigned>(profilePointCount) : 0u;
    texUDerivationHeld = false;
    texVDerivationHeld = false;

    // V around the profile.
    if (EvenTexVFlag) {
        MPointArray cvs;
        profile->nurbsCurveFn.getCVs(cvs, MSpace::kWorld);
        const float total = runningLengths(cvs, cvs.length(), true, TexVOffset, profileV);
        if (OvTexVStepFlag)
            texVDerivationHeld = !derivedTexture(static_cast<double>(total) * TexVStep, TexVLength);
        normaliseRunning(profileV, total, TexVLength, TexVOffset);
        if (!OvTexVStepFlag && total > 0.0f)
            texVDerivationHeld = !derivedTexture(static_cast<double>(TexVLength) / total, TexVStep);
    } else {
        profileV.clear();
        for (unsigned j = 0; j <= ppc; ++j)
            profileV.append(static_cast<float>(static_cast<double>(j) / ppc * TexVLength + TexVOffset));
        TexVStep = 0.2f;
    }

    // U along the path; the length also converts the end tilt into U.
    const MPointArray& centres = BendFlag ? sourcePositions : targetPositions;
    const unsigned n = centres.length();
    MFloatArray distances;
    const float length = runningLengths(centres, n, false, TexUOffset, distances);
    if (EvenTexUFlag) {
        if (OvTexUStepFlag)
            texUDerivationHeld = !derivedTexture(static_cast<double>(length) * TexUStep, TexULength);
        ringU = distances;
        normaliseRunning(ringU, length, TexULength, TexUOffset);
        if (!OvTexUStepFlag && length > 0.0f)
            texUDerivationHeld = !derivedTexture(static_cast<double>(TexULength) / length, TexUStep);
    } else {
        ringU.clear();
        for (unsigned i = 0; i < n; ++i)
            ringU.append(static_cast<float>(n > 1 ? static_cast<double>(i) / (n - 1) * TexULength + TexUOffset
                                                  : TexUOffset));
        TexUStep = 0.2f;
    }

    SweepSegment& whole = sweepMesh->record(0);
    whole.u.clear();
    whole.v.clear();
    for (unsigned i = 0; i < ringU.length(); ++i) {
        for (unsigned j = 0; j <= ppc; ++j) {
            whole.u.append(ringU[i]);
            whole.v.append(j < profileV.length() ? profileV[j] : TexVOffset);
        }
    }

    if (!RotEndFlag || n == 0)
        return;
    if (bottomEndOffsets.length() > 0)
        bottomEndOffsets.append(bottomEndOffsets[0]);
    if (topEndOffsets.length() > 0)
        topEndOffsets.append(topEndOffsets[0]);
    endRingU.clear();
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = 0; j <= ppc; ++j) {
            float u = ringU[i];
            const MDoubleArray* offsets = i == 0 ? &bottomEndOffsets : i == n - 1 ? &topEndOffsets : nullptr;
            // A tilt whose shift a texture coordinate cannot hold leaves the ring's U.
            if (offsets && j < offsets->length() && length > 0.0f) {
                const double shifted = (*offsets)[j] / length * TexULength + ringU[i];
                if (std::fabs(shifted) <= FLT_MAX)
                    u = static_cast<float>(shifted);
            }
            endRingU.append(u);
        }
    }
}

float ZqSweep::shiftedRingU(int ring, int j) const
{
    const unsigned perRing = static_cast<unsigned>(profilePointCount) + 1;
    const unsigned index = static_cast<unsigned>(ring) * perRing + static_cast<unsigned>(j);
    if (index < endRingU.length())
        return endRingU[index];
    return static_cast<unsigned>(ring) < ringU.length() ? ringU[static_cast<unsigned>(ring)] : 0.0f;
}

void ZqSweep::subdivideProfile(bool closed, const MIntArray& counts, const MPointArray& points,
                               const MFloatVectorArray& uvs, MPointArray& outPoints, MFloatVectorArray& outUVs)
{
    outPoints.clear();
    outUVs.clear();
    const unsigned n = points.length();
    const unsigned edges = edgeCount(closed, n);
    for (unsigned e = 0; e < edges; ++e) {
        const MPoint& a = points[e];
        const MPoint& b = points[(e + 1) % n];
        const MFloatVector A = uvAt(uvs, e);
        const MFloatVector B = uvAt(uvs, e + 1);
        const int c = countAt(counts, e);
        for (int k = 0; k <= c; ++k) {
            const double f = static_cast<double>(k) / (c + 1);
            outPoints.append(a + (b - a) * f);
            outUVs.append(A + (B - A) * static_cast<float>(f));
        }
    }
    if (n == 0)
        return;
    outUVs.append(uvAt(uvs, edges));
    if (!closed) {
        outPoints.append(points[n - 1]);
        outUVs.append(uvAt(uvs, n - 1));
    }
}

namespace {

// The seed's first `count` draws, drawn from its stream where it has not drawn them yet.
const float* seededDraws(ZqRail::SeededDraws& fromSeed, size_t count)
{
    while (fromSeed.draws.size() < count)
        fromSeed.draws.push_back(fromSeed.stream.next());
    return fromSeed.draws.data();
}

// The draws a crack line takes: one per point of its edges, and one more for an open line's end.
size_t crackDraws(bool closed, const MIntArray& counts, unsigned n)
{
    size_t count = closed ? 0 : 1;
    for (unsigned e = 0; e < edgeCount(closed, n); ++e)
        count += static_cast<size_t>(countAt(counts, e)) + 1;
    return count;
}

bool sameRing(const MPointArray& kept, const ZqSweep::RingSlice& ring)
{
    if (kept.length() != ring.count)
        return false;
    for (unsigned j = 0; j < ring.count; ++j)
        if (!samebits::same(kept[j], ring.at(j)))
            return false;
    return true;
}

bool sameUVs(const MFloatVectorArray& kept, const ZqSweep::UVSlice& uvs)
{
    if (kept.length() != uvs.count)
        return false;
    // Coordinates held as U and V lists, all there, are compared where they stand.
    if (!uvs.uvs && uvs.first + uvs.count <= uvs.u->length() && uvs.first + uvs.count <= uvs.v->length()) {
        for (unsigned j = 0; j < uvs.count; ++j) {
            const MFloatVector k = kept[j];
            if (!samebits::same(k.x, (*uvs.u)[uvs.first + j]) || !samebits::same(k.y, (*uvs.v)[uvs.first + j]) ||
                !samebits::same(k.z, 0.0f))
                return false;
        }
        return true;
    }
    for (unsigned j = 0; j < uvs.count; ++j)
        if (!samebits::same(kept[j], uvs.at(j)))
            return false;
    return true;
}

void keepRing(MPointArray& kept, const ZqSweep::RingSlice& ring)
{
    kept.setLength(ring.count);
    for (unsigned j = 0; j < ring.count; ++j)
        kept[j] = ring.at(j);
}

void keepUVs(MFloatVectorArray& kept, const ZqSweep::UVSlice& uvs)
{
    kept.setLength(uvs.count);
    for (unsigned j = 0; j < uvs.count; ++j)
        kept[j] = uvs.at(j);
}

} // namespace

MFloatVector ZqSweep::UVSlice::at(unsigned j) const
{
    // Past the coordinates given, a UV reads as (0, 0).
    if (j >= count)
        return MFloatVector(0.0f, 0.0f, 0.0f);
    if (uvs)
        return (*uvs)[first + j];
    return MFloatVector((*u)[first + j], (*v)[first + j], 0.0f);
}

void ZqSweep::buildCrackLine(bool closed, const MIntArray& counts, double depth, int seed,
                             const MPointArray& ringA, const MPointArray& ringB, const MFloatVectorArray& uvsA,
                             const MFloatVectorArray& uvsB, MPointArray& outPoints, MFloatVectorArray& outUVs)
{
    const unsigned n = ringA.length() < ringB.length() ? ringA.length() : ringB.length();
    const SeededDraws& line =
        crackLine(closed, counts, depth, seed, RingSlice{&ringA, 0, n}, RingSlice{&ringB, 0, n},
                  UVSlice{&uvsA, nullptr, nullptr, 0, uvsA.length()}, UVSlice{&uvsB, nullptr, nullptr, 0, uvsB.length()});
    outPoints = line.points;
    outUVs = line.uvs;
}

const ZqRail::SeededDraws& ZqSweep::crackLine(bool closed, const MIntArray& counts, double depth, int seed,
                                              const RingSlice& ringA, const RingSlice& ringB, const UVSlice& uvsA,
                                              const UVSlice& uvsB, unsigned long long uvFill)
{
    auto kept = seededCrackDraws.find(seed);
    if (kept == seededCrackDraws.end()) {
        // Bounded: a seed animated frame by frame would otherwise keep a stream per frame.
        if (seededCrackDraws.size() >= 4096)
            seededCrackDraws.clear();
        kept = seededCrackDraws.emplace(seed, SeededDraws()).first;
        kept->second.stream.seed(seed);
    }
    SeededDraws& fromSeed = kept->second;
    // The line's layout (its draws and how many points each edge takes) holds or both halves go.
    const bool layoutHeld = fromSeed.lineMade && fromSeed.closed == closed && samebits::same(fromSeed.depth, depth) &&
                            samebits::same(fromSeed.counts, counts);
    if (!layoutHeld) {
        fromSeed.closed = closed;
        fromSeed.depth = depth;
        fromSeed.counts = counts;
        fromSeed.lineMade = true;
    }
    if (!layoutHeld || !sameRing(fromSeed.ringA, ringA) || !sameRing(fromSeed.ringB, ringB)) {
        makeCrackPoints(fromSeed, ringA, ringB);
        keepRing(fromSeed.ringA, ringA);
        keepRing(fromSeed.ringB, ringB);
    }
    // The UVs are laid out along the rings' points as well. Read from the fill and the places they
    // were kept from, they are those kept.
    const bool sameFill = uvFill != 0 && fromSeed.uvFill == uvFill && fromSeed.uvFirstA == uvsA.first &&
                          fromSeed.uvFirstB == uvsB.first && !uvsA.uvs && !uvsB.uvs &&
                          fromSeed.uvsA.length() == uvsA.count && fromSeed.uvsB.length() == uvsB.count;
    if (!layoutHeld || fromSeed.uvRingPoints != ringA.count ||
        (!sameFill && (!sameUVs(fromSeed.uvsA, uvsA) || !sameUVs(fromSeed.uvsB, uvsB)))) {
        makeCrackUVs(fromSeed, ringA.count, uvsA, uvsB);
        keepUVs(fromSeed.uvsA, uvsA);
        keepUVs(fromSeed.uvsB, uvsB);
        fromSeed.uvRingPoints = ringA.count;
    }
    fromSeed.uvFill = uvFill;
    fromSeed.uvFirstA = uvsA.first;
    fromSeed.uvFirstB = uvsB.first;
    return fromSeed;
}

void ZqSweep::makeCrackPoints(SeededDraws& fromSeed, const RingSlice& ringA, const RingSlice& ringB)
{
    const bool closed = fromSeed.closed;
    const MIntArray& counts = fromSeed.counts;
    const double depth = fromSeed.depth;
    MPointArray& outPoints = fromSeed.points;
    const unsigned n = ringA.count;
    const unsigned edges = edgeCount(closed, n);
    outPoints.setLength(static_cast<unsigned>(crackDraws(closed, counts, n)) + (n > 0 && closed ? 1u : 0u));
    fromSeed.mean = MPoint();
    if (n == 0)
        return;
    const float* r = seededDraws(fromSeed, crackDraws(closed, counts, n));
    unsigned at = 0;
    for (unsigned e = 0; e < edges; ++e) {
        const MPoint a = ringA.at(e), b = ringB.at(e);
        const int c = countAt(counts, e);
        // The edge's corners themselves first; the points between them, if any, by equal steps.
        outPoints[at++] = crackPoint(a, b, depth, *r++);
        if (c == 0)
            continue;
        const double step = 1.0 / (c + 1);
        const MVector dA = (ringA.at(e + 1 == n ? 0 : e + 1) - a) * step;
        const MVector dB = (ringB.at(e + 1 == n ? 0 : e + 1) - b) * step;
        for (int k = 1; k <= c; ++k)
            outPoints[at++] = crackPoint(a + dA * k, b + dB * k, depth, *r++);
    }
    MVector sum;
    for (unsigned i = 0; i < at; ++i)
        sum += MVector(outPoints[i]);
    if (closed)
        outPoints[at] = MPoint(at > 0 ? sum / at : sum);
    else
        outPoints[at] = crackPoint(ringA.at(n - 1), ringB.at(n - 1), depth, *r);
    // The mean of the whole line, its centre too: the point the segments' faces meet at. The sum
    // of the points before the last is the one above, added up in the same order.
    sum += MVector(outPoints[at]);
    fromSeed.mean = MPoint(sum / outPoints.length());
}

void ZqSweep::makeCrackUVs(SeededDraws& fromSeed, unsigned n, const UVSlice& uvsA, const UVSlice& uvsB)
{
    const bool closed = fromSeed.closed;
    const MIntArray& counts = fromSeed.counts;
    const double depth = fromSeed.depth;
    MFloatVectorArray& outUVs = fromSeed.uvs;
    outUVs.clear();
    if (n == 0)
        return;
    const float* r = seededDraws(fromSeed, crackDraws(closed, counts, n));
    // A closed line's seam UV matches its first point: it takes that point's draw.
    const double firstR = r[0];
    const unsigned edges = edgeCount(closed, n);
    for (unsigned e = 0; e < edges; ++e) {
        const int c = countAt(counts, e);
        const MFloatVector uvA0 = uvsA.at(e), uvB0 = uvsB.at(e);
        const MFloatVector duA = (uvsA.at(e + 1) - uvA0) / static_cast<float>(c + 1);
        const MFloatVector duB = (uvsB.at(e + 1) - uvB0) / static_cast<float>(c + 1);
        for (int k = 0; k <= c; ++k)
            outUVs.append(
                crackUV(uvA0 + duA * static_cast<float>(k), uvB0 + duB * static_cast<float>(k), depth, *r++));
    }
    if (closed)
        outUVs.append(crackUV(uvsA.at(n), uvsB.at(n), depth, firstR));
    else
        outUVs.append(crackUV(uvsA.at(n - 1), uvsB.at(n - 1), depth, *r));
}
