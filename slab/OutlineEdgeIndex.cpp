#include "slab/OutlineEdgeIndex.h"

#include <algorithm>
#include <cmath>

namespace {

const double kNear = 1e-4;

// The first value strictly inside (low, high), else the first within kNear of an end, else 0.
struct CrossingPick {
    bool haveInside = false, haveNear = false;
    double inside = 0.0, nearEnd = 0.0;
    void offer(double value, double low, double high)
    {
        if (value > low && value < high) {
            if (!haveInside) {
                inside = value;
                haveInside = true;
            }
        } else if (std::fabs(value - low) < kNear || std::fabs(value - high) < kNear) {
            if (!haveNear) {
                nearEnd = value;
                haveNear = true;
            }
        }
    }
    bool found() const { return haveInside || haveNear; }
    double result() const { return haveInside ? inside : haveNear ? nearEnd : 0.0; }
};

double along(const MVector& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

} // namespace

bool OutlineEdgeIndex::entersBox(const MVector& a, const MVector& b, double x0, double x1, double y0, double y1)
{
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b.x - a.x, b.y - a.y}, from[2] = {a.x, a.y}, lo[2] = {x0, y0}, hi[2] = {x1, y1};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (from[axis] <= lo[axis] || from[axis] >= hi[axis])
                return false;
            continue;
        }
        double enter = (lo[axis] - from[axis]) / d[axis], leave = (hi[axis] - from[axis]) / d[axis];
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    return t1 - t0 > 1e-9;
}

OutlineEdgeIndex::OutlineEdgeIndex(const MVectorArray& outline) : outline_(outline), count_(outline.length())
{
    fill(columns_, 0);
    fill(rows_, 1);
}

// Edge e is filed under every bucket k with floor(low end) <= k <= floor(high end): any value on
// the edge's span, its ends included, lies in one of them.
void OutlineEdgeIndex::fill(Buckets& buckets, int axis)
{
    buckets.starts.assign(1, 0);
    buckets.edges.clear();
    if (count_ == 0)
        return;
    double low = along(outline_[0], axis), high = low;
    for (unsigned i = 1; i < count_; ++i) {
        low = std::min(low, along(outline_[i], axis));
        high = std::max(high, along(outline_[i], axis));
    }
    if (!std::isfinite(low) || !std::isfinite(high))
        return; // no point of such an outline can be asked about
    buckets.first = static_cast<int>(std::floor(low));
    const size_t span = static_cast<size_t>(static_cast<int>(std::floor(high)) - buckets.first) + 1;
    auto range = [&](unsigned e, size_t& from, size_t& to) {
        const double a = along(outline_[e], axis), b = along(outline_[(e + 1) % count_], axis);
        from = static_cast<size_t>(static_cast<int>(std::floor(std::min(a, b))) - buckets.first);
        to = static_cast<size_t>(static_cast<int>(std::floor(std::max(a, b))) - buckets.first);
    };
    std::vector<unsigned> sizes(span + 1, 0);
    size_t from, to;
    for (unsigned e = 0; e < count_; ++e) {
        range(e, from, to);
        for (size_t k = from; k <= to; ++k)
            ++sizes[k + 1];
    }
    buckets.starts.assign(span + 1, 0);
    for (size_t k = 0; k < span; ++k)
        buckets.starts[k + 1] = buckets.starts[k] + sizes[k + 1];
    buckets.edges.resize(buckets.starts[span]);
    std::vector<unsigned> next(buckets.starts.begin(), buckets.starts.end() - 1);
    for (unsigned e = 0; e < count_; ++e) {
        range(e, from, to);
        for (size_t k = from; k <= to; ++k)
            buckets.edges[next[k]++] = e;
    }
}

void OutlineEdgeIndex::Buckets::find(double value, const unsigned*& begin, const unsigned*& end) const
{
    begin = end = edges.data();
    const double k = std::floor(value) - first;
    if (!(k >= 0.0 && k + 1.0 < static_cast<double>(starts.size())))
        return;
    const size_t bucket = static_cast<size_t>(k);
    begin = edges.data() + starts[bucket];
    end = edges.data() + starts[bucket + 1];
}

// Edge e seen from its end: the inside test walks each point with the one before it.
template <class Visit>
void OutlineEdgeIndex::crossingsAt(double y, Visit visit) const
{
    const unsigned *begin, *end;
    rows_.find(y, begin, end);
    for (const unsigned* e = begin; e != end; ++e) {
        const MVector& a = outline_[(*e + 1) % count_];
        const MVector& b = outline_[*e];
        if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
            visit(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
}

bool OutlineEdgeIndex::inside(double x, double y) const
{
    bool in = false;
    crossingsAt(y, [&](double crossing) { in = in != (x < crossing); });
    return in;
}

void OutlineEdgeIndex::rowCrossings(double y, std::vector<double>& xs) const
{
    xs.clear();
    crossingsAt(y, [&](double crossing) { xs.push_back(crossing); });
    std::sort(xs.begin(), xs.end());
}

bool OutlineEdgeIndex::entersCell(int x, int y) const
{
    const unsigned *begin, *end;
    columns_.find(x, begin, end);
    for (const unsigned* e = begin; e != end; ++e)
        if (*e + 1 < count_ && entersBox(outline_[*e], outline_[*e + 1], x, x + 1, y, y + 1))
            return true;
    return false;
}

// A cell side can touch several outline edges: one that only ends on it, runs along it or passes
// the cell's corner does not bound the cell, and its value would put the cut on the wrong edge and
// leave a sliver uncovered. The crossing is taken from the edges that run through the cell; only
// when none gives a value are all edges asked. `crossing` gives an edge's value, or false when it
// has none; an edge has none unless its span along the queried axis holds `at`.
template <class Crossing>
double OutlineEdgeIndex::pickCrossing(const Buckets& buckets, double at, double low, double high, double x0, double x1,
                                      double y0, double y1, Crossing crossing) const
{
    const unsigned *begin, *end;
    buckets.find(at, begin, end);
    for (bool ownEdges : {true, false}) {
        CrossingPick pick;
        double value;
        for (const unsigned* e = begin; e != end; ++e) {
            if (*e + 1 >= count_)
                continue;
            const MVector& a = outline_[*e];
            const MVector& b = outline_[*e + 1];
            if ((!ownEdges || entersBox(a, b, x0, x1, y0, y1)) && crossing(a, b, value))
                pick.offer(value, low, high);
        }
        if (pick.found())
            return pick.result();
    }
    return 0.0;
}

bool OutlineEdgeIndex::edgeYAtX(const MVector& a, const MVector& b, double x, double& y)
{
    if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x))
        return false;
    y = std::fabs(b.x - a.x) < 0.001 ? b.y : a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
    return true;
}

bool OutlineEdgeIndex::edgeXAtY(const MVector& a, const MVector& b, double y, double& x)
{
    if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y) || std::fabs(b.y - a.y) < 0.001)
        return false;
    if (std::fabs(b.x - a.x) < 0.001 || std::fabs(b.y - y) < 0.001)
        x = b.x;
    else if (std::fabs(a.y - y) < 0.001)
        x = a.x;
    else
        x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    return true;
}

double OutlineEdgeIndex::yAtX(double x, double low, double high, double otherX) const
{
    return pickCrossing(columns_, x, low, high, std::min(x, otherX), std::max(x, otherX), low, high,
                        [x](const MVector& a, const MVector& b, double& y) { return edgeYAtX(a, b, x, y); });
}

double OutlineEdgeIndex::xAtY(double y, double low, double high, double otherY) const
{
    return pickCrossing(rows_, y, low, high, low, high, std::min(y, otherY), std::max(y, otherY),
                        [y](const MVector& a, const MVector& b, double& x) { return edgeXAtY(a, b, y, x); });
}
