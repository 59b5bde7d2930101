#include "sweep/ZqRail.h"

#include "foundation/EulerXYZ.h"
#include "sweep/SameBits.h"
#include "sweep/SweepMath.h"
#include "sweep/SweepMesh.h"

#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A bend's share of the angle is mostly small: below a half angle of 1/64 rad the sine and cosine
// of the half angle are their short series, whose next terms fall below a unit in the last place,
// with no library call.
constexpr double kSeriesHalfAngle = 1.0 / 64.0;

void smallHalfAngleSineCosine(double h, double& sh, double& ch)
{
    const double h2 = h * h;
    sh = h + h * h2 * (-1.0 / 6.0 + h2 * (1.0 / 120.0 + h2 * (-1.0 / 5040.0)));
    ch = 1.0 + h2 * (-0.5 + h2 * (1.0 / 24.0 + h2 * (-1.0 / 720.0 + h2 * (1.0 / 40320.0))));
}

// The turn by twice the half angle whose sine and cosine are sh and ch about the unit axis
// (kx, ky, kz): with h the half angle, sin(2h) = 2 sin(h) cos(h) and 1 - cos(2h) = 2 sin(h)^2,
// which keeps its precision at small angles.
void writeTurn(double sh, double ch, double kx, double ky, double kz, MMatrix& m)
{
    const double S = 2.0 * sh * ch, V = 2.0 * sh * sh, C = 1.0 - V;
    m[0][0] = C + V * kx * kx;
    m[0][1] = V * kx * ky + S * kz;
    m[0][2] = V * kx * kz - S * ky;
    m[1][0] = V * kx * ky - S * kz;
    m[1][1] = C + V * ky * ky;
    m[1][2] = V * ky * kz + S * kx;
    m[2][0] = V * kx * kz + S * ky;
    m[2][1] = V * ky * kz - S * kx;
    m[2][2] = C + V * kz * kz;
    m[0][3] = m[1][3] = m[2][3] = m[3][0] = m[3][1] = m[3][2] = 0.0;
    m[3][3] = 1.0;
}

// The turn from a toward b by `factor` of the angle between them, as a rotation matrix.
MMatrix partialTurn(const MVector& a, const MVector& b, double factor)
{
    // The angle's arc tangent needs neither vector at unit length: |a x b| and a . b carry the
    // same product of lengths. Opposite vectors have no axis of their own: the quaternion's
    // choice stands there.
    const double aa = a * a, bb = b * b;
    if (aa == 0.0 || bb == 0.0)
        return MMatrix();
    const MVector axis = a ^ b;
    const double ss = axis * axis, c = a * b;
    const double tiny = 1e-24 * aa * bb; // a sine of 1e-12 at unit lengths, squared
    if (!(ss > tiny)) {
        if (c < 0.0)
            return MQuaternion(a, b, factor).asMatrix();
        return MMatrix();
    }
    const double s = std::sqrt(ss);
    const MVector k = axis * (1.0 / s);
    const double h = 0.5 * factor * sweepmath::halfPlaneAngle(s, c);
    double sh, ch;
    if (std::fabs(h) < kSeriesHalfAngle) {
        smallHalfAngleSineCosine(h, sh, ch);
    } else {
        sh = std::sin(h);
        ch = std::cos(h);
    }
    MMatrix m;
    writeTurn(sh, ch, k.x, k.y, k.z, m);
    return m;
}

// Up to kTurnLanes link turns side by side: partialTurn's arithmetic, the same operations on each
// link, taken a step at a time across the links. One turn is a long chain (a square root, three
// divisions, two series) that waits on nothing of another link's; made one after another, each
// chain waits for the last, while step by step the processor works the links' chains together.
// A link off the common path (no direction, no axis, a half angle of kSeriesHalfAngle or more) is
// made by partialTurn itself. from/to/factor of link j are in[j][0..2], in[j][3..5] and in[j][6].
constexpr unsigned kTurnLanes = 4;

void partialTurnLanes(const double* const* in, unsigned count, MMatrix* const* out)
{
    double ax[kTurnLanes], ay[kTurnLanes], az[kTurnLanes], ss[kTurnLanes], c[kTurnLanes];
    double s[kTurnLanes], inv[kTurnLanes], h[kTurnLanes];
    bool common[kTurnLanes];
    for (unsigned j = 0; j < count; ++j) {
        const MVector a(in[j][0], in[j][1], in[j][2]), b(in[j][3], in[j][4], in[j][5]);
        const double aa = a * a, bb = b * b;
        const MVector axis = a ^ b;
        ax[j] = axis.x, ay[j] = axis.y, az[j] = axis.z;
        ss[j] = axis * axis;
        c[j] = a * b;
        common[j] = aa != 0.0 && bb != 0.0 && ss[j] > 1e-24 * aa * bb;
    }
    for (unsigned j = 0; j < count; ++j)
        s[j] = std::sqrt(ss[j]);
    for (unsigned j = 0; j < count; ++j)
        inv[j] = 1.0 / s[j];
    for (unsigned j = 0; j < count; ++j)
        h[j] = 0.5 * in[j][6] * sweepmath::halfPlaneAngle(s[j], c[j]);
    for (unsigned j = 0; j < count; ++j) {
        if (!common[j] || !(std::fabs(h[j]) < kSeriesHalfAngle)) {
            *out[j] = partialTurn(MVector(in[j][0], in[j][1], in[j][2]), MVector(in[j][3], in[j][4], in[j][5]),
                                  in[j][6]);
            continue;
        }
        double sh, ch;
        smallHalfAngleSineCosine(h[j], sh, ch);
        writeTurn(sh, ch, ax[j] * inv[j], ay[j] * inv[j], az[j] * inv[j], *out[j]);
    }
}

// The curve's knot domain.
void knotDomain(const Curve& curve, double& a, double& b)
{
    a = 0.0;
    b = 1.0;
    curve.nurbsCurveFn.getKnotDomain(a, b);
}

} // namespace

MVector ZqRail::eulerOf(const MMatrix& rotation)
{
    // A pure rotation: its XYZ angles without taking a whole transformation apart.
    return eulerOfRotationXYZ(rotation);
}

void ZqRail::linkTurn(unsigned a, const MVector& from, const MVector& to, double factor)
{
    const KeptPerSample<7, MMatrix>::Inputs inputs{from.x, from.y, from.z, to.x, to.y, to.z, factor};
    if (const MMatrix* kept = keptLinkTurns.held(a, inputs))
        linkTurns[a] = *kept;
    else
        dueTurns.push_back({a, inputs});
}

void ZqRail::makeLinkTurns(unsigned count)
{
    for (std::size_t first = 0; first < dueTurns.size(); first += kTurnLanes) {
        const unsigned lanes = static_cast<unsigned>(std::min<std::size_t>(kTurnLanes, dueTurns.size() - first));
        const double* in[kTurnLanes];
        MMatrix* out[kTurnLanes];
        for (unsigned j = 0; j < lanes; ++j) {
            in[j] = dueTurns[first + j].inputs.data();
            out[j] = &linkTurns[dueTurns[first + j].link];
        }
        partialTurnLanes(in, lanes, out);
    }
    for (const DueTurn& due : dueTurns)
        keptLinkTurns.keep(due.link, due.inputs, linkTurns[due.link]);
    dueTurns.clear();
    for (unsigned a = count - 1; a >= 1; --a)
        setBendTurn(a, linkTurns[a]);
}

void ZqRail::setBendTurn(unsigned i, const MMatrix& turn)
{
    if (i >= bendTurns.size()) {
        bendTurns.resize(i + 1);
        bendEulerDue.resize(i + 1, false);
    } else if (std::memcmp(bendTurns[i].matrix, turn.matrix, sizeof turn.matrix) == 0) {
        // The same turn to the bit: its Euler angles, made or still due, stand.
        return;
    }
    bendTurns[i] = turn;
    bendEulerDue[i] = true;
}

const MVectorArray& ZqRail::bendRotations() const
{
    if (bendEuler.length() < bendTurns.size())
        bendEuler.setLength(static_cast<unsigned>(bendTurns.size()));
    for (size_t i = 0; i < bendEulerDue.size() && i < bendTurns.size(); ++i) {
        if (!bendEulerDue[i])
            continue;
        bendEuler[static_cast<unsigned>(i)] = eulerOf(bendTurns[i]);
        bendEulerDue[i] = false;
    }
    return bendEuler;
}

MVectorArray& ZqRail::bendRotations()
{
    static_cast<const ZqRail&>(*this).bendRotations();
    return bendEuler;
}

const MMatrix* ZqRail::chainTurnOf(unsigned b) const
{
    return chainCurrent && b < chainBelow.size() ? &chainBelow[b] : nullptr;
}

MMatrix ZqRail::turnAbout(const MPoint& pivot, const MMatrix& R)
{
    // (p - pivot) R + pivot = p R + (pivot - pivot R)
    MMatrix m = R;
    const MPoint moved = pivot * R;
    m[3][0] = pivot.x - moved.x;
    m[3][1] = pivot.y - moved.y;
    m[3][2] = pivot.z - moved.z;
    return m;
}

ZqRail::ZqRail()
{
    previousTargetPositions.setSizeIncrement(50);
    random.reset();
}

ZqRail::~ZqRail() = default;

bool ZqRail::hasRailInputs() const
{
    return path && sourceSurface && deformTarget;
}

void ZqRail::setPath(Curve* curve)
{
    path = curve;
}

ZqRail::ProfileForm ZqRail::profileFormOf(Curve* curve)
{
    ProfileForm form;
    if (!curve)
        return form;
    form.pointCount = curve->pointCount();
    if (curve->nurbsCurveFn.form() == MFnNurbsCurve::kPeriodic) {
        form.periodic = true;
        form.pointCount -= curve->nurbsCurveFn.degree() - 1;
    }
    if (form.pointCount > 1) {
        MPoint first, last;
        curve->nurbsCurveFn.getCV(0, first, MSpace::kObject);
        curve->nurbsCurveFn.getCV(static_cast<unsigned>(form.pointCount - 1), last, MSpace::kObject);
        if (first.distanceTo(last) < 0.001) {
            --form.pointCount;
            form.closed = true;
        }
    }
    return form;
}

void ZqRail::setProfile(Curve* curve)
{
    profile = curve;
    const ProfileForm form = profileFormOf(curve);
    profilePointCount = form.pointCount;
    profilePeriodic = form.periodic;
    profileClosed = form.closed;
}

MStatus ZqRail::reset()
{
    framesPerSecond = MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());
    deformedTarget = deformedSource = nullptr;
    if (!hasRailInputs())
        return MS::kSuccess;
    pathClosed = path->nurbsCurveFn.form() == MFnNurbsCurve::kPeriodic;
    profilePeriodic = profile && profile->nurbsCurveFn.form() == MFnNurbsCurve::kPeriodic;

    // Samples: SubDividePath + 1 per span between edit points, then the end of the curve.
    sampleParams.clear();
    double a = 0.0, b = 1.0;
    knotDomain(*path, a, b);
    const int editPoints = path->spanCountLive();
    const int steps = SubDividePath < 0 ? 1 : SubDividePath + 1;
    for (int i = 0; i + 1 < editPoints; ++i) {
        const double k0 = path->knotAtSpanLive(static_cast<unsigned>(i));
        const double k1 = path->knotAtSpanLive(static_cast<unsigned>(i + 1));
        for (int j = 0; j < steps; ++j)
            sampleParams.append(path->pointAtParam(k0 + j * (k1 - k0) / steps, 0.0, 0.0, MSpace::kObject));
    }
    sampleParams.append(path->pointAtParam(path->knotAtSpanLive(static_cast<unsigned>(editPoints - 1)), 0.0, 0.0,
                                           MSpace::kObject));

    const unsigned n = sampleParams.length();
    bendAngles = MDoubleArray(n + 1, 0.0);
    bendEuler = MVectorArray(n + 1, MVector::zero);
    bendEulerDue.assign(n + 1, false);
    bendTurns.assign(n + 1, MMatrix());
    chainCurrent = false;
    frameAngles = MVectorArray(n + 1, MVector::zero);
    ringFramesDue = 0;
    bendAxes = MVectorArray(n + 1, MVector::zero);
    previousDeformDistances = MDoubleArray(n + 1, 0.0);

    recoilState = 0;
    brokenCount = 0;
    sampleCount = static_cast<std::int32_t>(n);
    remainingCount = static_cast<std::int16_t>(n - 1);
    remainingLatch = remainingCount;
    finished = false;
    previousTargetTransform = targetTransform;

    path->points = sampleParams;
    path->numPoints = static_cast<int>(n);
    path->buildUniformKnots(a, b);

    editPlacements.clear();
    placeEditPoints(deformTarget);

    countCracks();
    buildCap();
    random.seed(Seed);
    return MS::kSuccess;
}

bool ZqRail::PathShape::operator==(const PathShape& o) const
{
    return degree == o.degree && form == o.form && samebits::same(cvs, o.cvs) && samebits::same(knots, o.knots);
}

void ZqRail::notePathShape()
{
    PathShape now;
    path->nurbsCurveFn.getCVs(now.cvs, MSpace::kObject);
    path->nurbsCurveFn.getKnots(now.knots);
    now.degree = path->nurbsCurveFn.degree();
    now.form = static_cast<int>(path->nurbsCurveFn.form());
    if (now == keptPathShape)
        return;
    keptEditPoints.clear();
    keptPathShape = now;
}

void ZqRail::placeEditPoints(ZqModel* target)
{
    // The rebuilt model's edit points lie at its own knots; the points come from the input curve,
    // to which the function set is still bound.
    notePathShape();
    const unsigned count = static_cast<unsigned>(path->spanCount() > 0 ? path->spanCount() : 0);
    bool same = editPointParams && editPointParams->length() == count;
    MPointArray& params = editPointScratch;
    params.setLength(count);
    for (unsigned j = 0; j < count; ++j) {
        const long index = static_cast<long>(j) + path->degree - 1;
        const double t = index >= 0 && index < static_cast<long>(path->knots.length())
                             ? path->knots[static_cast<unsigned>(index)]
                             : 0.0;
        bool held = false;
        params[j] = keptEditPoints.get(j, {t}, [&] { return path->pointAtParam(t, 0.0, 0.0, MSpace::kObject); },
                                          &held);
        same = same && held;
    }
    // Unchanged, the list the last placements hold is shared rather than held again.
    if (!same)
        editPointParams = std::make_shared<const MPointArray>(params);
    editPlacements.place(target, editPointParams);
}

ZqModel* ZqRail::tensileTarget() const
{
    return DebrisTensileOption == 1 && pressureTarget ? pressureTarget : deformTarget;
}

bool ZqRail::deformMeasuredOn(const ZqModel* target) const
{
    return target && target == deformedTarget && sourceSurface == deformedSource && deformedOffset == 0.0 &&
           deformDistances.length() == sampleParams.length();
}

MStatus ZqRail::update(MTime t)
{
    deformedTarget = deformedSource = nullptr;
    timeStep = t.value() - lastUpdateTime.value();
    lastUpdateTime = MTime(t.value(), MTime::kFilm);
    inverseTimeStep = timeStep > 0.0 ? 1.0 / timeStep : 1.0;
    if (!hasRailInputs() || sampleCount < 2)
        return MS::kSuccess;

    const int liveCVs = path->pointCount();
    if (liveCVs != sampleCount)
        BendMagnitude = BendMagnitude * liveCVs / (2.0 * sampleCount);

    debrisData.clear();
    deform(t);
    if (recoilState == 2)
        bend(t);
    if (recoilState == 3)
        recoil(t);
    if (!BendFlag)
        turnStart();

    publishRail();
    sampleCount = static_cast<std::int32_t>(targetPositions.length());
    placeEditPoints(tensileTarget());
    return MS::kSuccess;
}

void ZqRail::publishRail()
{
    double a = 0.0, b = 1.0;
    knotDomain(*path, a, b);
    path->points = sampleParams;
    path->numPoints = static_cast<int>(sampleParams.length());
    path->buildUniformKnots(a, b);
    Curve* shown = static_cast<Curve*>(outCurve);
    if (!shown)
        return;
    shown->points = targetPositions;
    shown->numPoints = static_cast<int>(targetPositions.length());
    shown->buildUniformKnots(a, b);
    // The samples of a periodic path meet at its seam but are not wrapped the way a periodic
    // curve's CVs are, so the shown rail is a closed curve with clamped knots.
    if (shown->form == MFnNurbsCurve::kPeriodic)
        shown->form = MFnNurbsCurve::kClosed;
}

bool ZqRail::KeptSamples::hold(std::uint64_t shapeNow, const MPointArray& paramsNow,
                               const std::vector<bool>& normalsNow) const
{
    return shapeNow != 0 && shapeNow == shape && points.length() == paramsNow.length() &&
           withNormal == normalsNow && samebits::same(paramsNow, params);
}

void ZqRail::KeptSamples::restart(unsigned count)
{
    shape = 0;
    points.setLength(count);
    normals.setLength(count);
}

void ZqRail::KeptSamples::made(std::uint64_t shapeNow, const MPointArray& paramsNow,
                               const std::vector<bool>& normalsNow)
{
    if (shapeNow == 0)
        return;
    shape = shapeNow;
    params = paramsNow;
    withNormal = normalsNow;
}

MStatus ZqRail::deform(MTime)
{
    // Sized once and filled in place: the arrays keep their storage from frame to frame.
    const unsigned count = sampleParams.length();
    deformDistances.setLength(count);
    targetPositions.setLength(count);
    sourcePositions.setLength(count);
    sourceNormals.setLength(count);
    targetNormals.setLength(count);
    // Each sample's point with its normal, which the rings ask for next: one evaluation. The rings
    // of a bent rail stand on the source surface: there the target's normal is needed only to lift
    // the point.
    sourceWithNormal.assign(count, true);
    targetWithNormal.resize(count);
    targetNormalsFound = true;
    for (unsigned i = 0; i < count; ++i) {
        targetWithNormal[i] = !(BendFlag && sampleParams[i].z + NormalOffset == 0.0);
        targetNormalsFound = targetNormalsFound && targetWithNormal[i];
    }
    // A surface that keeps its shape gives the samples what it gave them last time. The rail keeps
    // those answers itself, so a surface whose shape moves is evaluated straight away, with no
    // look-up among its own kept evaluations.
    auto* const source = dynamic_cast<Surface*>(sourceSurface);
    auto* const target = dynamic_cast<Surface*>(deformTarget);
    const std::uint64_t sourceShape = source ? source->keptShape() : 0;
    const std::uint64_t targetShape = target ? target->keptShape() : 0;
    const bool sourceHeld = keptSource.hold(sourceShape, sampleParams, sourceWithNormal);
    const bool targetHeld = keptTarget.hold(targetShape, sampleParams, targetWithNormal);
    if (!sourceHeld)
        keptSource.restart(count);
    if (!targetHeld)
        keptTarget.restart(count);
    // Sample i's point and normal (left as it is where none is asked for) on one surface.
    const auto evaluate = [this](ZqModel* model, Surface* surface, std::uint64_t shape, KeptSamples& kept, bool held,
                                 unsigned i, bool withNormal, MPoint& p, MVector& n) {
        if (held) {
            p = kept.points[i];
            n = kept.normals[i];
            return;
        }
        const MPoint& s = sampleParams[i];
        if (shape != 0) {
            surface->evaluateNow(s.x, s.y, MSpace::kObject, p, withNormal ? &n : nullptr);
            kept.points[i] = p;
            kept.normals[i] = n;
        } else if (withNormal) {
            model->pointAndNormalAt(s.x, s.y, MSpace::kObject, p, n);
        } else {
            p = model->pointAtParam(s.x, s.y, 0.0, MSpace::kObject);
        }
    };
    for (unsigned i = 0; i < count; ++i) {
        const double h = sampleParams[i].z + NormalOffset;
        MPoint pt, ps;
        MVector nt, ns;
        evaluate(deformTarget, target, targetShape, keptTarget, targetHeld, i, targetWithNormal[i], pt, nt);
        if (targetWithNormal[i])
            targetNormals[i] = nt;
        evaluate(sourceSurface, source, sourceShape, keptSource, sourceHeld, i, true, ps, ns);
        sourceNormals[i] = ns;
        if (h != 0.0) {
            pt += h * nt;
            ps += h * ns;
        }
        const double distance = pt.distanceTo(ps);
        deformDistances[i] = distance;
        targetPositions[i] = pt;
        sourcePositions[i] = ps;
        if (BendFlag && recoilState == 0 && std::fabs(distance) > 0.05)
            recoilState = 2;
    }
    if (!sourceHeld)
        keptSource.made(sourceShape, sampleParams, sourceWithNormal);
    if (!targetHeld)
        keptTarget.made(targetShape, sampleParams, targetWithNormal);
    deformedTarget = deformTarget;
    deformedSource = sourceSurface;
    deformedOffset = NormalOffset;
    return MS::kSuccess;
}

void ZqRail::turnChain()
{
    const unsigned n = targetPositions.length();
    chainCurrent = true;
    const bool restHeld =
        chainTurned.length() == n && chainBelow.size() >= n && samebits::same(sourcePositions, chainRest);
    if (restHeld && samebits::same(linkTurns, chainTurns)) {
        for (unsigned b = 1; b < n; ++b)
            targetPositions[b] = chainTurned[b];
        return;
    }
    // Turning every sample above link a, for a from the top down, leaves sample b turned by the
    // links b - 1 down to 1 in that order: one running product instead of a pass per link.
    chainBelow.resize(n);
    MMatrix below;
    for (unsigned b = 0; b < n; ++b) {
        chainBelow[b] = below;
        if (b == 0)
            continue;
        targetPositions[b] = sourcePositions[b] * below;
        below = sweepmath::affineProduct(turnAbout(sourcePositions[b], linkTurns[b]), below);
    }
    if (!restHeld)
        chainRest = sourcePositions;
    // The link turns are handed over rather than copied: every update writes its own before it
    // turns the chain again.
    chainTurns.swap(linkTurns);
    chainTurned = targetPositions;
}

void ZqRail::anchorChain()
{
    const MVector o = targetPositions[0] - sourcePositions[0];
    for (unsigned i = 1; i < targetPositions.length(); ++i)
        targetPositions[i] += o;
}

MStatus ZqRail::bend(MTime t)
{
    const unsigned n = targetPositions.length();
    if (n < 2)
        return MS::kSuccess;
    if (RecoilOption == 1) {
        const int liveCVs = path->pointCount();
        for (unsigned i = 1; static_cast<int>(i) < liveCVs && i < n; ++i) {
            if (deformDistances[i] > RecoilDelta) {
                recoilState = 3;
                recoilStartFrame = static_cast<std::int32_t>(t.value());
                break;
            }
        }
    } else if (RecoilOption == 2 && brokenCount > 0) {
        recoilState = 3;
        recoilStartFrame = static_cast<std::int32_t>(t.value());
    }

    linkTurns.resize(n);
    for (unsigned a = n - 1; a >= 1; --a) {
        const MVector r = sourcePositions[a] - sourcePositions[a - 1];
        const MVector d = targetPositions[a] - sourcePositions[a - 1];
        bendAxes[a] = d;
        bendAngles[a] = deformDistances[a] * BendMagnitude;
        linkTurn(a, r, d, bendAngles[a]);
    }
    makeLinkTurns(n);
    chainCurrent = false;
    // The update that starts the recoil computes the turns but leaves the rail to recoil.
    if (recoilState == 2)
        turnChain();
    anchorChain();
    return MS::kSuccess;
}

MStatus ZqRail::recoil(MTime t)
{
    const unsigned n = targetPositions.length();
    if (n < 2)
        return MS::kSuccess;
    const double delta = t.value() - recoilStartFrame;
    const double fader = recoilRamp.evaluate(delta);
    const double amount = UseRecoilGraphFlag ? fader * RecoilMagnitude
                                              : fader * std::sin(delta * RecoilFrequency / 3.82) * RecoilMagnitude;
    linkTurns.resize(n);
    for (unsigned a = n - 1; a >= 1; --a) {
        const MVector r = sourcePositions[a] - sourcePositions[a - 1];
        linkTurn(a, r, bendAxes[a], amount + bendAngles[a]);
    }
    makeLinkTurns(n);
    chainCurrent = false;
    turnChain();
    anchorChain();
    // Time went back before the recoil began: start over from rest (the cuts stay).
    if (recoilStartFrame > t.value())
        reset();
    return MS::kSuccess;
}

MStatus ZqRail::turnStart()
{
    if (sourcePositions.length() < 2)
        return MS::kSuccess;
    const MVector d = sourcePositions[1] - sourcePositions[0];
    const MVector nrm = deformTarget->normalAt(sampleParams[0].x, sampleParams[0].y, MSpace::kObject);
    bendAxes[0] = nrm;
    bendAngles[0] = AngleOffset;
    setBendTurn(0, partialTurn(d, nrm, AngleOffset));
    return MS::kSuccess;
}

void ZqRail::noteRingFrames(unsigned count, std::function<const MMatrix*(unsigned)> frame)
{
    ringFrames = std::move(frame);
    ringFramesDue = count;
}

const MVectorArray& ZqRail::frameRotations()
{
    if (frameAngles.length() < ringFramesDue)
        frameAngles.setLength(ringFramesDue);
    for (unsigned i = 0; i < ringFramesDue; ++i)
        if (const MMatrix* frame = ringFrames(i))
            frameAngles[i] = eulerOf(*frame);
    ringFramesDue = 0;
    return frameAngles;
}

const MVectorArray* ZqRail::railNormals(bool source) const
{
    if (!deformedTarget || deformedTarget != deformTarget || deformedSource != sourceSurface)
        return nullptr;
    const MVectorArray& normals = source ? sourceNormals : targetNormals;
    if (normals.length() != sampleParams.length() || (!source && !targetNormalsFound))
        return nullptr;
    return &normals;
}

MStatus ZqRail::latchFrame(MTime)
{
    previousTargetPositions = targetPositions;
    debrisData.clear();
    previousTargetTransform = targetTransform;
    previousDeformDistances = deformDistances;
    remainingLatch = remainingCount;
    if (remainingLatch == 0)
        finished = true;
    return MS::kSuccess;
}

std::unique_ptr<DebrisData> ZqRail::debrisSnapshot() const
{
    return std::make_unique<DebrisData>(debrisData);
}
