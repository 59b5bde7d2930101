#pragma once
// A piece's outline (a closed ring of points, its last entry repeating the first) with its edges
// filed by the grid rows and columns they span. The quad mesher asks the outline, at every cell of
// a piece's box, whether a point is inside, where the outline crosses a cell side and whether it
// runs through a cell; each question reads only the edges spanning that row or column, and gets
// the answer a walk over every edge in outline order would give.
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <vector>

class OutlineEdgeIndex {
public:
    // The outline is read, not copied: it must stay unchanged while the index is used.
    explicit OutlineEdgeIndex(const MVectorArray& outline);

    // Even-odd test over the outline's edges, the edge back from the first point included.
    bool inside(double x, double y) const;
    // The crossings the inside test counts on the row at y, ascending: (x, y) is inside when an
    // odd number of them lie beyond x. A whole row of points is told with one pass along them.
    void rowCrossings(double y, std::vector<double>& xs) const;
    // Whether an edge runs through the inside of the cell [x, x + 1] x [y, y + 1], not only
    // along its sides or through a corner.
    bool entersCell(int x, int y) const;
    // Whether the segment a-b runs through the inside of the box [x0, x1] x [y0, y1], not only
    // along its sides or through a corner: the test entersCell and the crossings apply per edge.
    static bool entersBox(const MVector& a, const MVector& b, double x0, double x1, double y0, double y1);
    // The outline's crossing of the cell side at x (or y) between low and high; the cell reaches
    // from the side to otherX (otherY). An edge that runs through the cell gives the value; only
    // when none does are all edges asked. The first value strictly between low and high wins,
    // else the first within a hair of an end, else 0.
    double yAtX(double x, double low, double high, double otherX) const;
    double xAtY(double y, double low, double high, double otherY) const;
    // Where the edge a-b crosses the line x (y), near-vertical (near-horizontal) edges and ends
    // within a hair snapped to a point: false when it does not reach the line.
    static bool edgeYAtX(const MVector& a, const MVector& b, double x, double& y);
    static bool edgeXAtY(const MVector& a, const MVector& b, double y, double& x);

private:
    // Edge e runs from point e to point e + 1; the last one, from the final point back to the
    // first, only counts for the inside test (a closed outline makes it a single point).
    struct Buckets {
        int first = 0;
        std::vector<unsigned> starts; // per bucket, into edges; one more than buckets
        std::vector<unsigned> edges;  // ascending within a bucket
        // The edges whose span along the axis holds the value, and a few more; empty past the ends.
        void find(double value, const unsigned*& begin, const unsigned*& end) const;
    };
    void fill(Buckets& buckets, int axis);
    // Visits the x at which each edge counted by the inside test crosses the row at y.
    template <class Visit>
    void crossingsAt(double y, Visit visit) const;
    template <class Crossing>
    double pickCrossing(const Buckets& buckets, double at, double low, double high, double x0, double x1, double y0,
                        double y1, Crossing crossing) const;

    const MVectorArray& outline_;
    unsigned count_ = 0;
    Buckets rows_, columns_;
};
