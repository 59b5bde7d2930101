#include "debris/ZqGlue.h"

#include "debris/RotationMath.h"
#include "debris/ZqParticle.h"
#include "foundation/ZqModel.h"
#include "foundation/ZqRigidBodyData.h"

#include <maya/MDistance.h>
#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <cmath>

namespace {

// The orthonormal frame of a surface point from its u and v tangents: rows X, Y, Z.
MMatrix surfaceFrame(const MVector& tangentU, const MVector& tangentV)
{
    const MVector z = (tangentU ^ tangentV).normal();
    const MVector x = (tangentV ^ z).normal();
    const MVector y = (z ^ x).normal();
    MMatrix m;
    const MVector rows[3] = {x, y, z};
    for (unsigned r = 0; r < 3; ++r) {
        m(r, 0) = rows[r].x;
        m(r, 1) = rows[r].y;
        m(r, 2) = rows[r].z;
        m(r, 3) = 0.0;
    }
    m(3, 0) = m(3, 1) = m(3, 2) = 0.0;
    m(3, 3) = 1.0;
    return m;
}

MVector asVector(const MPoint& p)
{
    return MVector(p.x, p.y, p.z);
}

MMatrix rotateMatrixOf(const MMatrix& m)
{
    return MTransformationMatrix(m).asRotateMatrix();
}

} // namespace

ZqGlue::ZqGlue(ZqParticle* binding) : glued(new BitArray(1)), particles(binding) {}

ZqGlue::~ZqGlue() = default;

ZqRigidBodyData* ZqGlue::piece(unsigned i) const
{
    if (!pieceTable || i >= pieceCount || i >= pieceTable->size())
        return nullptr;
    return (*pieceTable)[i].get();
}

ZqModel* ZqGlue::pressureOr(bool wanted) const
{
    return wanted && targetSurfaces[1] ? targetSurfaces[1] : target();
}

MStatus ZqGlue::reset()
{
    nextParticle = 0;
    framesPerSecond = MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());
    glued.reset(new BitArray(pieceCount + 100));
    const unsigned n = pieceCount;
    ages = MIntArray(n, 0);
    firstParticles = MIntArray(n, 0);
    for (MVectorArray* a : {&rotations, &translations, &offsets, &anchors, &referenceTangentsU, &referenceTangentsV,
                            &axes, &previousRotations, &angularVelocities, &linearVelocities, &startPositions})
        *a = MVectorArray(n, MVector(0.0, 0.0, 0.0));
    us = MDoubleArray(n, 0.0);
    vs = MDoubleArray(n, 0.0);
    lastPoints = MPointArray(n, MPoint(0.0, 0.0, 0.0, 1.0));
    for (unsigned i = 0; i < n; ++i) {
        const ZqRigidBodyData* p = piece(i);
        if (!p || !p->valid || !source() || !target())
            continue;
        startPositions[i] = p->outTranslation;
        glued->set(i, true);
        double u = 0.0, v = 0.0;
        target()->closestPoint(MPoint(startPositions[i]), MSpace::kObject, nullptr, nullptr, nullptr, &u, &v);
        us[i] = u;
        vs[i] = v;
        const MPoint anchor = target()->pointAtParam(u, v, 0.0, MSpace::kObject);
        lastPoints[i] = anchor;
        anchors[i] = asVector(anchor);
        offsets[i] = startPositions[i] - anchors[i];
        source()->tangentsAt(u, v, MSpace::kObject, referenceTangentsU[i], referenceTangentsV[i]);
    }
    random.seed(seed);
    return MS::kSuccess;
}

MStatus ZqGlue::update(MTime now)
{
    time = now;
    for (unsigned i = 0; i < pieceCount && i < ages.length(); ++i) {
        if (!glued->test(i))
            continue;
        if (ages[i] <= 0) {
            followSurface(static_cast<int>(i));
        } else {
            followParticles(static_cast<int>(i));
            ages[i] += 1;
        }
    }
    previousTransform = transform2;
    return MS::kSuccess;
}

MStatus ZqGlue::followSurface(int index)
{
    const unsigned i = static_cast<unsigned>(index);
    const ZqRigidBodyData* p = piece(i);
    if (!p || !source() || !target())
        return MS::kSuccess;
    const double u = us[i], v = vs[i];
    const MVector normal = target()->normalAt(u, v, MSpace::kObject);
    const MPoint sourcePoint = source()->pointAtParam(u, v, 0.0, MSpace::kObject);
    const MPoint targetPoint = target()->pointAtParam(u, v, 0.0, MSpace::kObject);

    // The turn of the target frame against the source frame, applied to the source's own turn
    // since the start.
    MVector su, sv, tu, tv;
    source()->tangentsAt(u, v, MSpace::kObject, su, sv);
    target()->tangentsAt(u, v, MSpace::kObject, tu, tv);
    const MMatrix a = surfaceFrame(referenceTangentsU[i], referenceTangentsV[i]);
    const MMatrix s = surfaceFrame(su, sv);
    const MMatrix t = surfaceFrame(tu, tv);
    const MMatrix r = (s.inverse() * t) * (a.inverse() * s);
    const MTransformationMatrix turn(r);
    rotations[i] = eulerOf(r);
    const MMatrix rr = turn.asRotateMatrix();
    translations[i] = (asVector(targetPoint) - anchors[i]) - (offsets[i] - offsets[i] * rr) +
                      (startPositions[i] - startPositions[i] * rr);

    const bool pressureCompared = p->tensileOption == 1;
    const MPoint compared =
        pressureCompared ? pressureOr(true)->pointAtParam(u, v, 0.0, MSpace::kObject) : targetPoint;
    const double distance = (compared - sourcePoint).length();
    bool snap = false;
    switch (p->snapOption) {
    case 1:
        snap = distance > MDistance::uiToInternal(p->tensile);
        break;
    case 2:
        snap = currentTimeValue > p->snapTime;
        break;
    case 3:
        snap = stretchExceeds(index, p->tensile);
        break;
    default:
        break;
    }
    if (snap) {
        MVector direction;
        switch (p->trajectoryOption) {
        case 0:
            direction = targetPoint - sourcePoint;
            if (direction.length() <= 0.001)
                direction = normal;
            break;
        case 2:
            direction = pressureOr(true)->pointAtParam(u, v, 0.0, MSpace::kObject) - sourcePoint;
            if (direction.length() <= 0.001)
                direction = pressureOr(true)->normalAt(u, v, MSpace::kObject);
            break;
        case 3:
            direction = pressureOr(true)->normalAt(u, v, MSpace::kObject);
            break;
        default:
            direction = normal;
            break;
        }
        const double moved = (compared - lastPoints[i]).length();
        const MMatrix targetMatrix = transform2.asMatrix();
        MVector velocity = (direction.normal() * moved) * targetMatrix +
                           (transform2.getTranslation(MSpace::kWorld) - previousTransform.getTranslation(MSpace::kWorld));
        velocity = velocity * p->snapDamping * framesPerSecond;
        const MPoint position =
            MPoint(startPositions[i] * rotationMatrix(rotations[i]) + translations[i]) * targetMatrix;
        releasePiece(index, position, velocity);
    }
    lastPoints[i] = compared;
    previousTransform = transform;
    previousRotations[i] = rotations[i];
    return MS::kSuccess;
}

bool ZqGlue::stretchExceeds(int index, double threshold)
{
    const unsigned i = static_cast<unsigned>(index);
    const ZqRigidBodyData* p = piece(i);
    if (!p || !source() || !target())
        return false;
    const double u = us[i], v = vs[i], e = 0.01;
    ZqModel* compared = pressureOr(p->tensileOption == 1);
    auto diagonals = [&](ZqModel* m, double& d1, double& d2) {
        d1 = (m->pointAtParam(u + e, v + e, 0.0, MSpace::kObject) - m->pointAtParam(u - e, v - e, 0.0, MSpace::kObject))
                 .length();
        d2 = (m->pointAtParam(u + e, v - e, 0.0, MSpace::kObject) - m->pointAtParam(u - e, v + e, 0.0, MSpace::kObject))
                 .length();
    };
    double d1, d2, e1, e2;
    diagonals(source(), d1, d2);
    diagonals(compared, e1, e2);
    return std::abs(d1 - e1) > threshold || std::abs(d2 - e2) > threshold;
}

void ZqGlue::releasePiece(int index, MPoint position, MVector velocity)
{
    const unsigned i = static_cast<unsigned>(index);
    const ZqRigidBodyData* p = piece(i);
    if (!p)
        return;
    const MVector eulerChange = eulerOf(transform.asMatrix()) - eulerOf(previousTransform.asMatrix());
    // Seven draws, whatever the factors, so that later releases see the same values.
    double r[7];
    for (double& draw : r)
        draw = random.next();

    const double speed = velocity.length();
    releaseSpeed = speed + p->randomVelocity * speed * (0.5 - r[0]);
    MVector v = velocity.normal();
    v.x += p->randomTrajectory * (0.5 - r[1]);
    v.y += p->randomTrajectory * (0.5 - r[2]);
    v.z += p->randomTrajectory * (0.5 - r[3]);
    v = v.normal() * releaseSpeed;

    const MMatrix targetMatrix = transform2.asMatrix();
    const MMatrix l = rotateMatrixOf(p->pivotMatrix) * rotationMatrix(rotations[i]) * rotateMatrixOf(targetMatrix);
    const MVector centre = asVector(p->centre);
    const MVector a = (asVector(p->chordStart) - centre) * l;
    const MVector b = (asVector(p->chordEnd) - centre) * l;
    const MVector mid = (a + b) * 0.5;

    MVector w = ((rotations[i] - previousRotations[i]) * targetMatrix) * framesPerSecond;
    w = w * p->inheritedRotation + eulerChange * p->inheritedRotation;
    w.x += p->randomRotation * r[4];
    w.y += p->randomRotation * r[5];
    w.z += p->randomRotation * r[6];
    w = w * p->snapDamping;
    const MVector spinA = (mid - a) ^ (w * 24.0);
    const MVector spinB = (mid - b) ^ (w * 24.0);

    const int n = nextParticle;
    if (particles) {
        particles->emitParticle(position + a, v + spinA, 0, p->bodyId);
        particles->emitParticle(position + b, v + spinB, 0, p->bodyId);
        particles->addSpring(n, asVector(p->chordStart), v + spinA, n + 1, asVector(p->chordEnd), v + spinB);
    }
    ages[i] = 1;
    firstParticles[i] = n;
    axes[i] = b - a;
    nextParticle = n + 2;
    angularVelocities[i] = w;
    linearVelocities[i] = v;
}

MStatus ZqGlue::followParticles(int index)
{
    const unsigned i = static_cast<unsigned>(index);
    const int k = firstParticles[i];
    if (!particles || k < 0 || static_cast<unsigned>(k) + 1 >= particles->particleCount())
        return MS::kFailure;
    const MVector pA = particles->copyDataVectorAt(k);
    const MVector pB = particles->copyDataVectorAt(k + 1);
    const MVector mid = (pA + pB) * 0.5;
    const MVector axis = pB - pA;
    const MMatrix targetMatrix = transform2.asMatrix();
    const MMatrix inverseTurn = rotateMatrixOf(targetMatrix).inverse();
    const MQuaternion turn(axes[i] * inverseTurn, axis * inverseTurn, 1.0);
    const MVector& current = rotations[i];
    const MEulerRotation before(current, MEulerRotation::kXYZ);
    MEulerRotation e = before * turn;
    if (current.x != 0.0 || current.y != 0.0 || current.z != 0.0)
        e = e.closestSolution(before);
    translations[i] = mid * targetMatrix.inverse() - startPositions[i] * e.asMatrix() -
                      transform2.getTranslation(MSpace::kTransform);
    rotations[i] = e.asVector();
    axes[i] = axis;
    angularVelocities[i] = MVector(0.0, 0.0, 0.0);
    linearVelocities[i] = MVector(0.0, 0.0, 0.0);
    previousRotations[i] = rotations[i];
    return MS::kSuccess;
}
