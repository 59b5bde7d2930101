/*
 * Drives a slab's life: a start-frame build that cuts the deform target's domain into meshed
 * pieces, then a per-frame step that moves, tests and releases them. reset runs grid, pieces,
 * meshing, edge tables, topography and maps in that order, since later stages read what earlier
 * ones store in the pieces and in this class's arrays. step works on that state through the
 * RockMesh, fills the debris list and lays out the output mesh. shiftFrame then turns the current
 * values into the previous ones, so it belongs after everything that reads the debris of the
 * frame. Pieces are numbered from 1, and those marked invalid are skipped after meshing.
 */
#include "slab/Rock.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// An entry's position is tied to its digits: the index is the sum of 8 for digit 0, 4 for 1, 2 for
// 2 and 1 for 3. Index 5 = 4 + 1 therefore names 1 and 3, and index 15 all four. A bar splits an
// entry into two groups. Reordering the entries would break this match.
const char* const kCases[16] = {"",     "C3D",  "B2C",       "B23D",     "A1B",       "A13D|1BC3", "A12C",     "A13D|123",
                                "0AD",  "0AC3", "0AB2|02CD", "0AB2|023", "01BD",      "013|1BC3",  "012|02CD", "0123"};

} // namespace

Rock::Rock()
{
    for (const char* text : kCases)
        caseTable.append(MString(text));
}

Rock::~Rock() = default;

// The cast is unchecked: the model in slot 0 must really be a Surface. A null slot comes back as
// null.
Surface* Rock::deformSurface() const
{
    return static_cast<Surface*>(targetSurfaces[0]);
}

// Asking for the pressure target without connecting one falls back to the deform target, so the
// result is null only when slot 0 is.
ZqModel* Rock::tensileTarget() const
{
    if (debrisTensileOption == 1 && targetSurfaces[1])
        return targetSurfaces[1];
    return targetSurfaces[0];
}

// The checks past the first two read uRange, vRange and deformFn, so readDomain must have run and
// deformFn must be attached. reset calls this early only when a pointer is missing, which returns
// before those are touched.
bool Rock::buildInputsUsable()
{
    if (!sourceSurface || !targetSurfaces[0]) {
        refuseBuild(std::string("no ") + (sourceSurface ? "deform target" : "source") +
                    " surface connected, nothing to build");
        return false;
    }
    if (!rockMesh) {
        refuseBuild("no output mesh, nothing to build");
        return false;
    }
    // Written as a negated comparison so that a NaN range is refused too; isfinite catches the
    // infinite ones.
    if (!(uRange > 0.0) || !(vRange > 0.0) || !std::isfinite(uRange) || !std::isfinite(vRange)) {
        refuseBuild("the deform target has an empty parameter domain, nothing to build");
        return false;
    }
    // A surface whose control points all lie on one line (or one point) spans no area: the
    // pieces would have no shape and every normal would be undefined.
    MPointArray cvs;
    deformFn.getCVs(cvs);
    const unsigned n = cvs.length();
    double far = 0.0;
    unsigned a = 0, b = 0;
    // Finds the control point farthest from the first one; a stays 0, so the line tested below
    // starts at cvs[0].
    for (unsigned i = 1; i < n; ++i) {
        const double d = cvs[i].distanceTo(cvs[0]);
        if (d > far) {
            far = d;
            b = i;
        }
    }
    double spread = 0.0;
    if (far > 0.0) {
        const MVector axis = (cvs[b] - cvs[a]) / far;
        // Removes from each offset its part along the axis and keeps the longest remainder. For
        // points (0,0,0), (4,0,0) and (2,3,0), far is 4, the axis is x, and the third point leaves
        // (0,3,0), so spread is 3.
        for (unsigned i = 0; i < n; ++i) {
            const MVector d = cvs[i] - cvs[a];
            spread = std::max(spread, (d - axis * (d * axis)).length());
        }
    }
    // The tolerance grows with the surface but never drops below 1e-9. With no points, or all of
    // them coincident, spread is still 0 and the build is refused.
    if (!(spread > 1e-9 * std::max(far, 1.0))) {
        refuseBuild("the deform target has no area, nothing to build");
        return false;
    }
    // Forgetting the reason lets the same one be reported again if it returns after a good build.
    buildRefusal.clear();
    return true;
}

void Rock::refuseBuild(const std::string& why)
{
    // The node rebuilds at every start frame: the same reason is said once, not at each.
    if (why == buildRefusal)
        return;
    buildRefusal = why;
    warn(why);
}

void Rock::warn(const std::string& text) const
{
    MGlobal::displayWarning(MString((label() + ": " + text).c_str()));
}

std::string Rock::label() const
{
    if (node.isNull())
        return "Slab";
    return std::string("Slab ") + MFnDependencyNode(node).name().asChar();
}

void Rock::readDomain()
{
    periodicU = periodicV = false;
    MDoubleArray knots;
    // Works on whatever knots holds, so the array must be refilled before each call. A periodic
    // form has its leading negative knots skipped and as many dropped at the end: -2, -1, 0, 1, 2,
    // 3, 4, 5, 6 gives k = 2, low 0, high knots[6] = 4 and range 4. Other forms run from first
    // knot to last.
    auto domain = [&](bool periodic, double& low, double& high, double& range, bool& flag) {
        const unsigned count = knots.length();
        unsigned k = 0;
        if (periodic) {
            while (k < count && knots[k] < 0.0)
                ++k;
            flag = true;
        }
        // Keeps the unsigned index of high from wrapping or falling before low. The zero range set
        // here makes buildInputsUsable refuse the build.
        if (count == 0 || count < 2 * k + 1) {
            low = high = range = 0.0;
            return;
        }
        low = knots[k];
        high = knots[count - k - 1];
        range = high - low;
    };
    deformFn.getKnotsInU(knots);
    domain(deformFn.formInU() == MFnNurbsSurface::kPeriodic, uMin, uMax, uRange, periodicU);
    deformFn.getKnotsInV(knots);
    domain(deformFn.formInV() == MFnNurbsSurface::kPeriodic, vMin, vMax, vRange, periodicV);
}

MStatus Rock::reset()
{
    // One second expressed in the current UI time unit is the frame rate, 24 for film.
    framesPerSecond = MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());
    transformRestarts = true;
    periodicU = periodicV = false;
    if (!sourceSurface || !targetSurfaces[0] || !rockMesh) {
        buildInputsUsable(); // says what is missing
        return MS::kSuccess;
    }
    deformFn.setObject(targetSurfaces[0]->object);
    sourceFn.setObject(sourceSurface->object);
    readDomain();
    if (!buildInputsUsable()) {
        // Nothing to show: no pieces, an empty mesh, and the node keeps publishing without steps.
        rockMesh->allocatePieces(0);
        pieceCount = 0;
        return MS::kSuccess;
    }

    // Each stage feeds the next: meshPieces trims and meshes the traced outlines, and
    // buildEdgeTables reads the keys and invalid marks that meshing leaves.
    notBuilt = buildCellGrid();
    buildPieces();
    meshPieces();
    buildEdgeTables();
    rockMesh->markBorderFaces(static_cast<float>(uMax), static_cast<float>(uMin), static_cast<float>(vMax),
                              static_cast<float>(vMin), periodicU, periodicV);
    if (meshType == 1 || meshType == 2)
        rockMesh->findSampleNeighbours();

    resetTopography();
    for (bool upper : {true, false}) {
        TopoLayer& layer = upper ? topoUpper : topoLower;
        if (layer.beforeOption != 0)
            readTopoFile(layer.beforeOption, layer.beforeFile, layer.beforeMap, layer.beforeGamma,
                         layer.beforeThreshold, true, upper);
        if (layer.afterOption != 0)
            readTopoFile(layer.afterOption, layer.afterFile, layer.afterMap, layer.afterGamma, layer.afterThreshold,
                         false, upper);
    }
    // The side layers read their maps only with a blend mode set, while applyTopoRamp is called
    // either way, with bit 4 for inner and 8 for outer.
    for (bool inner : {false, true}) {
        TopoLayer& layer = inner ? topoInner : topoOuter;
        if (layer.blendMode != 0) {
            if (layer.beforeOption != 0)
                readTopoMap(layer.beforeOption, layer.beforeMap, layer.beforeGamma, layer.beforeThreshold, true,
                            inner);
            if (layer.afterOption != 0)
                readTopoMap(layer.afterOption, layer.afterMap, layer.afterGamma, layer.afterThreshold, false, inner);
        }
        applyTopoRamp(inner ? 4 : 8, layer);
    }
    if (meshType == 2)
        rockMesh->buildSoftSprings(*sourceSurface, normalOffset, thickness);

    if (rigidMap.option != 0)
        readRigidMap();
    if (stickyMap.option != 0)
        readStickyMap();
    // step takes a flag of 1 as a reason to release, so flags from an earlier playback must not
    // survive the rebuild.
    for (unsigned i = 0; i < releaseFlags.length(); ++i)
        releaseFlags[i] = 0;
    if (cracksMap.option != 0)
        readCracksMap();

    // Seeding comes last so that the frames after each build start from the same sequence,
    // whatever was drawn during the build.
    random.seed(seed);
    return MS::kSuccess;
}

// Turns each piece's outline from grid vertex ids into points and hands it to the mesher for the
// mesh type. The outline members are shared scratch, overwritten for each piece, so a mesher must
// take what it needs before returning.
void Rock::meshPieces()
{
    for (int i = 1; i <= pieceCount; ++i) {
        if (pieceCellCounts[static_cast<unsigned>(i)] <= 0)
            continue;
        RockPiece& p = rockMesh->piece(i);
        // Runs backwards because a removal shifts the entries after it. Ids and neighbours are
        // removed together to stay parallel.
        for (int e = static_cast<int>(p.outlineGridIds.length()) - 1; e >= 0; --e) {
            const unsigned id = static_cast<unsigned>(p.outlineGridIds[static_cast<unsigned>(e)]);
            if (droppedVertices[id] == 1) {
                p.outlineGridIds.remove(static_cast<unsigned>(e));
                p.outlineNeighbours.remove(static_cast<unsigned>(e));
            }
        }
        // A vertex dropped from the middle of a neighbour's straight run may be where this outline
        // starts and ends: close it again on its new first entry.
        const unsigned kept = p.outlineGridIds.length();
        if (kept > 1 && p.outlineGridIds[0] != p.outlineGridIds[kept - 1]) {
            p.outlineGridIds.append(p.outlineGridIds[0]);
            p.outlineNeighbours.append(p.outlineNeighbours[0]);
        }
        outlinePoints.clear();
        outlineOpen.clear();
        for (unsigned e = 0; e < p.outlineGridIds.length(); ++e) {
            const int id = p.outlineGridIds[e];
            // Ids count along U first: with 31 vertices per row, id 65 becomes (65 % 31, 65 / 31)
            // = (3, 2). The points are in grid steps, not surface parameters.
            outlinePoints.append(MVector(id % vertexCountU, id / vertexCountU, 0.0));
            // A neighbour of -1 means no other piece lies across that edge, so it is marked open.
            outlineOpen.append(p.outlineNeighbours[e] == -1 ? 1 : 0);
        }
        outlineNeighbourIds = p.outlineNeighbours;
        // The outline ends with a copy of its first entry: a cap needs three corners besides it.
        if (outlinePoints.length() > 3) {
            if (meshType == 1 || meshType == 2)
                buildQuadPiece(i);
            else
                buildSimplePiece(i);
        } else {
            // An outline left with no points is dropped without a message.
            if (outlinePoints.length() > 0)
                warn("piece " + std::to_string(i) + " is too thin to mesh, the piece is left out");
            p.invalid = true;
            p.removed = true;
        }
    }
}

// Gives every point of a piece a key, -1 for those not on an outline or side, and sizes the table
// for shared vertices from the number of keyed points.
void Rock::buildEdgeTables()
{
    unsigned total = 0;
    for (int i = 1; i <= pieceCount; ++i) {
        if (pieceCellCounts[static_cast<unsigned>(i)] <= 0)
            continue;
        RockPiece& p = rockMesh->piece(i);
        p.sharedKeys.clear();
        for (unsigned k = 0; k < p.surfaceCoords.length(); ++k)
            p.sharedKeys.append(-1);
        // A piece the quad mesher gave up on has caps but no outline samples or sides.
        if (p.invalid)
            continue;
        for (unsigned j = 0; j < p.outlineKeys.length(); ++j) {
            // The lower cap repeats the upper one upperCount entries later, so both get the same
            // key: with upperCount 10, outline point 3 sets entries 3 and 13. That is also why
            // total counts outline keys twice.
            const unsigned upper = static_cast<unsigned>(p.outlineVertexPoints[j]);
            p.sharedKeys[upper] = p.outlineKeys[j];
            p.sharedKeys[upper + static_cast<unsigned>(p.upperCount)] = p.outlineKeys[j];
        }
        for (unsigned j = 0; j < p.sidePoints.length(); ++j)
            p.sharedKeys[static_cast<unsigned>(p.sidePoints[j])] = p.sideKeys[j];
        total += p.sidePoints.length() + 2 * p.outlineKeys.length();
    }
    rockMesh->sharedVertexTable.reset(new IntHashTable(30, 2 * total));
}

MStatus Rock::step()
{
    deltaTime = currentTime.value() - previousTime.value();
    previousTime = MTime(currentTime.value(), MTime::uiUnit());
    // A zero or backward step gives 1 instead of dividing by zero or turning negative.
    inverseDeltaTime = deltaTime > 0.0 ? 1.0 / deltaTime : 1.0;
    // No time has passed at the start frame: what was played before the rebuild, or nothing at
    // all, gives the debris released there no motion to inherit.
    if (transformRestarts) {
        previousTransform = transform;
        transformRestarts = false;
    }
    // Cleared before the early return below, so a slab that is not built carries no debris over
    // from an earlier step. The secondary count starts again here because its limit is per step.
    debris.clear();
    secondaryMade = 0;
    for (bool& held : secondaryHeld)
        held = false;
    if (notBuilt || !rockMesh || !sourceSurface || !targetSurfaces[0])
        return MS::kSuccess;
    deformFn.setObject(targetSurfaces[0]->object);
    sourceFn.setObject(sourceSurface->object);

    // Option 4 is read again at every step; other sticky options keep what reset read.
    if (stickyMap.option == 4)
        readStickyMap();
    // With no time passed, shiftFrame reads the release map instead, after this step, so those
    // flags first act on the next one.
    if (releaseMap.option == 4 && deltaTime > 0.0)
        readReleaseMap();

    ZqModel& source = *sourceSurface;
    ZqModel& deform = *targetSurfaces[0];
    ZqModel& tensileModel = *tensileTarget();
    const float fu = static_cast<float>(uMin), fur = static_cast<float>(uRange);
    const float fv = static_cast<float>(vMin), fvr = static_cast<float>(vRange);

    updateTopography();
    if (cracksFlag && targetSurfaces[3]) {
        if (meshType == 1 || meshType == 2)
            openCracksQuads();
        else
            openCracksSimple();
    }
    if (meshType == 2)
        rockMesh->buildSoftSprings(source, normalOffset, thickness, true);
    else
        rockMesh->noteSource(source);

    const bool sideTopo = topoInner.blendMode != 0 || topoOuter.blendMode != 0 || topoInner.rampSampleFlag ||
                          topoOuter.rampSampleFlag || cracksFlag;
    const MIntArray noSamples;
    // The smaller of the two counts keeps the index valid for both this class's arrays and the
    // RockMesh's pieces.
    const int limit = std::min(pieceCount, rockMesh->pieceCount);
    for (int i = 1; i <= limit; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (p.invalid)
            continue;
        const unsigned ui = static_cast<unsigned>(i);
        const double u = pieceCentres[ui].x, v = pieceCentres[ui].y;
        MPoint D;
        MVector N;
        deform.pointAndNormalAt(u, v, MSpace::kObject, D, N);

        if (meshType == 2)
            rockMesh->deformSoftPiece(i, deform, normalOffset, thickness, static_cast<unsigned>(std::max<short>(relaxUpper, 0)),
                                      static_cast<unsigned>(std::max<short>(relaxLower, 0)), topoUpper.blendMode != 0,
                                      topoLower.blendMode != 0);
        else
            rockMesh->movePiece(i, D, N, deform, source, normalOffset, thickness, topoUpper.blendMode != 0,
                                topoLower.blendMode != 0, sideTopo, unSharedOption, sharedTensile, debrisSnapOption);

        // This sheds fragments only and tests no earlier release, so a piece beyond the limit is
        // asked for more at each step while it stays in place.
        if (!p.removed && secondaryFlag && targetSurfaces[2]) {
            const MPoint Q = targetSurfaces[2]->pointAtParam(u, v, 0.0, MSpace::kObject);
            secondaryDistance[ui] = MPoint(p.pivot).distanceTo(Q);
            if (secondaryDistance[ui] > secDebrisTensile)
                releaseSecondaryPiece(i, 0, noSamples, fu, fur, fv, fvr);
        }

        // A sticky piece is not measured, except with option 4: its flag can change between steps,
        // so its delta is kept current. The release below still requires the flag to be 0.
        if (!p.removed && debrisFlag && (stickyFlags[ui] == 0 || stickyMap.option == 4)) {
            if (edgeDeltaFlag)
                releaseDelta[ui] = rockMesh->edgeDelta(i, source, tensileModel);
            else
                releaseDelta[ui] = source.pointAtParam(u, v, 0.0, MSpace::kObject)
                                       .distanceTo(tensileModel.pointAtParam(u, v, 0.0, MSpace::kObject));
            // Without the secondary test, this distance follows the release delta rather than
            // keeping an old value.
            if (!secondaryFlag)
                secondaryDistance[ui] = releaseDelta[ui];
            bool pass;
            if (debrisSnapOption == 1)
                pass = cellDistorted(i, tensile);
            else if (debrisSnapOption == 2)
                pass = releaseFlags[ui] == 1;
            else
                pass = releaseDelta[ui] > tensile;
            // The map can release a piece that its distance or diagonals would hold: with tensile
            // 0.5, a delta of 0.3 fails, but a flag of 1 lets it go.
            if (!pass && releaseMap.option != 0 && releaseFlags[ui] == 1)
                pass = true;
            if (pass && stickyFlags[ui] == 0) {
                releasePiece(i, fu, fur, fv, fvr);
                releaseSecondaryPiece(i, 1, noSamples, fu, fur, fv, fvr);
                p.loose = true;
                p.released = true;
            }
        }
        // Stored after the move and release calls, so they run before this step's normal replaces
        // the earlier one. Removed pieces are updated too.
        p.lastNormal = N;
    }

    // Edges are opened once the loop has handled all pieces, and before the output is assembled
    // from the result.
    if (meshType == 2) {
        rockMesh->placeDueRest();
        rockMesh->openSharedEdges(source, deform, sharedTensile);
    } else {
        rockMesh->openCrackedEdges();
    }
    if (useSharedVertices)
        rockMesh->assembleSharedOutput(fu, fur, fv, fvr, texUOffset, texVOffset, texULength, texVLength);
    else
        rockMesh->assembleOutput(fu, fur, fv, fvr);
    return MS::kSuccess;
}

// Compares the two diagonals of the piece's UV box on the source and on the tensile target. Moving
// or turning the surface as a whole leaves them equal; stretch or shear does not. Source diagonals
// 5 and 5 against 5.3 and 4.8 with tolerance 0.25 give true, since the first differs by 0.3. Both
// surfaces must be present, which step checks first.
bool Rock::cellDistorted(int piece, double tolerance)
{
    const RockPiece& p = rockMesh->piece(piece);
    const double ua = p.uvMin.x, va = p.uvMin.y, ub = p.uvMax.x, vb = p.uvMax.y;
    auto diagonals = [&](ZqModel& m, double& d1, double& d2) {
        d1 = m.pointAtParam(ub, vb, 0.0, MSpace::kObject).distanceTo(m.pointAtParam(ua, va, 0.0, MSpace::kObject));
        d2 = m.pointAtParam(ub, va, 0.0, MSpace::kObject).distanceTo(m.pointAtParam(ua, vb, 0.0, MSpace::kObject));
    };
    double d1, d2, e1, e2;
    diagonals(*sourceSurface, d1, d2);
    diagonals(*tensileTarget(), e1, e2);
    return std::fabs(d1 - e1) > tolerance || std::fabs(d2 - e2) > tolerance;
}

// Must follow the publishing of the debris, because it empties the list.
MStatus Rock::shiftFrame(MTime)
{
    previousTransform = transform;
    previousReleaseDelta = releaseDelta;
    previousSecondaryDistance = secondaryDistance;
    debris.clear();
    // Covers the start frame, where step skips the release map because no time has passed.
    if (deltaTime == 0.0 && releaseMap.option != 0 && !notBuilt && rockMesh)
        readReleaseMap();
    return MS::kSuccess;
}

MStatus Rock::copyUVsToMesh(MObject mesh)
{
    if (!rockMesh)
        return MS::kSuccess;
    MFnMesh meshFn(mesh);
    MString uvSet;
    meshFn.getCurrentUVSetName(uvSet, -1);
    // The coordinates go in before the assignment, since the ids index into them. Both come from
    // the RockMesh's output arrays, so the mesh given must be the one created from that same
    // output.
    meshFn.setUVs(rockMesh->uValues, rockMesh->vValues, &uvSet);
    meshFn.assignUVs(rockMesh->uvCounts, rockMesh->uvIds, &uvSet);
    return MS::kSuccess;
}
