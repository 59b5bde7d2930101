// Pieces from labelled cells: centres and pivots, the counter-clockwise outline of every piece on
// the grid vertices, and its classification and simplification.
#include "slab/Rock.h"

#include <cstdio>
#include <string>

namespace {

// The cells right and left of the grid edge from p along d.
void cellsAhead(const GridCell& p, const GridCell& d, GridCell& right, GridCell& left)
{
    // A cell carries the index of its lower-left vertex. Going from (3,2) along +x, the cell above
    // the edge, (3,2), is on the left and the one below it, (3,1), on the right.
    if (d.x == 1) {
        right = GridCell(p.x, p.y - 1);
        left = GridCell(p.x, p.y);
    } else if (d.x == -1) {
        right = GridCell(p.x - 1, p.y);
        left = GridCell(p.x - 1, p.y - 1);
    } else if (d.y == -1) {
        right = GridCell(p.x - 1, p.y - 1);
        left = GridCell(p.x, p.y - 1);
    } else {
        right = GridCell(p.x, p.y);
        left = GridCell(p.x - 1, p.y);
    }
}

} // namespace

// Sums, counts and bounds are gathered in one pass over the cells, then turned into pivots and
// normals. vertexUseCounts must be zero before the first trace and complete after the last one,
// because classifyOutlineEdges compares totals taken over all the outlines.
void Rock::buildPieces()
{
    faceCounter = 0;
    // Pieces are numbered from 1, so the extra slot lets a label index these arrays directly. Slot
    // 0 can collect cells too, but no piece is made from it.
    const unsigned slots = static_cast<unsigned>(pieceCount + 1);
    pieceCentres.setLength(slots);
    releaseDelta.setLength(slots);
    previousReleaseDelta.setLength(slots);
    secondaryDistance.setLength(slots);
    previousSecondaryDistance.setLength(slots);
    pieceCellCounts.setLength(slots);
    rigidFlags.setLength(slots);
    stickyFlags.setLength(slots);
    releaseFlags.setLength(slots);
    for (unsigned i = 0; i < slots; ++i) {
        pieceCentres[i] = MVector(0.0, 0.0, 0.0);
        releaseDelta[i] = previousReleaseDelta[i] = secondaryDistance[i] = previousSecondaryDistance[i] = 0.0;
        pieceCellCounts[i] = rigidFlags[i] = stickyFlags[i] = releaseFlags[i] = 0;
    }
    const unsigned vertices = static_cast<unsigned>(vertexCountU * vertexCountV);
    cornerVertices.setLength(vertices);
    for (unsigned i = 0; i < vertices; ++i)
        cornerVertices[i] = 0;
    std::vector<int> minX(slots, 10000), minY(slots, 10000), maxX(slots, 0), maxY(slots, 0);

    for (int y = cellStartV; y < cellEndV; ++y)
        for (int x = cellStartU; x < cellEndU; ++x) {
            const int n = cellLabels[static_cast<unsigned>(cellIndex(x, y))];
            // Cells with a negative label belong to no piece, and the label is used as an array
            // index just below.
            if (n < 0 || n >= static_cast<int>(slots))
                continue;
            const unsigned un = static_cast<unsigned>(n);
            pieceCentres[un] += MVector(firstCentreU + x * cellSizeU, firstCentreV + y * cellSizeV, 0.0);
            ++pieceCellCounts[un];
            minX[un] = std::min(minX[un], x);
            minY[un] = std::min(minY[un], y);
            maxX[un] = std::max(maxX[un], x);
            maxY[un] = std::max(maxY[un], y);
        }

    auto countOf = [&](int label) { return label < 0 ? 0 : pieceCellCounts[static_cast<unsigned>(label)]; };
    for (int y = cellStartV + 1; y < cellEndV; ++y)
        for (int x = cellStartU + 1; x < cellEndU; ++x) {
            const int l[4] = {cellLabels[static_cast<unsigned>(cellIndex(x - 1, y - 1))],
                              cellLabels[static_cast<unsigned>(cellIndex(x - 1, y))],
                              cellLabels[static_cast<unsigned>(cellIndex(x, y))],
                              cellLabels[static_cast<unsigned>(cellIndex(x, y - 1))]};
            // The size of the largest group of equal labels round the vertex. Labels 5,5,5,7 give
            // 3, a single cell poking into another piece; 5,5,7,7 give 2, which is a straight
            // border or a diagonal touch.
            int most = 0;
            for (int a = 0; a < 4; ++a) {
                int same = 0;
                for (int b = 0; b < 4; ++b)
                    same += l[a] == l[b];
                most = std::max(most, same);
            }
            if (most != 3)
                continue;
            // A negative label counts as 0 cells, so a vertex beside such a cell is never marked,
            // nor is one touching a piece of four cells or fewer.
            bool allLarge = true;
            for (int a = 0; a < 4; ++a)
                allLarge = allLarge && countOf(l[a]) > 4;
            if (allLarge)
                cornerVertices[static_cast<unsigned>(y * vertexCountU + x)] = 1;
        }

    ZqModel* measure = tensileTarget();
    for (int i = 1; i <= pieceCount; ++i) {
        const unsigned ui = static_cast<unsigned>(i);
        RockPiece& p = rockMesh->piece(i);
        if (pieceCellCounts[ui] > 0) {
            // The sum becomes the mean of the cell centres in surface parameters. For a strongly
            // concave piece this point can lie outside the piece.
            pieceCentres[ui] = pieceCentres[ui] / pieceCellCounts[ui];
            p.pivot = measure->pointAtParam(pieceCentres[ui].x, pieceCentres[ui].y, 0.0, MSpace::kObject);
            p.restNormal = measure->normalAt(pieceCentres[ui].x, pieceCentres[ui].y, MSpace::kObject);
        } else {
            p.removed = true;
        }
    }

    vertexUseCounts.setLength(vertices);
    droppedVertices.setLength(vertices);
    for (unsigned i = 0; i < vertices; ++i)
        vertexUseCounts[i] = droppedVertices[i] = 0;
    for (int i = 1; i <= pieceCount; ++i)
        if (pieceCellCounts[static_cast<unsigned>(i)] > 0)
            tracePieceOutline(i, minX[static_cast<unsigned>(i)], minY[static_cast<unsigned>(i)]);
    classifyOutlineEdges();
}

// Walks the grid edges with the piece kept on the left, which makes the outline counter-clockwise.
// Cell (2,3) alone gives (2,3), (3,3), (3,4), (2,4), (2,3): the first vertex is repeated as the
// last. Only the boundary met first is followed, so a hole inside the piece leaves no trace.
void Rock::tracePieceOutline(int piece, int startX, int startY)
{
    RockPiece& rec = rockMesh->piece(piece);
    rec.outlineGridIds.clear();
    rec.outlineNeighbours.clear();
    auto inPiece = [&](const GridCell& c) {
        return c.x >= 0 && c.y >= 0 && c.x < cellCountU && c.y < cellCountV &&
               cellLabels[static_cast<unsigned>(cellIndex(c.x, c.y))] == piece;
    };
    // The start is the lower-left corner of the bounding box, which need not touch the piece. The
    // walk runs along the bottom row, recording nothing, until a cell of the piece appears on its
    // left.
    GridCell p(startX, startY), d(1, 0), right, left;
    bool started = false;
    auto record = [&]() { rec.outlineGridIds.append(p.y * vertexCountU + p.x); };
    // A closed outline passes each grid vertex at most twice (where cells touch at a corner).
    const unsigned maxEntries = 2u * static_cast<unsigned>(vertexCountU * vertexCountV) + 1u;
    // The extra row length pays for the unrecorded steps before the first cell is found.
    const unsigned maxMoves = maxEntries + static_cast<unsigned>(vertexCountU) + 8u;
    unsigned moves = 0;
    bool closed = false;
    while (rec.outlineGridIds.length() < maxEntries && moves++ < maxMoves) {
        const unsigned n = rec.outlineGridIds.length();
        // The start vertex has no cell of the piece below it, so the outline cannot touch itself
        // there and the first return to it is the end.
        if (n > 1 && rec.outlineGridIds[n - 1] == rec.outlineGridIds[0]) {
            closed = true;
            break;
        }
        cellsAhead(p, d, right, left);
        const bool r = inPiece(right), l = inPiece(left);
        if (r) {
            if (l && !started)
                record();
            if (started || l) {
                // A right turn. It is also taken when only the right cell belongs to the piece, so
                // cells touching at a corner stay in one outline that passes this vertex twice.
                d = GridCell(d.y, -d.x);
                p += d;
                record();
                started = true;
            } else {
                p += d;
            }
        } else if (l) {
            if (!started) {
                record();
                started = true;
            }
            p += d;
            record();
        } else if (started) {
            // Neither cell ahead belongs to the piece: turn left round its convex corner.
            d = GridCell(-d.y, d.x);
            p += d;
            record();
        } else {
            p += d;
        }
    }
    if (rec.outlineGridIds.length() == 0 || !closed) {
        if (rec.outlineGridIds.length() > 0)
            warn("the outline of piece " + std::to_string(piece) + " does not close, the piece is left out");
        rec.outlineGridIds.clear();
        rec.removed = true;
        rec.invalid = true;
        return;
    }
    // The closing entry is counted as well, so the start vertex gets two uses from its own piece.
    // With a neighbour's outline passing it the count is 3, above the limit of 2 used for cutting
    // and dropping.
    for (unsigned e = 0; e < rec.outlineGridIds.length(); ++e)
        ++vertexUseCounts[static_cast<unsigned>(rec.outlineGridIds[e])];
}

// Finds the neighbour across each outline edge, cuts single-cell corners and flags the vertices
// inside straight runs. O, N and F run in parallel, entry k describing the edge that leaves vertex
// k, so cutting a corner must remove it from all three.
void Rock::classifyOutlineEdges()
{
    auto labelAt = [&](GridCell c, bool wrap) {
        if (!inRegion(c.x, c.y)) {
            if (!wrap)
                return -2;
            // Both directions are wrapped before the second region test, since a cell may be past
            // the seam in one direction and past an open border in the other, which still yields
            // -2.
            if (periodicV && c.y == cellStartV - 1)
                c.y = cellEndV - 1;
            else if (periodicV && c.y == cellEndV)
                c.y = cellStartV;
            if (periodicU && c.x == cellStartU - 1)
                c.x = cellEndU - 1;
            else if (periodicU && c.x == cellEndU)
                c.x = cellStartU;
            if (!inRegion(c.x, c.y))
                return -2;
        }
        return cellLabels[static_cast<unsigned>(cellIndex(c.x, c.y))];
    };
    MIntArray F;
    std::vector<char> marked;
    for (int i = 1; i <= pieceCount; ++i) {
        if (pieceCellCounts[static_cast<unsigned>(i)] <= 0)
            continue;
        RockPiece& rec = rockMesh->piece(i);
        MIntArray& O = rec.outlineGridIds;
        MIntArray& N = rec.outlineNeighbours;
        N.clear();
        const unsigned n = O.length();
        if (n == 0)
            continue;
        F.setLength(n);
        for (unsigned k = 0; k < n; ++k)
            F[k] = 0;
        auto at = [&](unsigned k) { return GridCell(O[k] % vertexCountU, O[k] / vertexCountU); };
        GridCell right, left;
        for (unsigned k = 0; k + 1 < n; ++k) {
            const GridCell a = at(k), b = at(k + 1);
            cellsAhead(a, GridCell(b.x - a.x, b.y - a.y), right, left);
            const int leftLabel = labelAt(left, false);
            const int rightLabel = labelAt(right, true);
            if (leftLabel == -1 || rightLabel == -1)
                F[k] = 1;
            N.append(rightLabel);
        }
        N.append(N[0]);
        if (periodicU || periodicV)
            for (unsigned k = 0; k < n; ++k) {
                const GridCell a = at(k);
                if ((periodicU && a.x == cellEndU) || (periodicV && a.y == cellEndV))
                    F[k] = 0;
            }
        // An edge facing a cell labelled -1 has no outline on its other side, so one use is
        // expected; otherwise two. A vertex with more uses is a junction and must stay, or the
        // pieces meeting there would no longer fit.
        auto useLimit = [&](unsigned k) { return N[k] == -1 ? 1 : 2; };
        if (!presetLabels)
            for (int k = static_cast<int>(O.length()) - 2; k >= 0; --k) {
                const unsigned uk = static_cast<unsigned>(k);
                const unsigned id = static_cast<unsigned>(O[uk]);
                if (cornerVertices[id] == 1 && vertexUseCounts[id] <= useLimit(uk)) {
                    O.remove(uk);
                    N.remove(uk);
                    F.remove(uk);
                }
            }
        // Cutting the first corner leaves the old closing entry behind: the outline must end
        // where it starts again, or the meshers and the straight-run test see a different piece.
        if (O.length() > 1 && O[0] != O[O.length() - 1]) {
            O[O.length() - 1] = O[0];
            N[N.length() - 1] = N[0];
        }
        // A temporary extra entry gives the closing vertex a successor in the test below; it is
        // taken off again after the loops.
        O.append(O[0]);
        F.append(F[0]);
        const unsigned m = O.length();
        marked.assign(m, 0);
        for (unsigned j = 1; j + 1 < m; ++j) {
            const GridCell a = at(j - 1), b = at(j), c = at(j + 1);
            // Vertices on the seam are kept, so both sides of a periodic surface keep the same
            // points there.
            if (periodicU && (b.x == 0 || b.x == cellEndU))
                continue;
            if (periodicV && (b.y == 0 || b.y == cellEndV))
                continue;
            // The steps must be equal, not merely parallel: (2,5), (3,5), (4,5) marks the middle
            // vertex, while steps of (1,0) and (2,0) do not. A change of F also keeps the vertex.
            marked[j] = b.x - a.x == c.x - b.x && b.y - a.y == c.y - b.y && F[j - 1] == F[j];
        }
        for (int j = static_cast<int>(m) - 2; j >= 0; --j) {
            const unsigned uj = static_cast<unsigned>(j);
            if (!marked[uj] || vertexUseCounts[static_cast<unsigned>(O[uj])] > useLimit(uj))
                continue;
            if (optimizeOuterEdges || N[uj] > 0) {
                // The vertex stays in outlineGridIds and is only flagged on the grid. Edges
                // without a neighbouring piece are thinned only when optimizeOuterEdges is set.
                droppedVertices[static_cast<unsigned>(O[uj])] = 1;
                F.remove(uj);
            }
        }
        O.remove(m - 1);
        if (F.length() < 3) {
            rec.removed = true;
            rec.invalid = true;
        }
    }
}
