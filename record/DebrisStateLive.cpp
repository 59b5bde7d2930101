// The live side of a DebrisEmit state: pieces added from the DebrisSolver's bake lists, moved
// into the local space of the output mesh, and the per-id tables of the emission.
#include "record/DebrisState.h"

#include "foundation/BakeData.h"

#include <maya/MEulerRotation.h>
#include <maya/MFloatPoint.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Pieces listed in the bake lists; each per-piece list must reach the count.
unsigned listedPieces(const BakeData& b)
{
    // Takes the smallest of pieceCount and the twelve per-piece list lengths, so that an index
    // below the result can be read in each of them. With a pieceCount of 10 and 8 birth times, 8
    // pieces are listed and the last two wait until the lists have grown.
    const unsigned lengths[] = {b.positions.length(), b.rotations.length(), b.eventCounts.length(),
                                b.debrisTypes.length(), b.pieceIds.length(), b.birthTimes.length(),
                                b.pointCounts.length(), b.polygonCounts.length(), b.uvCounts.length(),
                                b.centreU.length(), b.centreV.length(), b.pivots.length()};
    // A negative count becomes 0 before the cast; taken as unsigned, -1 would be huge and the list
    // lengths alone would decide.
    unsigned n = b.pieceCount > 0 ? static_cast<unsigned>(b.pieceCount) : 0u;
    for (unsigned length : lengths)
        n = std::min(n, length);
    return n;
}

// True when piece i can be read at the cursors with every index inside the piece.
bool bakePieceFits(const BakeData& b, unsigned i, unsigned pieceLimit, const DebrisState& s)
{
    // The counts are widened to 64 bits so that a cursor plus a large count cannot overflow int
    // and slip under a list length in the checks below.
    const std::int64_t points = b.pointCounts[i], polygons = b.polygonCounts[i], uvs = b.uvCounts[i];
    // Ids must lie below the number of listed pieces. For pieces added here this also bounds
    // idLimit, the largest id plus one, and with it the tables sized by it.
    if (points < 0 || polygons < 0 || uvs < 0 || b.pieceIds[i] < 0 ||
        static_cast<unsigned>(b.pieceIds[i]) >= pieceLimit)
        return false;
    const std::int64_t pointEnd = s.pointCursor + points;
    if (pointEnd > b.points.length() || pointEnd > b.restPoints.length() || pointEnd > b.normals.length())
        return false;
    const std::int64_t polygonEnd = s.polygonCursor + polygons;
    if (polygonEnd > b.polygonVertexCounts.length() || polygonEnd > b.faceTypes.length() ||
        s.uvCountCursor + polygons > b.uvFaceCounts.length())
        return false;
    if (s.uvCursor + uvs > b.uValues.length() || s.uvCursor + uvs > b.vValues.length())
        return false;
    // These two walk ahead on copies while the state's cursors stay at the start of the piece, so
    // a refusal leaves nothing to undo.
    std::int64_t connect = s.connectCursor, uvId = s.uvIdCursor;
    for (std::int64_t k = 0; k < polygons; ++k) {
        const int count = b.polygonVertexCounts[static_cast<unsigned>(s.polygonCursor + k)];
        const int uvCount = b.uvFaceCounts[static_cast<unsigned>(s.uvCountCursor + k)];
        if (count < 0 || uvCount < 0 || connect + count > b.polygonConnects.length() ||
            uvId + uvCount > b.uvIds.length())
            return false;
        for (int c = 0; c < count; ++c, ++connect) {
            // Connects count from the piece's own first point, not from the start of the shared
            // list: a piece of 8 points may use 0 to 7 wherever pointCursor stands.
            const int v = b.polygonConnects[static_cast<unsigned>(connect)];
            if (v < 0 || v >= points)
                return false;
        }
        for (int c = 0; c < uvCount; ++c, ++uvId) {
            const int v = b.uvIds[static_cast<unsigned>(uvId)];
            if (v < 0 || v >= uvs)
                return false;
        }
    }
    return true;
}

MFloatVector asFloatVector(const MVector& v)
{
    return MFloatVector(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

} // namespace

// Builds just the pieces past pieceCount, reading the flat bake lists from where the cursors
// stopped last time, then takes the current positions, rotations and states whole. With 5 pieces
// held and 8 listed, pieces 5, 6 and 7 are built and the first five are left alone.
void DebrisState::addPiecesFromBake(const BakeData& bake, const MMatrix& inverseMatrix)
{
    const unsigned P = listedPieces(bake);
    if (P < pieceCount) {
        // The source started again (its reset): the pieces already added and the cursors no
        // longer match its lists, so every piece is added again from the first.
        for (std::unique_ptr<DebrisLayer>& layer : layers)
            layer->clearPieces();
        // The cursors go back together with pieceCount: piece 0 has to be read from offset 0 of
        // each flat list.
        pointCursor = polygonCursor = connectCursor = uvCursor = uvCountCursor = uvIdCursor = 0;
        pieceCount = 0;
        idLimit = 0;
        baseRotations.clear();
        // Emptied so that the angles of the new run are not fitted to those of the old one further
        // down.
        previousRotations.clear();
    }
    const MTransformationMatrix inverse(inverseMatrix);
    // The rotation part of the matrix at the time of adding, as XYZ angles. It is stored with each
    // new piece so that toLocalSpace can cancel it later.
    const MEulerRotation inverseRotation = inverse.eulerRotation().reorder(MEulerRotation::kXYZ);
    unsigned added = pieceCount;
    for (unsigned i = pieceCount; i < P; ++i) {
        // Stops instead of skipping: the offsets of later pieces depend on this one having been
        // consumed, so they wait as well.
        if (!bakePieceFits(bake, i, P, *this))
            break;
        // A debris type without a layer goes to layer 0, so at least one layer must exist. With 3
        // layers, types 3 and -1 both land in layer 0.
        const int layerIndex = bake.debrisTypes[i] >= 0 && bake.debrisTypes[i] < layerCount() ? bake.debrisTypes[i] : 0;
        auto piece = std::make_unique<LayerPiece>();
        // Each array is made at its length, as the record's pieces are: grown by appends, most
        // would keep room they never fill for as long as the piece lives.
        piece->pointCount = bake.pointCounts[i];
        const unsigned points = static_cast<unsigned>(std::max(piece->pointCount, 0));
        piece->points.setLength(points);
        piece->refPoints.setLength(points);
        piece->pointNormals.setLength(points);
        for (unsigned k = 0; k < points; ++k, ++pointCursor) {
            const MPoint& p = bake.points[pointCursor];
            const MPoint& r = bake.restPoints[pointCursor];
            piece->points[k] = MFloatPoint(float(p.x), float(p.y), float(p.z), 1.0f);
            piece->refPoints[k] = MFloatPoint(float(r.x), float(r.y), float(r.z), 1.0f);
            piece->pointNormals[k] = asFloatVector(bake.normals[pointCursor]);
        }
        piece->polygonCount = bake.polygonCounts[i];
        const unsigned polygons = static_cast<unsigned>(std::max(piece->polygonCount, 0));
        // This first pass sums with the cursors untouched, to get the lengths of connects and
        // uvIds before they are filled. Faces of 4, 4 and 3 corners give 11 connects.
        unsigned connects = 0, uvIds = 0;
        for (unsigned k = 0; k < polygons; ++k) {
            connects += static_cast<unsigned>(bake.polygonVertexCounts[polygonCursor + k]);
            uvIds += static_cast<unsigned>(bake.uvFaceCounts[uvCountCursor + k]);
        }
        piece->polygonGroups.setLength(polygons);
        piece->polygonCounts.setLength(polygons);
        piece->connects.setLength(connects);
        for (unsigned k = 0, c = 0; k < polygons; ++k, ++polygonCursor) {
            const int count = bake.polygonVertexCounts[polygonCursor];
            piece->polygonGroups[k] = bake.faceTypes[polygonCursor];
            piece->polygonCounts[k] = count;
            for (int v = 0; v < count; ++v)
                piece->connects[c++] = bake.polygonConnects[connectCursor++];
        }
        const unsigned uvs = static_cast<unsigned>(std::max(bake.uvCounts[i], 0));
        piece->us.setLength(uvs);
        piece->vs.setLength(uvs);
        for (unsigned k = 0; k < uvs; ++k, ++uvCursor) {
            piece->us[k] = bake.uValues[uvCursor];
            piece->vs[k] = bake.vValues[uvCursor];
        }
        piece->uvCounts.setLength(polygons);
        piece->uvIds.setLength(uvIds);
        for (unsigned k = 0, c = 0; k < polygons; ++k) {
            const int count = bake.uvFaceCounts[uvCountCursor++];
            piece->uvCounts[k] = count;
            for (int v = 0; v < count; ++v)
                piece->uvIds[c++] = bake.uvIds[uvIdCursor++];
        }
        // Births are stored in playback steps: a birth time of 12 with a playbackStep of 2 becomes
        // 6. The step must be nonzero and set before pieces are added, as stored births are not
        // rescaled here.
        piece->birth = bake.birthTimes[i] / playbackStep;
        piece->id = static_cast<std::uint32_t>(bake.pieceIds[i]);
        piece->layer = layerIndex;
        piece->value1 = bake.centreU[i];
        piece->value2 = bake.centreV[i];
        const MFloatVector& c = bake.pivots[i];
        // The centre goes into local space once, with the matrix of this call; the points above
        // keep the values of the lists.
        const MPoint centre = MPoint(c.x, c.y, c.z) * inverseMatrix;
        piece->centre = MFloatVector(float(centre.x), float(centre.y), float(centre.z));
        // One entry per piece in the order of adding, because toLocalSpace pairs these with the
        // positions by index.
        baseRotations.append(inverseRotation.asVector());
        // The id has to be read before the move below, which leaves piece empty.
        idLimit = std::max(idLimit, piece->id + 1);
        layers[static_cast<std::size_t>(layerIndex)]->appendPiece(std::move(piece));
        added = i + 1;
    }

    // Replaced even when no piece was added, since pieces already held may have moved. These are
    // the state's own copies, so changing them in place does not touch the bake lists.
    positions = bake.positions;
    rotations = bake.rotations;
    pieceStates = bake.eventCounts;
    // One orientation can be written with many angle triples; the one nearest to the last update
    // is chosen so that the angles run on without a jump. A piece at x = 3.1 that comes back as
    // -3.1 becomes about 3.18. Entries past the previous length have nothing to be compared with
    // and stay as read.
    if (previousRotations.length() > 0 && rotations.length() >= previousRotations.length()) {
        for (unsigned j = 0; j < previousRotations.length(); ++j) {
            const MFloatVector& r = rotations[j];
            const MFloatVector& p = previousRotations[j];
            const MEulerRotation e = MEulerRotation(r.x, r.y, r.z).closestSolution(MEulerRotation(p.x, p.y, p.z));
            rotations[j] = asFloatVector(e.asVector());
        }
    }
    // Kept before toLocalSpace alters rotations, so that the next comparison is again between
    // angles in the space of the bake.
    previousRotations = rotations;
    // A piece the lists could not supply is tried again at the next update.
    pieceCount = added < P ? added : P;
}

// Works in place, so it belongs once after each refill of the arrays; a second call on the same
// values would apply the matrix twice.
void DebrisState::toLocalSpace(const MMatrix& inverseMatrix)
{
    for (unsigned i = 0; i < positions.length(); ++i) {
        const MFloatVector& p = positions[i];
        const MPoint local = MPoint(p.x, p.y, p.z) * inverseMatrix;
        positions[i] = MFloatVector(float(local.x), float(local.y), float(local.z));
        if (i >= rotations.length())
            continue;
        MTransformationMatrix a(inverseMatrix);
        // A piece without a base rotation (added from a block) counts as added unrotated.
        const MVector base = i < baseRotations.length() ? baseRotations[i] : MVector();
        // Negated angles in the reverse order, ZYX against XYZ, give the inverse of the base
        // rotation. If the matrix has not turned since the piece was added, the two cancel and the
        // piece keeps its own rotation.
        const double undo[3] = {-base.x, -base.y, -base.z};
        a.addRotation(undo, MTransformationMatrix::kZYX, MSpace::kObject);
        MTransformationMatrix b;
        const MFloatVector& r = rotations[i];
        const double angles[3] = {r.x, r.y, r.z};
        b.setRotation(angles, MTransformationMatrix::kXYZ);
        // Maya multiplies row vectors, so the left factor, the piece's own rotation, acts first
        // and the correction after it. asRotateMatrix leaves out translation and scale.
        const MMatrix product = b.asMatrix() * a.asRotateMatrix();
        const MEulerRotation e = MTransformationMatrix(product).eulerRotation().reorder(MEulerRotation::kXYZ);
        rotations[i] = asFloatVector(e.closestSolution(MEulerRotation(r.x, r.y, r.z)).asVector());
    }
}

// Turns the pieces of the layers into a table by id. An id without a piece keeps the zero vector;
// when two pieces share an id, the one met last in layer order wins.
void DebrisState::buildIdVectorTable()
{
    idVectors = MFloatVectorArray(idLimit, MFloatVector());
    for (std::unique_ptr<DebrisLayer>& layer : layers)
        for (const std::unique_ptr<LayerPiece>& piece : layer->pieces())
            if (piece->id < idLimit)
                idVectors[piece->id] = piece->centre;
}

// Measures each piece on a temporary mesh of its layer and sums the results by id. The pieces and
// idLimit must be in place first, since the table gets its size from idLimit.
void DebrisState::computePieceAreas()
{
    areaById = MDoubleArray(idLimit, 0.0);
    minArea = 10000.0;
    maxArea = 0.0;
    for (std::unique_ptr<DebrisLayer>& owned : layers) {
        DebrisLayer& layer = *owned;
        layer.fillMesh(false, MIntArray(), 100000.0);
        MFnMeshData dataFn;
        MObject data = dataFn.create();
        MFnMesh meshFn;
        meshFn.create(layer.vertexCount, layer.polygonCount, layer.points, layer.polygonCounts,
                      layer.polygonConnects, data);
        MItMeshPolygon polygons(data);
        const int polygonTotal = static_cast<int>(polygons.count());
        for (const std::unique_ptr<LayerPiece>& piece : layer.pieces()) {
            double area = 0.0;
            for (int k = 0; k < piece->polygonCount && k < static_cast<int>(piece->faceIndices.length()); ++k) {
                const int face = piece->faceIndices[k];
                // A face index outside the mesh that was built adds no area, which keeps setIndex
                // within range.
                if (face < 0 || face >= polygonTotal)
                    continue;
                int previous = 0;
                double faceArea = 0.0;
                polygons.setIndex(face, previous);
                // Mesh data has no DAG path, so object space is what can be measured here.
                polygons.getArea(faceArea, MSpace::kObject);
                area += faceArea;
            }
            piece->area = area;
            // Pieces that share an id add up: areas 2 and 3 give 5 in the table, while each piece
            // keeps its own value in area.
            if (piece->id < idLimit)
                areaById[piece->id] += area;
        }
    }
    // Ids without a piece count as 0 here, so table values 4, 0 and 9 give a minimum of 0 and a
    // maximum of 9. An empty table leaves the starting values 10000 and 0.
    for (unsigned i = 0; i < areaById.length(); ++i) {
        maxArea = std::max(maxArea, areaById[i]);
        minArea = std::min(minArea, areaById[i]);
    }
}

void DebrisState::randomizeIdValues(double meanA, double spreadA, double meanB, double spreadB)
{
    // The drand48 generator, but on a stream of its own that every emission start sets to the same
    // seed (the one drand48 starts from unseeded): a rewind or a second run draws the same decay
    // values whatever else drew from the process's shared stream, and leaves that stream alone.
    unsigned short stream[3] = {0x330E, 0xABCD, 0x1234};
    randomA = MDoubleArray(idLimit, 0.0);
    randomB = MDoubleArray(idLimit, 0.0);
    for (unsigned id = 0; id < idLimit; ++id) {
        // Draws evenly around the mean: mean 10 and spread 4 give values from 8 up to, but not
        // including, 12. Each id takes two draws, A then B, so the values of an id do not change
        // when idLimit grows.
        randomA[id] = meanA - 0.5 * spreadA + erand48(stream) * spreadA;
        randomB[id] = meanB - 0.5 * spreadB + erand48(stream) * spreadB;
    }
}
