#include "slab/RockMesh.h"

#include <cmath>

RockMesh::RockMesh(const MDataHandle& outMesh) : Mesh(outMesh, 1)
{
    pieces.emplace_back(new RockPiece);
    faceIds_.setSizeIncrement(100);
    faceCapFlags_.setSizeIncrement(100);
    faceTypes_.setSizeIncrement(100);
    restPoints_.setSizeIncrement(100);
    pointNormals_.setSizeIncrement(100);
}

RockMesh::~RockMesh() = default;

std::vector<std::unique_ptr<RockPiece>>& RockMesh::allocatePieces(int n)
{
    pieces.clear();
    pieceCount = n < 0 ? 0 : n;
    pieces.reserve(static_cast<size_t>(pieceCount) + 1);
    for (int i = 0; i <= pieceCount; ++i)
        pieces.emplace_back(new RockPiece);
    return pieces;
}

void RockMesh::clearOutput()
{
    points.clear();
    polygonCounts.clear();
    polygonConnects.clear();
    uValues.clear();
    vValues.clear();
    uvCounts.clear();
    uvIds.clear();
    faceIds_.clear();
    faceCapFlags_.clear();
    faceTypes_.clear();
    restPoints_.clear();
    pointNormals_.clear();
    numPoints = 0;
    numPolygons = 0;
}

void RockMesh::appendPolygons(const RockPiece& p, int pointBase, const std::vector<int>* pointMap, float uMin,
                              float uRange, float vMin, float vRange, float uScale, float uOffset, float vScale,
                              float vOffset)
{
    const int uvBase = static_cast<int>(uValues.length());
    unsigned corner = 0;
    for (unsigned f = 0; f < p.polygonCount; ++f) {
        const int count = p.polygonCounts[f];
        polygonCounts.append(count);
        for (int c = 0; c < count; ++c, ++corner) {
            const int k = p.polygonConnects[corner];
            polygonConnects.append(pointMap ? (*pointMap)[static_cast<size_t>(k)] : pointBase + k);
        }
    }
    for (unsigned k = 0; k < p.uArray.length(); ++k) {
        uValues.append((p.uArray[k] - uMin) / uRange * uScale + uOffset);
        vValues.append((p.vArray[k] - vMin) / vRange * vScale + vOffset);
    }
    unsigned uvCorner = 0;
    for (unsigned f = 0; f < p.polygonCount; ++f) {
        const int count = p.uvCounts[f];
        uvCounts.append(count);
        for (int c = 0; c < count; ++c, ++uvCorner)
            uvIds.append(uvBase + p.uvIds[uvCorner]);
    }
    for (unsigned f = 0; f < p.polygonCount; ++f) {
        faceIds_.append(p.faceIds[f]);
        faceCapFlags_.append(p.released ? 0 : p.faceCapFlags[f]);
        faceTypes_.append(p.faceTypes[f]);
    }
    numPolygons += static_cast<int>(p.polygonCount);
}

void RockMesh::assembleOutput(float uMin, float uRange, float vMin, float vRange)
{
    clearOutput();
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = piece(i);
        if (!p.live())
            continue;
        if (p.released)
            p.removed = true; // output this once more, then never again
        const int base = static_cast<int>(points.length());
        for (unsigned k = 0; k < p.pointCount; ++k) {
            points.append(p.currentPoints[k]);
            restPoints_.append(p.points[k]);
            pointNormals_.append(p.currentNormals[k]);
        }
        appendPolygons(p, base, nullptr, uMin, uRange, vMin, vRange, 1.0f, 0.0f, 1.0f, 0.0f);
    }
    numPoints = static_cast<int>(points.length());
}

void RockMesh::assembleSharedOutput(float uMin, float uRange, float vMin, float vRange, float texUOffset,
                                    float texVOffset, float texULength, float texVLength)
{
    if (!sharedVertexTable)
        sharedVertexTable.reset(new IntHashTable(30, 64));
    sharedVertexTable->clear();
    clearOutput();
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = piece(i);
        if (!p.live())
            continue;
        if (p.released)
            p.removed = true;
        pointMap_.assign(p.pointCount, -1);
        for (unsigned k = 0; k < p.pointCount; ++k) {
            int key = p.sharedKeys.length() > k ? p.sharedKeys[k] : -1;
            if (key != -1) {
                if (static_cast<int>(k) >= p.capPointCount)
                    key += kSideKeyOffset;
                else if (static_cast<int>(k) >= p.upperCount)
                    key += kLowerKeyOffset;
                const int found = sharedVertexTable->find(key);
                if (found != IntHashTable::kAbsent) {
                    pointMap_[k] = found;
                    continue;
                }
                sharedVertexTable->insert(key, static_cast<int>(points.length()));
            }
            pointMap_[k] = static_cast<int>(points.length());
            points.append(p.currentPoints[k]);
            restPoints_.append(p.points[k]);
            pointNormals_.append(p.currentNormals[k]);
        }
        appendPolygons(p, 0, &pointMap_, uMin, uRange, vMin, vRange, texULength, texUOffset, texVLength,
                       texVOffset);
    }
    numPoints = static_cast<int>(points.length());
}

void RockMesh::markBorderFaces(float uMax, float uMin, float vMax, float vMin, bool periodicU, bool periodicV)
{
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = piece(i);
        if (!p.live() || p.columnSegments <= 0)
            continue;
        unsigned o = 0;
        for (int f = 0; f < p.capFaceCount; ++f)
            o += static_cast<unsigned>(p.uvCounts[static_cast<unsigned>(f)]);
        for (int f = p.capFaceCount; f < static_cast<int>(p.polygonCount); f += p.columnSegments) {
            const int a = p.uvIds[o];
            const int b = p.uvIds[o + 1];
            o += 4u * static_cast<unsigned>(p.columnSegments);
            const float uA = p.uArray[static_cast<unsigned>(a)], vA = p.vArray[static_cast<unsigned>(a)];
            const float uB = p.uArray[static_cast<unsigned>(b)], vB = p.vArray[static_cast<unsigned>(b)];
            const bool onU = !periodicU && uA == uB && (uA == uMin || uA == uMax);
            const bool onV = !periodicV && vA == vB && (vA == vMax || vA == vMin);
            if (!onU && !onV)
                continue;
            for (int s = 0; s < p.columnLength - 1 && f + s < static_cast<int>(p.polygonCount); ++s) {
                p.faceCapFlags[static_cast<unsigned>(f + s)] = 1;
                p.faceTypes[static_cast<unsigned>(f + s)] = 3;
            }
        }
    }
}

namespace {

// The candidate nearest above `centre` and the one nearest below it, within 10 parameter units;
// `missing` where a side has none.
void nearestEitherSide(const MIntArray& candidates, const MFloatArray& coords, float centre, int missing, int& above,
                       int& below)
{
    float bestAbove = 10.0f, bestBelow = 10.0f;
    above = below = missing;
    for (unsigned c = 0; c < candidates.length(); ++c) {
        const float d = coords[static_cast<unsigned>(candidates[c])] - centre;
        if (d > 0.0f && d < bestAbove) {
            bestAbove = d;
            above = candidates[c];
        } else if (d < 0.0f && -d < bestBelow) {
            bestBelow = -d;
            below = candidates[c];
        }
    }
}

void pickPair(const MIntArray& candidates, const MFloatArray& coords, float centre, int missing, MIntArray& a,
              MIntArray& b)
{
    int first = missing, second = missing;
    if (candidates.length() < 3) {
        if (candidates.length() > 0)
            first = candidates[0];
        if (candidates.length() > 1)
            second = candidates[1];
    } else {
        nearestEitherSide(candidates, coords, centre, missing, first, second);
    }
    a.append(first);
    b.append(second);
}

} // namespace

void RockMesh::findSampleNeighbours()
{
    MIntArray rows, columns;
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = piece(i);
        if (!p.live() || p.upperCount <= 0)
            continue;
        p.rowSampleA.clear();
        p.rowSampleB.clear();
        p.columnSampleA.clear();
        p.columnSampleB.clear();
        const int n = static_cast<int>(p.outlineU.length());
        for (int j = 0; j < p.upperCount; ++j) {
            const float uj = static_cast<float>(p.surfaceCoords[static_cast<unsigned>(j)].x);
            const float vj = static_cast<float>(p.surfaceCoords[static_cast<unsigned>(j)].y);
            rows.clear();
            columns.clear();
            bool onOutline = false;
            for (int k = 0; k < n; ++k) {
                if (p.outlineVertexPoints[static_cast<unsigned>(k)] == j) {
                    p.rowSampleA.append(k);
                    p.rowSampleB.append(k);
                    p.columnSampleA.append(k);
                    p.columnSampleB.append(k);
                    onOutline = true;
                    break;
                }
                const float du = std::fabs(p.outlineU[static_cast<unsigned>(k)] - uj);
                const float dv = std::fabs(p.outlineV[static_cast<unsigned>(k)] - vj);
                if (du < 0.0001f && dv >= 0.0001f)
                    columns.append(k);
                else if (dv < 0.0001f && du >= 0.0001f)
                    rows.append(k);
            }
            if (onOutline)
                continue;
            // A side without a sample gets n, which the crack opening reads as "no neighbour".
            pickPair(rows, p.outlineU, uj, n, p.rowSampleA, p.rowSampleB);
            pickPair(columns, p.outlineV, vj, n, p.columnSampleA, p.columnSampleB);
        }
    }
}
