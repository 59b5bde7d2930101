// The cell grid over the deform target's UV domain: cell geometry, box patterns, bricks and the
// cell values read from a fracture image or sampled from a shading network.
#include "slab/Rock.h"

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MImage.h>
#include <maya/MRenderUtil.h>

#include <algorithm>
#include <cstdio>

namespace {

// Grids past this are refused: every cell costs several arrays and a surface evaluation.
const unsigned kMaxImageSide = 8192;
// Equals 16777216 cells, so 4096 x 4096 just fits, while 8192 x 4096 passes the side limit and
// fails this one.
const unsigned long long kMaxImageCells = 16ull * 1024 * 1024;

} // namespace

// Everything here derives from the cell counts, so it must run again after each change to them,
// and the counts must not be zero. A range of 0 to 1 with 4 cells gives a size of 0.25, a first
// centre of 0.125 and 5 vertices. The cell ends are exclusive.
void Rock::setCellGeometry()
{
    cellSizeU = uRange / cellCountU;
    cellSizeV = vRange / cellCountV;
    firstCentreU = uMin + cellSizeU / 2.0;
    firstCentreV = vMin + cellSizeV / 2.0;
    vertexCountU = cellCountU + 1;
    vertexCountV = cellCountV + 1;
    cellStartU = 0;
    cellEndU = cellCountU;
    cellStartV = 0;
    cellEndV = cellCountV;
}

// Leaves either finished labels, with presetLabels set, or one value per cell in cellValues for
// the threshold labelling to work on.
MStatus Rock::setupFractureGrid()
{
    // Reset on each run, because buildDefaultDataMap sets it and a leftover true would make
    // buildCellGrid skip the labelling.
    presetLabels = false;
    cellCountU = std::max(cellCountU, 1);
    cellCountV = std::max(cellCountV, 1);
    setCellGeometry();
    // A fracture image sets its own grid size; the bricks are made once the size is final.
    if (fractureOption != 2)
        buildBricks();
    if (fractureOption == 0) {
        buildDefaultDataMap();
        return MS::kSuccess;
    }
    // Success is returned even for an unreadable picture, since readFractureFile then falls back
    // to the default map by itself.
    if (fractureOption == 2) {
        readFractureFile();
        return MS::kSuccess;
    }

    const unsigned count = static_cast<unsigned>(cellCountU * cellCountV);
    MFloatArray us, vs;
    MFloatPointArray points;
    for (int y = 0; y < cellCountV; ++y)
        for (int x = 0; x < cellCountU; ++x) {
            // The shading UVs are cell centres scaled to 0 to 1, whatever the parameter range of
            // the surface: 4 cells give 0.125, 0.375 and so on. The world points beside them use
            // the real parameters.
            us.append((x + 0.5f) / cellCountU);
            vs.append((y + 0.5f) / cellCountV);
            MPoint p;
            sourceFn.getPointAtParam(firstCentreU + x * cellSizeU, firstCentreV + y * cellSizeV, p, MSpace::kWorld);
            points.append(MFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)));
        }
    MFloatMatrix camera;
    MFloatVectorArray colours, transparencies;
    const MStatus st =
        MRenderUtil::sampleShadingNetwork(fractureMapNode + ".outColor", static_cast<int>(count), false, false, camera,
                                          &points, &us, &vs, nullptr, &points, nullptr, nullptr, nullptr, colours,
                                          transparencies);
    // A successful call that returns fewer colours than cells counts as a failure too, because the
    // loop below reads one for each cell.
    if (!st || colours.length() < count) {
        // A fracture option with no map of its own (-1, 3) comes here too: name the Slab.
        std::printf("%s: Error sampling Fracture Map \n", label().c_str());
        std::printf("Using Default Data Map \n");
        buildDefaultDataMap();
        // The default map is already in place, so the status only reports the problem. A short
        // result needs kFailure here, as st itself says success.
        return st ? MStatus(MS::kFailure) : st;
    }
    cellValues.clear();
    for (unsigned i = 0; i < count; ++i)
        cellValues.append((colours[i].x + colours[i].y + colours[i].z) / 3.0f);
    return MS::kSuccess;
}

// Overwrites the label of cells in the trim margins or outside the trimmed region. With
// countUnlabelled set it also takes them off unlabelledCells, which the ring loop needs to reach
// zero.
void Rock::markMarginsAndTrims(int label, bool countUnlabelled)
{
    const bool trimmed = deformFn.isTrimmedSurface();
    for (int y = 0; y < cellCountV; ++y)
        for (int x = 0; x < cellCountU; ++x) {
            const unsigned c = static_cast<unsigned>(cellIndex(x, y));
            // A cell that already carries the label is left out, so it cannot be subtracted from
            // the count twice.
            if (cellLabels[c] == label)
                continue;
            // With 10 columns, trimStartU 1 and trimEndU 2, columns 0, 8 and 9 are margin.
            const bool margin =
                x < trimStartU || x >= cellCountU - trimEndU || y < trimStartV || y >= cellCountV - trimEndV;
            // The margin test comes first and saves the surface query, which is also skipped when
            // the surface has no trims.
            if (margin ||
                (trimmed && !deformFn.isPointInTrimmedRegion(uMin + x * cellSizeU, vMin + y * cellSizeV))) {
                cellLabels[c] = label;
                if (countUnlabelled)
                    --unlabelledCells;
            }
        }
}

void Rock::buildDefaultDataMap()
{
    const int bu = std::max(boxSizeU, 1);
    const int bv = std::max(boxSizeV, 1);
    int label = 1;
    cellLabels.setLength(static_cast<unsigned>(cellCountU * cellCountV));
    for (unsigned i = 0; i < cellLabels.length(); ++i)
        cellLabels[i] = 0;
    // Clips the box at the far edges of the grid and moves on to the next label, so each call uses
    // up one number.
    auto box = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < std::min(y1, cellCountV); ++y)
            for (int x = x0; x < std::min(x1, cellCountU); ++x)
                cellLabels[static_cast<unsigned>(cellIndex(x, y))] = label;
        ++label;
    };
    if (boxWrapOption == 1 || boxWrapOption == 2) {
        // Boxes run along one direction and carry on from band to band, the overhang of a band's
        // last box opening the next band.
        const bool alongU = boxWrapOption == 1;
        const int length = alongU ? cellCountU : cellCountV;
        const int across = alongU ? cellCountV : cellCountU;
        const int step = alongU ? bu : bv;
        const int band = alongU ? bv : bu;
        // Width carries over between bands. With 10 cells and a box of 4, the first band ends at
        // 12, so the next one opens with a box 2 wide and goes on with 4 and 4. The carried part
        // gets a label of its own.
        int width = step;
        for (int b0 = 0; b0 < across; b0 += band) {
            int start = 0;
            for (;;) {
                const int end = start + width;
                if (alongU)
                    box(start, end, b0, b0 + band);
                else
                    box(b0, b0 + band, start, end);
                if (end >= length) {
                    width = end - length;
                    break;
                }
                start = end;
                width = step;
            }
        }
    } else {
        for (int y0 = 0; y0 < cellCountV; y0 += bv)
            for (int x0 = 0; x0 < cellCountU; x0 += bu)
                box(x0, x0 + bu, y0, y0 + bv);
    }
    // Label is already one past the last box, the same convention as in the threshold labelling:
    // four boxes give a pieceCount of 5.
    pieceCount = label;
    // The margins go on last because the boxes write over whole ranges of cells and would erase
    // them.
    markMarginsAndTrims(-1, false);
    presetLabels = true;
}

// Groups cells into rectangular bricks whose world-space extent stays within a share of the widest
// cell spacing; a joining fill then takes cells of the same brick together. Needs setCellGeometry
// to have run for the current counts.
void Rock::buildBricks()
{
    const unsigned count = static_cast<unsigned>(cellCountU * cellCountV);
    brickIds.setLength(count);
    for (unsigned i = 0; i < count; ++i)
        brickIds[i] = 0;
    brickSpacingU.clear();
    brickSpacingV.clear();
    cellCentrePoints.clear();
    float maxU = 0.0f, maxV = 0.0f;
    for (int y = 0; y < cellCountV; ++y)
        for (int x = 0; x < cellCountU; ++x) {
            MPoint wp;
            sourceFn.getPointAtParam(firstCentreU + x * cellSizeU, firstCentreV + y * cellSizeV, wp, MSpace::kWorld);
            const MFloatPoint p(static_cast<float>(wp.x), static_cast<float>(wp.y), static_cast<float>(wp.z));
            cellCentrePoints.append(p);
            // The distance to the left neighbour reads a point appended earlier, which works
            // because the loop runs in cellIndex order. The first column and row have no such
            // neighbour and get 0.
            const float su = x == 0 ? 0.0f : p.distanceTo(cellCentrePoints[static_cast<unsigned>(cellIndex(x - 1, y))]);
            const float sv = y == 0 ? 0.0f : p.distanceTo(cellCentrePoints[static_cast<unsigned>(cellIndex(x, y - 1))]);
            brickSpacingU.append(su);
            brickSpacingV.append(sv);
            maxU = std::max(maxU, su);
            maxV = std::max(maxV, sv);
        }
    // The limits are percentages of the largest spacing. At 250 percent and a largest spacing of 2
    // the limit is 5, so evenly spaced cells add up 2, 4, 6 and the brick stops at 3 cells.
    const float limitU = minDebrisPercentage / 100.0f * maxU;
    const float limitV = minDebrisPercentage / 100.0f * maxV;
    int brick = 1;
    for (int y = 0; y < cellCountV; ++y)
        for (int x = 0; x < cellCountU; ++x) {
            if (brickIds[static_cast<unsigned>(cellIndex(x, y))] != 0)
                continue;
            brickIds[static_cast<unsigned>(cellIndex(x, y))] = brick;
            int w = 1;
            float sum = 0.0f;
            while (x + w < cellCountU && brickIds[static_cast<unsigned>(cellIndex(x + w, y))] == 0) {
                sum += brickSpacingU[static_cast<unsigned>(cellIndex(x + w, y))];
                if (sum > limitU)
                    break;
                ++w;
            }
            int k = 1;
            sum = 0.0f;
            for (int yy = y + 1; yy < cellCountV && brickIds[static_cast<unsigned>(cellIndex(x, yy))] == 0; ++yy) {
                sum += brickSpacingV[static_cast<unsigned>(cellIndex(x, yy))];
                if (sum > limitV)
                    break;
                ++k;
            }
            // Probing only row y and column x is enough. An earlier brick that reaches a lower row
            // began at row y or above, so it would already have blocked the same column in row y.
            for (int yy = y; yy < y + k; ++yy)
                for (int xx = x; xx < x + w; ++xx)
                    brickIds[static_cast<unsigned>(cellIndex(xx, yy))] = brick;
            ++brick;
        }
}

void Rock::normalizeCellValues(MFloatArray& values)
{
    // The starting values suit data between 0 and 1. An empty array leaves high below low and
    // returns at the check. For example 0.2, 0.3 and 0.6 become 0, 0.25 and 1.
    float high = 0.0f, low = 1.0f;
    for (unsigned i = 0; i < values.length(); ++i) {
        high = std::max(high, values[i]);
        low = std::min(low, values[i]);
    }
    // Values without spread have nothing to stretch; they stay as they are.
    if (!(high > low))
        return;
    for (unsigned i = 0; i < values.length(); ++i)
        values[i] = (values[i] - low) / (high - low);
}

float Rock::meanCellValue(const MFloatArray& values)
{
    // Avoids dividing by zero when there are no cells.
    if (values.length() == 0)
        return 0.0f;
    float sum = 0.0f;
    for (unsigned i = 0; i < values.length(); ++i)
        sum += values[i];
    return sum / static_cast<float>(values.length());
}

void Rock::readFractureFile()
{
    MImage image;
    unsigned w = 0, h = 0;
    // The order matters: size and pixels are asked for only once the file has been read.
    const bool read = image.readFromFile(fractureFile, MImage::kByte) && image.getSize(w, h) && image.pixels();
    const bool tooLong = read && (w > kMaxImageSide || h > kMaxImageSide);
    // The product is widened before multiplying, so it cannot overflow while it is being checked.
    const bool tooLarge = read && !tooLong && static_cast<unsigned long long>(w) * h > kMaxImageCells;
    if (!read || tooLong || tooLarge || w == 0 || h == 0) {
        // A picture that was read but is too big for a grid says which limit it broke; only one
        // that could not be read is a file that cannot be opened.
        if (tooLong)
            std::printf("ERROR: Fracture file %s is %u x %u pixels: a slab grid has at most %u cells a side \n",
                        fractureFile.asChar(), w, h, kMaxImageSide);
        else if (tooLarge)
            std::printf("ERROR: Fracture file %s is %u x %u pixels: a slab grid has at most %llu cells \n",
                        fractureFile.asChar(), w, h, kMaxImageCells);
        else
            std::printf("ERROR: Can't open file \n");
        std::printf("Using Default Data Map \n");
        // setupFractureGrid put off the bricks for this option, so the fallback has to build them,
        // on the grid size set before the read.
        buildBricks();
        buildDefaultDataMap();
        return;
    }
    imageWidth = w;
    imageHeight = h;
    cellCountU = static_cast<int>(w);
    cellCountV = static_cast<int>(h);
    // The new counts must reach the geometry before buildBricks, which samples the surface at the
    // cell centres.
    setCellGeometry();
    cellValues.setLength(w * h);
    const unsigned char* px = image.pixels();
    // Each pixel becomes one cell from four bytes, of which the fourth is ignored. 765 is 3 times
    // 255, so pure red gives 0.333 and white gives 1.
    for (unsigned i = 0; i < w * h; ++i)
        cellValues[i] = static_cast<float>(px[4 * i] + px[4 * i + 1] + px[4 * i + 2]) / 765.0f;
    // The px pointer belongs to the image and must not be used after this.
    image.release();
    buildBricks();
}
