// Released pieces and the small prism fragments become debris records: launch state, mesh,
// particle layout and rigid-body box. The random draws are taken in a fixed order so that the
// same seed and the same frames give the same debris.
#include "slab/Rock.h"

#include "foundation/BestFit.h"

#include <maya/MEulerRotation.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <cmath>

namespace {

// Maya matrices act on row vectors, so the translation sits in row 3 rather than in the last
// column.
MVector translationOf(const MMatrix& m)
{
    return MVector(m(3, 0), m(3, 1), m(3, 2));
}

// Multiplies by the upper 3x3 part only, so translation never reaches a direction or velocity.
// Scale in the matrix still applies, and the result can differ in length from the input.
MVector rotated(const MVector& v, const MMatrix& m)
{
    return MVector(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                   v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}

// The angles are in radians. Vectors that already point the same way give a zero rotation.
MVector eulerBetween(const MVector& from, const MVector& to)
{
    const MEulerRotation e = MQuaternion(from, to).asEulerRotation();
    return MVector(e.x, e.y, e.z);
}

// The oriented box of the builder's first `count` points: half extents, Euler rotation and
// translation of its frame. A box too thin in every direction falls back to the axis-aligned
// box when `fallback` is set.
void bodyBox(const MPointArray& points, unsigned count, bool fallback, MFloatVector& half, MVector& rotation,
             MVector& translation)
{
    // Points are packed as three consecutive floats, which is the 12-byte stride passed to the fit
    // below.
    std::vector<float> xyz;
    xyz.reserve(3 * count);
    for (unsigned k = 0; k < count; ++k) {
        xyz.push_back(static_cast<float>(points[k].x));
        xyz.push_back(static_cast<float>(points[k].y));
        xyz.push_back(static_cast<float>(points[k].z));
    }
    Vec4f size;
    Matrix4f frame;
    bestFitBox(count, xyz.data(), 12, size, frame, true);
    // The fit reports full edge lengths, while the rigid body takes half extents.
    half = MFloatVector(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
    MMatrix box(frame.m);
    // All three half extents must be tiny before the fit is dropped, so a flat or needle-like
    // piece keeps its oriented box. The replacement uses an identity frame, so rotation and
    // translation come out as zero.
    if (fallback && half.x < 0.0001f && half.y < 0.0001f && half.z < 0.0001f) {
        float lo[3] = {100000.0f, 100000.0f, 100000.0f}, hi[3] = {-100000.0f, -100000.0f, -100000.0f};
        for (unsigned k = 0; k < count; ++k)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], xyz[3 * k + static_cast<unsigned>(a)]);
                hi[a] = std::max(hi[a], xyz[3 * k + static_cast<unsigned>(a)]);
            }
        half = MFloatVector((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
        box = MMatrix::identity;
    }
    const MTransformationMatrix tm(box);
    double angles[3];
    MTransformationMatrix::RotationOrder order;
    tm.getRotation(angles, order);
    rotation = MVector(angles[0], angles[1], angles[2]);
    translation = tm.getTranslation(MSpace::kTransform);
}

} // namespace

// Builds a direction in object space, using centre.x and centre.y as surface parameters. Options 1
// and 3 take a surface normal; option 2 and the default take the offset from the source surface to
// the pressure or deformed surface. A null pressureModel means the deformed surface stands in. No
// random draws happen here, so changing the option leaves the random sequence alone.
MVector Rock::launchDirection(const MVector& centre, ZqModel* pressureModel, bool normalFallbackToDeform)
{
    ZqModel& deform = *targetSurfaces[0];
    ZqModel* pressure = pressureModel ? pressureModel : &deform;
    const double u = centre.x, v = centre.y;
    MVector d;
    switch (debrisTrajectoryOption) {
    case 1:
        d = deform.normalAt(u, v, MSpace::kObject);
        break;
    case 2:
        d = pressure->pointAtParam(u, v, 0.0, MSpace::kObject) - sourceSurface->pointAtParam(u, v, 0.0, MSpace::kObject);
        // Where the surfaces nearly touch, the offset has no usable direction, so the normal of
        // the same surface replaces it. The negated test also catches a NaN length, which a plain
        // "less than" would let through.
        if (!normalFallbackToDeform && !(d.length() > 0.001))
            d = pressure->normalAt(u, v, MSpace::kObject);
        break;
    case 3:
        d = pressure->normalAt(u, v, MSpace::kObject);
        break;
    default:
        d = deform.pointAtParam(u, v, 0.0, MSpace::kObject) - sourceSurface->pointAtParam(u, v, 0.0, MSpace::kObject);
        if (!normalFallbackToDeform && !(d.length() > 0.001))
            d = deform.normalAt(u, v, MSpace::kObject);
        break;
    }
    // With the flag set, the substitute is the deformed surface's normal whichever option was
    // chosen. This must come before normalizing, because afterwards the length no longer tells a
    // short offset from a long one.
    if (normalFallbackToDeform && d.length() < 0.001)
        d = deform.normalAt(u, v, MSpace::kObject);
    d.normalize();
    return d;
}

// Each component is amount * (0.5 - draw), so amount 2 with a draw of 0.25 gives 0.5. Three draws
// are used even when amount is zero, so turning a spread off does not shift later draws. Separate
// statements fix the x, y, z order, which constructor arguments would not guarantee.
MVector Rock::randomSpread(double amount)
{
    MVector d;
    d.x = amount * (0.5 - random.next());
    d.y = amount * (0.5 - random.next());
    d.z = amount * (0.5 - random.next());
    return d;
}

// Rescales the builder's UVs in place, so it must run once per fill; a second call would map them
// again. With minimum 2, range 4, texture length 2 and offset 0.1, a value of 3 becomes 0.25, then
// 0.6. Both ranges must be non-zero.
void Rock::mapBuilderUVs(float uMin_, float uRange_, float vMin_, float vRange_)
{
    for (unsigned k = 0; k < meshBuilder.uValues.length(); ++k) {
        meshBuilder.uValues[k] = (meshBuilder.uValues[k] - uMin_) / uRange_ * texULength + texUOffset;
        meshBuilder.vValues[k] = (meshBuilder.vValues[k] - vMin_) / vRange_ * texVLength + texVOffset;
    }
}

// Turns one piece into a debris record in a strict order: fill the builder, work out speed and
// spin from the undamaged chord, apply the damage matrix, recentre the points, then derive world
// placement and the body box. Seven values are drawn here: three for direction, one for speed,
// three for spin. Reordering them changes every later piece.
void Rock::releasePiece(int i, float uMin_, float uRange_, float vMin_, float vRange_)
{
    RockPiece& p = rockMesh->piece(i);
    const unsigned ui = static_cast<unsigned>(i);
    meshBuilder.clear();
    meshBuilder.points = p.currentPoints;
    meshBuilder.vertexCount = static_cast<int>(p.currentPoints.length());
    meshBuilder.referencePoints = p.points;
    meshBuilder.polygonCount = static_cast<int>(p.polygonCount);
    meshBuilder.polygonCounts = p.polygonCounts;
    meshBuilder.polygonConnects = p.polygonConnects;
    meshBuilder.faceValues = p.faceTypes;
    meshBuilder.uValues = p.uArray;
    meshBuilder.vValues = p.vArray;
    meshBuilder.uvCounts = p.uvCounts;
    meshBuilder.uvIds = p.uvIds;
    meshBuilder.vectors = p.currentNormals;
    mapBuilderUVs(uMin_, uRange_, vMin_, vRange_);

    ZqModel& source = *sourceSurface;
    ZqModel& measure = *tensileTarget();
    const MVector& a = p.surfaceCoords[static_cast<unsigned>(p.chordStart)];
    const MVector& b = p.surfaceCoords[static_cast<unsigned>(p.chordEnd)];
    // The gap between the tensile target and the source surface at each chord end. The two gaps
    // later decide how unevenly the ends move.
    const double dA = measure.pointAtParam(a.x, a.y, 0.0, MSpace::kObject)
                          .distanceTo(source.pointAtParam(a.x, a.y, 0.0, MSpace::kObject));
    const double dB = measure.pointAtParam(b.x, b.y, 0.0, MSpace::kObject)
                          .distanceTo(source.pointAtParam(b.x, b.y, 0.0, MSpace::kObject));

    const MVector pc = pieceCentres[ui];
    MVector d = launchDirection(pc, targetSurfaces[1], false);
    d += randomSpread(debrisRandTraj);
    d = rotated(d, worldDamageMatrix);
    const MMatrix M = transform.asMatrix();
    // The transform's travel since the previous step, scaled by the inherited amount. It bends the
    // direction here and its length is added to the speed below.
    const MVector m = (translationOf(M) - translationOf(previousTransform.asMatrix())) * debrisInheritedMot;
    d += m;

    // Distance gained in this step, not total distance, so a piece that has been opening slowly
    // leaves slowly.
    double s = releaseDelta[ui] - previousReleaseDelta[ui] + m.length();
    // Varies the speed around its own value. With s = 10, a variation of 0.4 and a draw of 0.75,
    // the result is 10 + 2 - 3 = 9.
    s = s + s * debrisRandVel * 0.5 - random.next() * s * debrisRandVel;
    s = debrisDamping * s * framesPerSecond * inverseDeltaTime;
    double sA = s, sB = s;
    // Splits the speed by gap, then shifts both ends equally until the slower one moves at s,
    // which keeps their difference. With dA = 3, dB = 1, inherited rotation 1 and s = 8, the
    // shares are 6 and 2; adding 6 to both gives 12 and 8. When both gaps are zero the division is
    // skipped and both ends keep s.
    if (dA + dB != 0.0) {
        sA = dA / (dA + dB) * debrisInheritedRot * s;
        sB = dB / (dA + dB) * debrisInheritedRot * s;
        if (s - sA > s - sB) {
            sB += s - sA;
            sA = s;
        } else {
            sA += s - sB;
            sB = s;
        }
    }
    // Only the direction of d is used from here on; the speeds come from s, sA and sB.
    const MVector dir = d.normal();
    MVector v = dir * s, vA = dir * sA, vB = dir * sB;
    const MVector omega = randomSpread(debrisRandRot);

    const unsigned ia = static_cast<unsigned>(p.chordStart), ib = static_cast<unsigned>(p.chordEnd);
    {
        const MPoint PA = meshBuilder.points[ia], PB = meshBuilder.points[ib];
        const MPoint mid = PA + (PB - PA) * 0.5;
        // The arms from the two ends to the middle are opposite, so the spin adds equal and
        // opposite velocities and leaves the mean of the ends unchanged.
        vA += (mid - PA) ^ omega;
        vB += (mid - PB) ^ omega;
    }
    // The damage matrix must be applied before the chord ends are read again below, since
    // placement and axis are taken from the moved points.
    for (unsigned k = 0; k < meshBuilder.points.length(); ++k)
        meshBuilder.points[k] *= damageMatrix;
    for (unsigned k = 0; k < meshBuilder.referencePoints.length(); ++k)
        meshBuilder.referencePoints[k] *= damageMatrix;
    const MPoint PA = meshBuilder.points[ia], PB = meshBuilder.points[ib];
    const MVector axis = rotated(PB - PA, M);
    const MPoint EA = PA * M, EB = PB * M;
    const MPoint mid = PA + (PB - PA) * 0.5;
    // Points become relative to the chord's middle, and the position carries that middle into the
    // world. EA and EB were taken beforehand and therefore remain true world ends.
    for (unsigned k = 0; k < meshBuilder.points.length(); ++k)
        meshBuilder.points[k] -= MVector(mid);
    const MVector position(mid * M);

    // Only the scale of the source's geometry matrix is applied, so velocities change size without
    // being turned or moved.
    const MMatrix Sc = MTransformationMatrix(source.geometryMatrix).asScaleMatrix();
    v = rotated(v, Sc);
    vA = rotated(vA, Sc);
    vB = rotated(vB, Sc);
    // The pivot lies one frame of travel behind the position: at 24 frames per second, a speed of
    // 48 puts it 2 units back.
    const MVector pivot = position - v / framesPerSecond;
    // The turn from the present chord to the chord after adding each end's velocity once. Equal
    // end velocities leave the chord's direction alone and give zero.
    const MVector angular = eulerBetween(EA - EB, (EA + vA) - (EB + vB));

    const unsigned upper = static_cast<unsigned>(p.upperCount);
    // Each segment end is the middle of a chord-end point and the point upperCount places further
    // in, so ia + upper and ib - upper must both be valid indices.
    const MPoint a0 = meshBuilder.points[ia] * M, a1 = meshBuilder.points[ia + upper] * M;
    const MPoint b0 = meshBuilder.points[ib - upper] * M, b1 = meshBuilder.points[ib] * M;
    const MVector segmentA(a0 + (a1 - a0) * 0.5), segmentB(b0 + (b1 - b0) * 0.5);

    MFloatVector half;
    MVector shapeRotation, shapeTranslation;
    // Measured after recentring, so the box frame is relative to the chord's middle, like the
    // points.
    bodyBox(meshBuilder.points, static_cast<unsigned>(meshBuilder.vertexCount), true, half, shapeRotation,
            shapeTranslation);

    MVectorArray ends, endVelocities;
    ends.append(MVector(EA));
    ends.append(MVector(EB));
    endVelocities.append(vA);
    endVelocities.append(vB);
    debris.appendPiece(position, v, angular, static_cast<float>(pc.x), static_cast<float>(pc.y), angular, axis, 2, 0,
                       rigidFlags[ui], meshBuilder, M, pivot, ends, endVelocities, rbSettings.id, rbSettings.density,
                       rbSettings.bounciness, rbSettings.dynamicFriction, rbSettings.staticFriction,
                       rbSettings.linearDamping, rbSettings.angularDamping, rbSettings.standinOption, half, segmentA,
                       segmentB, shapeRotation, shapeTranslation, rbSettings.solverDelay);
}

// Emits up to n small prisms for one piece. Topology is filled once and shared; points, UVs and
// reference points are rebuilt for each prism. A prism uses 24 random draws, or 28 when
// secDebrisNormPos is off, so that switch changes everything drawn afterwards.
void Rock::releaseSecondaryPiece(int i, int kind, const MIntArray& samples, float uMin_, float uRange_,
                                 float vMin_, float vRange_)
{
    const unsigned ui = static_cast<unsigned>(i);
    RockPiece& p = rockMesh->piece(i);
    // The count asked for, in doubles until it is held: a distance times an amount can be any number.
    double asked = 0.0;
    // Kind 0 scales with distance, so 2.5 times an amount of 3 gives 7 fragments. Kinds 1 and 2
    // use fixed amounts, and any other kind asks for none.
    if (kind == 0)
        asked = secDebrisAmount == 0.0 ? 0.0 : std::trunc(secondaryDistance[ui] * secDebrisAmount);
    else if (kind == 1)
        asked = secDebrisSnapAmt;
    else if (kind == 2)
        asked = secDebrisCrackAmt;
    const unsigned sampleCount = p.outlineU.length();
    // Written as a negated test so that NaN returns here too, before it can reach the integer
    // conversion.
    if (!(asked >= 1.0) || sampleCount == 0)
        return;
    // Takes the tighter of the per-piece cap and what is left of the step's budget. The minimum is
    // taken in doubles because converting an oversized double to int is undefined. If 50 are asked
    // for, the piece cap is 20 and 15 remain, n is 15.
    const int room = std::min(kMostSecondaryPerPiece, kMostSecondaryPerStep - secondaryMade);
    int n = static_cast<int>(std::min(asked, static_cast<double>(std::max(room, 0))));
    // Recorded before the early return, so a request cut down to nothing is still noted. The range
    // check keeps kind inside the array.
    if (asked > n && kind >= 0 && kind <= 2)
        secondaryHeld[kind] = true;
    secondaryMade += n;
    if (n <= 0)
        return;

    meshBuilder.clear();
    // Points 0 to 2 form one end face and 3 to 5 the other. Three quads and two triangles use 3 *
    // 4 + 2 * 3 = 18 indices, the length of both tables. The UV ids address two rows of four,
    // whose fourth column lets the last side close without wrapping back to the first.
    static const int connects[] = {0, 3, 4, 1, 1, 4, 5, 2, 2, 5, 3, 0, 0, 1, 2, 5, 4, 3};
    static const int uvIds[] = {0, 4, 5, 1, 1, 5, 6, 2, 2, 6, 7, 3, 0, 1, 4, 4, 5, 0};
    static const int counts[] = {4, 4, 4, 3, 3};
    meshBuilder.polygonCount = 5;
    for (int c : counts) {
        meshBuilder.polygonCounts.append(c);
        meshBuilder.uvCounts.append(c);
        meshBuilder.faceValues.append(0);
    }
    for (unsigned k = 0; k < 18; ++k) {
        meshBuilder.polygonConnects.append(connects[k]);
        meshBuilder.uvIds.append(uvIds[k]);
    }
    meshBuilder.vectors.clear();
    for (int k = 0; k < 6; ++k)
        meshBuilder.vectors.append(MVector(0.0, 0.0, 0.0));
    meshBuilder.vertexCount = 6;

    ZqModel& deform = *targetSurfaces[0];
    ZqModel& source = *sourceSurface;
    const MMatrix M = transform.asMatrix();
    const MMatrix Minverse = M.inverse();
    const MMatrix Sc = MTransformationMatrix(source.geometryMatrix).asScaleMatrix();
    const MVector pc = pieceCentres[ui];
    const double W = secDebrisWidth, H = secDebrisLength * 0.5;
    for (int f = 0; f < n; ++f) {
        meshBuilder.points.clear();
        meshBuilder.uValues.clear();
        meshBuilder.vValues.clear();
        static const double shape[6][3] = {{1, 1, -1}, {1, -1, -1}, {-1, 0, -1}, {1, 1, 1}, {1, -1, 1}, {-1, 0, 1}};
        for (const auto& c : shape) {
            // Both draws are taken for each corner: r2 scales x and r1 scales z, while y stays at
            // full width. With W = 1, H = 2, r1 = 0.5 and r2 = 0.25, the corner (1, -1, -1)
            // becomes (0.25, -1, -1).
            const double r1 = random.next();
            const double r2 = random.next();
            meshBuilder.points.append(MPoint(c[0] * r2 * W, c[1] * W, c[2] * r1 * H));
        }
        const double scale = secDebrisScaleMin + random.next() * (secDebrisScaleMax - secDebrisScaleMin);
        double angles[3];
        // The draws are used directly as radians.
        angles[0] = random.next();
        angles[1] = random.next();
        angles[2] = random.next();
        MTransformationMatrix turn;
        turn.setRotation(angles, MTransformationMatrix::kXYZ);
        const MMatrix R = turn.asMatrix();
        for (unsigned k = 0; k < 6; ++k)
            meshBuilder.points[k] = MPoint(rotated(MVector(meshBuilder.points[k]) * scale, R));

        // Picks the outline point the fragment leaves from. A non-empty samples list restricts the
        // choice to the outline indices it holds. The draw must stay below 1 to remain in range:
        // with 10 samples, 0.95 selects entry 9.
        const double pick = random.next();
        const unsigned k = samples.length() > 0
                               ? static_cast<unsigned>(samples[static_cast<unsigned>(samples.length() * pick)])
                               : static_cast<unsigned>(sampleCount * pick);
        const double ua = p.outlineU[k], va = p.outlineV[k];
        // Lays out the eight UVs the id table expects, in steps of 0.01 around the outline point.
        // They are fresh for each fragment, so mapping them once per pass is correct.
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < 4; ++c) {
                meshBuilder.uValues.append(static_cast<float>(ua + 0.01 * c));
                meshBuilder.vValues.append(static_cast<float>(va + 0.01 * row));
            }
        mapBuilderUVs(uMin_, uRange_, vMin_, vRange_);

        // Finds the longest of the nine links between the two end faces, which then acts as the
        // chord does for a full piece. Starting at -1 lets even a collapsed prism yield a pair,
        // and the strict comparison keeps the first of equal lengths.
        unsigned t = 0, o = 3;
        double far = -1.0;
        for (unsigned tt = 0; tt < 3; ++tt)
            for (unsigned oo = 3; oo < 6; ++oo) {
                const double dd = meshBuilder.points[tt].distanceTo(meshBuilder.points[oo]);
                if (dd > far) {
                    far = dd;
                    t = tt;
                    o = oo;
                }
            }
        const MPoint pt = meshBuilder.points[t], po = meshBuilder.points[o];

        const MVector ns = rotated(deform.normalAt(ua, va, MSpace::kObject), worldDamageMatrix);
        const MPoint P = deform.pointAtParam(ua, va, 0.0, MSpace::kObject) * worldDamageMatrix + ns * normalOffset;
        MPoint q;
        if (secDebrisNormPos) {
            q = P + ns * secDebrisRandPos;
        } else {
            // The three offsets are drawn before the blend factor, so keep that order. The blend
            // moves from the deformed surface towards the source: an amount of 0.5 and a draw of
            // 0.4 cover 20 percent of the gap.
            MVector w;
            w.x = random.next() * secDebrisRandPos;
            w.y = random.next() * secDebrisRandPos;
            w.z = random.next() * secDebrisRandPos;
            const MPoint Q = source.pointAtParam(ua, va, 0.0, MSpace::kObject) * worldDamageMatrix + ns * normalOffset;
            q = P + (Q - P) * (random.next() * secDebrisRandPos) + w;
        }

        // The base direction comes from the piece's centre, not the chosen outline point, so
        // fragments of one call differ in direction only through the spread added next.
        MVector d = launchDirection(pc, kind == 0 ? targetSurfaces[2] : targetSurfaces[1], true);
        d += randomSpread(secDebrisRandTraj);
        d = rotated(d, worldDamageMatrix);
        const MVector m = (translationOf(M) - translationOf(previousTransform.asMatrix())) * secDebrisInheritedMot;
        d += m;
        // Kind 0 takes its speed from the growth in secondary distance during this step. Other
        // kinds use the length of d, which already includes the spread and the inherited motion.
        double b = kind == 0 ? secondaryDistance[ui] - previousSecondaryDistance[ui] : d.length();
        b += m.length();
        b = b + b * secDebrisRandVel * 0.5 - random.next() * b * secDebrisRandVel;
        // secDebrisDirection is added before damping and the rate factors, so it is scaled by them
        // along with the launch speed.
        MVector v = (d.normal() * b + secDebrisDirection) * secDebrisDamping * framesPerSecond * inverseDeltaTime;
        const MVector omega = randomSpread(secDebrisRandRot);
        const MPoint mid = pt + (po - pt) * 0.5;
        MVector vT = v + ((mid - pt) ^ omega), vO = v + ((mid - po) ^ omega);

        meshBuilder.referencePoints.clear();
        // The builder's points stay around the fragment's own origin, while the reference points
        // are placed at q in the world and then brought into the transform's local space.
        for (unsigned kk = 0; kk < 6; ++kk)
            meshBuilder.referencePoints.append((meshBuilder.points[kk] + MVector(q)) * Minverse);
        const MVector axis = rotated(po - pt, M);
        const MPoint ET = pt + MVector(q), EO = po + MVector(q);
        const MVector position(ET + (EO - ET) * 0.5);
        v = rotated(v, Sc);
        vT = rotated(vT, Sc);
        vO = rotated(vO, Sc);
        const MVector pivot = position - v / framesPerSecond;
        const MVector angular = eulerBetween(ET - EO, (ET + vT) - (EO + vO));

        MFloatVector half;
        MVector shapeRotation, shapeTranslation;
        // No axis-aligned fallback here, so a tiny fragment keeps whatever extents the fit
        // returns.
        bodyBox(meshBuilder.points, 6, false, half, shapeRotation, shapeTranslation);
        MVectorArray ends, endVelocities;
        ends.append(MVector(ET));
        ends.append(MVector(EO));
        endVelocities.append(vT);
        endVelocities.append(vO);
        // A prism's segment is its longest edge between the two end faces, placed in the world.
        debris.appendPiece(position, v, angular, static_cast<float>(pc.x), static_cast<float>(pc.y), angular, axis,
                           2, 1, secDebrisRigidBody, meshBuilder, M, pivot, ends, endVelocities, rbSettings.id,
                           rbSettings.density, rbSettings.bounciness, rbSettings.dynamicFriction,
                           rbSettings.staticFriction, rbSettings.linearDamping, rbSettings.angularDamping,
                           rbSettings.standinOption, half, MVector(ET), MVector(EO), shapeRotation, shapeTranslation,
                           rbSettings.solverDelay);
    }
}
