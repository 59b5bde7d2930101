// The outline's edges filed by row and column: every answer, a whole row's crossings included, is
// the one a walk over all edges in outline order gives, for outlines with spikes, repeated points,
// long straight runs, diagonal steps, points off the grid and points at negative coordinates, and
// for questions asked on grid lines, a hair off them, between them and outside the outline's box.
#include "slab/OutlineEdgeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace {

// The walks the index must agree with, over every edge in outline order.
bool insideByWalk(const MVectorArray& o, double x, double y)
{
    bool inside = false;
    const unsigned n = o.length();
    for (unsigned i = 0; i < n; ++i) {
        const MVector& a = o[i];
        const MVector& b = o[i == 0 ? n - 1 : i - 1];
        if (((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

bool entersCellByWalk(const MVectorArray& o, int x, int y)
{
    for (unsigned i = 0; i + 1 < o.length(); ++i)
        if (OutlineEdgeIndex::entersBox(o[i], o[i + 1], x, x + 1, y, y + 1))
            return true;
    return false;
}

// The first value strictly between low and high from the edges through the cell, else the first
// within 1e-4 of an end; then the same over all edges; else 0.
template <class Crossing>
double crossingByWalk(const MVectorArray& o, double low, double high, double x0, double x1, double y0, double y1,
                      Crossing crossing)
{
    for (bool own : {true, false}) {
        bool inside = false, nearEnd = false;
        double first = 0.0, firstNear = 0.0, value;
        for (unsigned i = 0; i + 1 < o.length(); ++i) {
            const bool through = OutlineEdgeIndex::entersBox(o[i], o[i + 1], x0, x1, y0, y1);
            if ((own && !through) || !crossing(o[i], o[i + 1], value))
                continue;
            if (value > low && value < high) {
                if (!inside)
                    first = value;
                inside = true;
            } else if ((std::fabs(value - low) < 1e-4 || std::fabs(value - high) < 1e-4) && !nearEnd) {
                firstNear = value;
                nearEnd = true;
            }
        }
        if (inside)
            return first;
        if (nearEnd)
            return firstNear;
    }
    return 0.0;
}

double yAtXByWalk(const MVectorArray& o, double x, double low, double high, double otherX)
{
    return crossingByWalk(o, low, high, std::min(x, otherX), std::max(x, otherX), low, high,
                          [x](const MVector& a, const MVector& b, double& y) {
                              return OutlineEdgeIndex::edgeYAtX(a, b, x, y);
                          });
}

double xAtYByWalk(const MVectorArray& o, double y, double low, double high, double otherY)
{
    return crossingByWalk(o, low, high, low, high, std::min(y, otherY), std::max(y, otherY),
                          [y](const MVector& a, const MVector& b, double& x) {
                              return OutlineEdgeIndex::edgeXAtY(a, b, y, x);
                          });
}

// A random closed outline: steps along the grid, diagonal and long straight moves, returns to a
// point already passed, spikes out and back, now and then a point off the grid; the last entry
// repeats the first unless `open`.
MVectorArray randomOutline(std::mt19937& gen, bool open)
{
    std::uniform_int_distribution<int> move(-3, 3), length(1, 12), choice(0, 9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    MVectorArray o;
    const double x0 = move(gen) * 3, y0 = move(gen) * 3;
    o.append(MVector(x0, y0, 0.0));
    const int steps = 3 + length(gen) * 3;
    double x = x0, y = y0;
    for (int s = 0; s < steps; ++s) {
        const int c = choice(gen);
        if (c < 4) {
            x += move(gen);
            y += move(gen);
        } else if (c < 6) {
            (c == 4 ? x : y) += (move(gen) >= 0 ? 1 : -1) * length(gen);
        } else if (c == 6) {
            o.append(MVector(x + 2, y, 0.0)); // a spike out and back
        } else if (c == 7) {
            o.append(MVector(x, y, 0.0)); // a repeated point
        } else if (c == 8) {
            x += unit(gen) * 2 - 1;
            y += unit(gen) * 2 - 1;
        } else {
            x = o[0].x + move(gen);
            y = o[0].y;
        }
        o.append(MVector(x, y, 0.0));
    }
    if (!open)
        o.append(o[0]);
    return o;
}

std::string describe(const MVectorArray& o)
{
    std::ostringstream s;
    for (unsigned i = 0; i < o.length(); ++i)
        s << "(" << o[i].x << ", " << o[i].y << ") ";
    return s.str();
}

} // namespace

TEST(SlabOutlineEdgeIndex, AnswersAsAWalkOverEveryEdge)
{
    std::mt19937 gen(40);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double offsets[] = {0.0, 1e-4, 0.5, 1.0 - 1e-4, 1.0 - 1e-5, 0.25};
    for (int trial = 0; trial < 200; ++trial) {
        const MVectorArray o = randomOutline(gen, trial % 10 == 9);
        const OutlineEdgeIndex index(o);
        double lowX = o[0].x, highX = lowX, lowY = o[0].y, highY = lowY;
        for (unsigned i = 0; i < o.length(); ++i) {
            lowX = std::min(lowX, o[i].x);
            highX = std::max(highX, o[i].x);
            lowY = std::min(lowY, o[i].y);
            highY = std::max(highY, o[i].y);
        }
        int wrong = 0;
        // Whole rows: the points beyond which an odd number of the row's crossings lie.
        std::vector<double> xs;
        for (int y = static_cast<int>(std::floor(lowY)) - 1; y <= static_cast<int>(highY) + 1; ++y)
            for (double dy : offsets) {
                index.rowCrossings(y + dy, xs);
                EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
                for (int x = static_cast<int>(std::floor(lowX)) - 1; x <= static_cast<int>(highX) + 1; ++x)
                    for (double dx : offsets) {
                        const long beyond = xs.end() - std::upper_bound(xs.begin(), xs.end(), x + dx);
                        if ((beyond % 2 == 1) != insideByWalk(o, x + dx, y + dy) && wrong++ < 5)
                            ADD_FAILURE() << "row " << y + dy << " at " << x + dx << " of " << describe(o);
                    }
            }
        for (int y = static_cast<int>(std::floor(lowY)) - 1; y <= static_cast<int>(highY) + 1 && wrong < 5; ++y)
            for (int x = static_cast<int>(std::floor(lowX)) - 1; x <= static_cast<int>(highX) + 1 && wrong < 5; ++x) {
                if (index.entersCell(x, y) != entersCellByWalk(o, x, y)) {
                    ADD_FAILURE() << "cell (" << x << ", " << y << ") of " << describe(o);
                    ++wrong;
                }
                for (double dx : offsets)
                    for (double dy : offsets)
                        if (index.inside(x + dx, y + dy) != insideByWalk(o, x + dx, y + dy)) {
                            ADD_FAILURE() << "inside (" << x + dx << ", " << y + dy << ") of " << describe(o);
                            ++wrong;
                        }
                // The four sides of the cell, each asked from the cell on either side of it.
                for (int side = 0; side < 2; ++side) {
                    const double at = x + side, other = side ? x : x + 1;
                    EXPECT_EQ(index.yAtX(at, y, y + 1, other), yAtXByWalk(o, at, y, y + 1, other))
                        << "x = " << at << " from " << other << ", y in [" << y << ", " << y + 1 << "] of "
                        << describe(o);
                    const double row = y + side, otherRow = side ? y : y + 1;
                    EXPECT_EQ(index.xAtY(row, x, x + 1, otherRow), xAtYByWalk(o, row, x, x + 1, otherRow))
                        << "y = " << row << " from " << otherRow << ", x in [" << x << ", " << x + 1 << "] of "
                        << describe(o);
                }
            }
        for (int k = 0; k < 50; ++k) {
            const double x = lowX - 1 + unit(gen) * (highX - lowX + 2), y = lowY - 1 + unit(gen) * (highY - lowY + 2);
            EXPECT_EQ(index.inside(x, y), insideByWalk(o, x, y)) << "(" << x << ", " << y << ") of " << describe(o);
            EXPECT_EQ(index.yAtX(x, y - 0.5, y + 0.5, x + 1), yAtXByWalk(o, x, y - 0.5, y + 0.5, x + 1));
            EXPECT_EQ(index.xAtY(y, x - 0.5, x + 0.5, y - 1), xAtYByWalk(o, y, x - 0.5, x + 0.5, y - 1));
        }
    }
}

TEST(SlabOutlineEdgeIndex, EmptyAndSinglePointOutlinesHoldNothing)
{
    MVectorArray o;
    const OutlineEdgeIndex none(o);
    EXPECT_FALSE(none.inside(0.0, 0.0));
    EXPECT_FALSE(none.entersCell(0, 0));
    EXPECT_EQ(none.yAtX(0.0, 0.0, 1.0, 1.0), 0.0);
    o.append(MVector(2.0, 3.0, 0.0));
    const OutlineEdgeIndex point(o);
    EXPECT_FALSE(point.inside(2.0, 3.0));
    EXPECT_FALSE(point.entersCell(2, 3));
    EXPECT_EQ(point.xAtY(3.0, 1.5, 2.5, 4.0), 0.0);
}
