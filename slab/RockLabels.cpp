// Threshold labelling: cells on one side of the fracture threshold grow into 4-connected pieces,
// the other cells are absorbed ring by ring into their neighbours, and tiny pieces dissolve.
#include "slab/Rock.h"

#include "foundation/RangeSort.h"

namespace {

// Marks margin and trimmed cells during labelling. It has to differ from each -label in use, since
// those mark cells waiting to be absorbed.
const int kExcluded = -999999;
// Passes after which a candidate grows at once instead of waiting for the end of the pass.
const int kRingPasses = 50;

} // namespace

// While labelling, 0 is an untouched cell, a positive value its piece, and -label a cell that
// piece has touched but not taken. unlabelledCells counts the zero and waiting cells together. The
// function returns false on its only exit.
bool Rock::buildCellGrid()
{
    pieceCount = 1;
    setupFractureGrid();
    vertexCountU = cellCountU + 1;
    vertexCountV = cellCountV + 1;
    if (!presetLabels) {
        if (normalizeValues)
            normalizeCellValues(cellValues);
        // The mean is taken after normalizing, so threshold and values share one scale.
        if (autoThreshold)
            fractureThreshold = meanCellValue(cellValues);
        setCellGeometry();
        const unsigned cells = static_cast<unsigned>(cellCountU * cellCountV);
        cellLabels.setLength(cells);
        for (unsigned i = 0; i < cells; ++i)
            cellLabels[i] = 0;
        unlabelledCells = static_cast<int>(cells);
        markMarginsAndTrims(kExcluded, true);

        // Each inside cell that no earlier fill reached starts a new piece. pieceCount is the next
        // free label, and so ends one past the last.
        for (int y = 0; y < cellCountV; ++y)
            for (int x = 0; x < cellCountU; ++x) {
                const unsigned c = static_cast<unsigned>(cellIndex(x, y));
                if (cellLabels[c] != 0 || !isInside(cellValues[c]))
                    continue;
                cellLabels[c] = pieceCount;
                --unlabelledCells;
                growFrom(x, y, pieceCount);
                ++pieceCount;
            }

        // Cells absorbed in a pass are kept here and grow only after the scan. Growing at once
        // would let the scan meet the fresh marks and run on in its own direction, instead of
        // widening the pieces by one ring.
        std::vector<int> remembered;
        int pass = 0;
        int previous = -1;
        while (unlabelledCells > 0) {
            // A pass without progress would repeat forever. The zero pieceCount leads to the
            // default map below, and the start value of -1 cannot match in the first pass.
            if (unlabelledCells == previous) {
                pieceCount = 0; // stalled: nothing touches the cells that are left
                break;
            }
            previous = unlabelledCells;
            ++pass;
            for (int y = 0; y < cellCountV; ++y)
                for (int x = 0; x < cellCountU; ++x) {
                    const unsigned c = static_cast<unsigned>(cellIndex(x, y));
                    const int label = cellLabels[c];
                    if (label >= 0 || label == kExcluded)
                        continue;
                    cellLabels[c] = -label;
                    --unlabelledCells;
                    if (pass <= kRingPasses)
                        remembered.push_back(static_cast<int>(c));
                    else
                        growFrom(x, y, -label);
                }
            // Cells are numbered row by row, so with 10 columns cell 23 is x 3, y 2.
            for (int c : remembered)
                growFrom(c % cellCountU, c / cellCountU, cellLabels[static_cast<unsigned>(c)]);
            remembered.clear();
        }
        for (unsigned i = 0; i < cells; ++i)
            if (cellLabels[i] == kExcluded)
                cellLabels[i] = -1;
        // Since pieceCount is one past the last label, fewer than 3 means fewer than two pieces.
        // The default map also sets presetLabels, which skips the dissolving step below.
        if (pieceCount < 3)
            buildDefaultDataMap();
    }

    pieceCellCounts.setLength(static_cast<unsigned>(pieceCount + 1));
    for (unsigned i = 0; i < pieceCellCounts.length(); ++i)
        pieceCellCounts[i] = 0;
    for (unsigned i = 0; i < cellLabels.length(); ++i)
        if (cellLabels[i] >= 0 && cellLabels[i] <= pieceCount)
            ++pieceCellCounts[static_cast<unsigned>(cellLabels[i])];
    // Pieces of up to 4 cells give each cell to the commonest label around it. The counts stay as
    // taken before, but labels change in place, so later cells see the earlier replacements.
    if (!presetLabels) {
        for (int y = 0; y < cellCountV; ++y)
            for (int x = 0; x < cellCountU; ++x) {
                const unsigned c = static_cast<unsigned>(cellIndex(x, y));
                const int label = cellLabels[c];
                if (label >= 0 && pieceCellCounts[static_cast<unsigned>(label)] <= 4)
                    cellLabels[c] = majorityNeighbour(x, y);
            }
    }
    rockMesh->allocatePieces(pieceCount);
    return false;
}

// The starting cell must already carry its label and be off the count, because the fill only
// labels cells it reaches from there.
void Rock::growFrom(int x, int y, int label)
{
    if (useMinDebrisSize)
        floodFillJoin(x, y, label, brickIds[static_cast<unsigned>(cellIndex(x, y))]);
    else
        floodFill(x, y, label);
}

void Rock::floodFill(int x, int y, int label)
{
    fill(x, y, label, 0, false);
}

void Rock::floodFillJoin(int x, int y, int label, int brick)
{
    fill(x, y, label, brick, true);
}

// The fill visits its neighbours above, below, left, then walks right, and grows depth first
// from every cell it takes. The order matters (it decides which cells of other bricks a joining
// fill takes), so the explicit stack replays exactly the order of the recursive walk: a frame
// remembers which of its four directions comes next.
void Rock::fill(int x0, int y0, int label, int brick0, bool join)
{
    enum { kAbove, kBelow, kLeft, kRight };
    fillStack_.clear();
    auto push = [&](int x, int y, int brick, int stage) {
        fillStack_.push_back(x);
        fillStack_.push_back(y);
        fillStack_.push_back(brick);
        fillStack_.push_back(stage);
    };
    // Brick is that of the cell being grown from, not of the seed. A joining fill therefore
    // completes the brick of each inside cell it enters, even where values fall outside the
    // threshold.
    auto takes = [&](unsigned c, int brick) {
        return isInside(cellValues[c]) || (join && brickIds[c] == brick);
    };
    push(x0, y0, brick0, kAbove);
    while (!fillStack_.empty()) {
        const size_t top = fillStack_.size() - 4;
        const int x = fillStack_[top], y = fillStack_[top + 1], brick = fillStack_[top + 2];
        int stage = fillStack_[top + 3];
        fillStack_.resize(top);
        bool descended = false;
        for (; stage < kRight && !descended; ++stage) {
            int nx = x, ny = y;
            bool inRange;
            if (stage == kAbove) {
                inRange = y > cellStartV;
                ny = y - 1;
            } else if (stage == kBelow) {
                inRange = y < cellEndV - 1;
                ny = y + 1;
            } else {
                inRange = x > cellStartU;
                nx = x - 1;
            }
            if (!inRange)
                continue;
            const unsigned n = static_cast<unsigned>(cellIndex(nx, ny));
            // Only untouched cells change, so the first piece to reach a cell keeps it, either as
            // its own or as a waiting mark.
            if (cellLabels[n] != 0)
                continue;
            if (takes(n, brick)) {
                cellLabels[n] = label;
                --unlabelledCells;
                // The parent goes back with its next direction before the child is pushed, so the
                // child is finished first.
                push(x, y, brick, stage + 1);
                push(nx, ny, brickIds[n], kAbove);
                descended = true;
            } else {
                cellLabels[n] = -label;
            }
        }
        if (descended)
            continue;
        // Walking right continues the same frame one cell further.
        if (x >= cellEndU - 1)
            continue;
        // Right is the last direction, so the current cell need not return to the stack.
        const unsigned r = static_cast<unsigned>(cellIndex(x + 1, y));
        if (cellLabels[r] != 0)
            continue;
        if (takes(r, brick)) {
            cellLabels[r] = label;
            --unlabelledCells;
            push(x + 1, y, brickIds[r], kAbove);
        } else {
            cellLabels[r] = -label;
        }
    }
}

// Returns 0 when no neighbour inside the region has a positive label.
int Rock::majorityNeighbour(int x, int y)
{
    static const int offsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    MIntArray labels;
    for (const auto& o : offsets)
        if (inRegion(x + o[0], y + o[1]))
            labels.append(cellLabels[static_cast<unsigned>(cellIndex(x + o[0], y + o[1]))]);
    // Sorting puts equal labels side by side, so each run length is a vote count.
    sortIntRange(labels, 0, static_cast<int>(labels.length()) - 1);
    int best = 0, bestRun = 0;
    for (unsigned i = 0; i < labels.length();) {
        unsigned j = i;
        while (j < labels.length() && labels[j] == labels[i])
            ++j;
        // Excluded and zero cells have no vote, and a tie goes to the lower label because a later
        // run must be strictly longer: -1, -1, -1, 2, 2, 5, 5, 7 gives 2.
        if (labels[i] > 0 && static_cast<int>(j - i) > bestRun) {
            bestRun = static_cast<int>(j - i);
            best = labels[i];
        }
        i = j;
    }
    return best;
}
