// Cracks open along the piece outlines where the cracks target has moved away from the source:
// the outline vertex is pulled into its piece along the bisector of its two edges, the walls
// beside it show, it stops being shared, and its first opening releases crack debris.
#include "slab/Rock.h"

#include <algorithm>
#include <cmath>

namespace {

// The inward bisector of the corner w0 -> w1 -> w2 (counter-clockwise outline), long enough to
// keep both offset edges parallel to the edges as built.
MVector bisector(const MVector& w0, const MVector& w1, const MVector& w2)
{
    // Only U and V of the corner points count; Z is zeroed so that the angle and the normals are
    // taken in the UV plane.
    const MVector e1(w1.x - w0.x, w1.y - w0.y, 0.0), e2(w2.x - w1.x, w2.y - w1.y, 0.0);
    const double l1 = e1.length(), l2 = e2.length();
    double angle = 0.0;
    // A repeated outline point gives an edge of zero length, and its angle stays 0 instead of
    // dividing by zero. The clamp in the next line keeps rounding from handing acos a value just
    // outside -1 to 1, which would give NaN.
    if (l1 > 0.0 && l2 > 0.0)
        angle = std::acos(std::max(-1.0, std::min(1.0, (e1 * e2) / (l1 * l2))));
    // R is the cosine of half the turning angle, and dividing the unit bisector by it gives the
    // mitre length. At a square corner the angle is 90 degrees, R is 0.707 and the result is 1.414
    // long, so an amount of 0.1 shifts both edges inward by exactly 0.1.
    const double R = std::cos(angle / 2.0);
    // Turning an edge a quarter turn to the left gives (-y, x), which points into the piece only
    // because the outline runs counter-clockwise.
    const MVector n1 = MVector(-e1.y, e1.x, 0.0).normal(), n2 = MVector(-e2.y, e2.x, 0.0).normal();
    MVector m = ((n1 + n2) / 2.0).normal();
    if (R != 0.0)
        m = m / R;
    return m;
}

} // namespace

// With crackNormalize set, the amount is a fraction of the UV domain and each axis is scaled by
// its own range; otherwise it is in raw parameter units. An offset of (0.1, 0.1) on a domain 10
// wide and 2 high becomes (1.0, 0.2).
MVector Rock::crackOffset(const MVector& m, double amount) const
{
    MVector o = m * amount;
    if (crackNormalize) {
        o.x *= uRange;
        o.y *= vRange;
    }
    return o;
}

// Compares the same UV on both surfaces in object space, so moving either one by its transform
// alone does not change the gap.
double Rock::crackGap(double u, double v)
{
    return sourceSurface->pointAtParam(u, v, 0.0, MSpace::kObject)
        .distanceTo(targetSurfaces[3]->pointAtParam(u, v, 0.0, MSpace::kObject));
}

// Upper and lower cap points are stored upperCount apart, and both are rebuilt here from their new
// UVs. The surfaceCoords stay as built, so later vertices of the same pass still compute their
// bisectors from the unmoved outline.
void Rock::replaceCapPair(RockPiece& p, unsigned upperPoint, const MVector& U, const MVector& L)
{
    ZqModel& source = *sourceSurface;
    const unsigned lowerPoint = upperPoint + static_cast<unsigned>(p.upperCount);
    const MVector nU = source.normalAt(U.x, U.y, MSpace::kObject);
    p.points[upperPoint] = source.pointAtParam(U.x, U.y, 0.0, MSpace::kObject) + nU * normalOffset;
    const MVector nL = source.normalAt(L.x, L.y, MSpace::kObject);
    // The lower point lies one thickness below the upper level along its own normal. With a
    // thickness of 2 and a normalOffset of 0.5 the upper point is at 0.5 and the lower at -1.5.
    p.points[lowerPoint] = source.pointAtParam(L.x, L.y, 0.0, MSpace::kObject) - nL * thickness + nL * normalOffset;
    p.uArray[upperPoint] = static_cast<float>(U.x);
    p.vArray[upperPoint] = static_cast<float>(U.y);
    p.uArray[lowerPoint] = static_cast<float>(L.x);
    p.vArray[lowerPoint] = static_cast<float>(L.y);
}

void Rock::openCrackVertex(RockPiece& p, unsigned k, unsigned count, MIntArray& firstOpenings)
{
    // The test must come before the bit is set, since it is what tells a first opening from a
    // vertex that was already open.
    if (!p.crackOpenBits->test(k))
        firstOpenings.append(static_cast<int>(k));
    p.crackOpenBits->set(k, true);
    // Edge k leaves vertex k and the previous edge arrives at it. Adding count first keeps the
    // unsigned index from wrapping below zero: for k = 0 and 5 vertices it gives 4.
    const int previous = static_cast<int>((k + count - 1) % count);
    for (int edge : {static_cast<int>(k), previous})
        for (int s = 0; s < p.columnSegments; ++s) {
            // Wall faces follow the cap faces, columnSegments of them for each edge. With 2 cap
            // faces and 3 segments, edge 4 owns faces 14 to 16.
            const int face = p.capFaceCount + edge * p.columnSegments + s;
            if (face >= 0 && face < static_cast<int>(p.polygonCount))
                p.faceCapFlags[static_cast<unsigned>(face)] = 1;
        }
}

namespace {

// Clears the keys of the upper point and its lower partner together; the length checks allow
// sharedKeys to be shorter than the point list.
void unsharePair(RockPiece& p, unsigned upperPoint)
{
    const unsigned lower = upperPoint + static_cast<unsigned>(p.upperCount);
    if (upperPoint < p.sharedKeys.length())
        p.sharedKeys[upperPoint] = -1;
    if (lower < p.sharedKeys.length())
        p.sharedKeys[lower] = -1;
}

} // namespace

// Here the cap points are the outline vertices themselves, so j indexes the crack bits,
// surfaceCoords and points alike.
void Rock::openCracksSimple()
{
    MIntArray firstOpenings;
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live() || !p.crackBits || !p.crackOpenBits || p.upperCount < 3)
            continue;
        firstOpenings.clear();
        const unsigned r = static_cast<unsigned>(p.upperCount);
        for (unsigned j = 0; j < r; ++j) {
            if (!p.crackBits->test(j))
                continue;
            const MVector& w = p.surfaceCoords[j];
            const double t = crackGap(w.x, w.y);
            // Written as a negated test so that a NaN gap is skipped too.
            if (!(t > crackThreshold))
                continue;
            openCrackVertex(p, j, r, firstOpenings);
            for (unsigned n : {(j + r - 1) % r, j, (j + 1) % r})
                unsharePair(p, n);
            const MVector m = bisector(p.surfaceCoords[(j + r - 1) % r], w, p.surfaceCoords[(j + 1) % r]);
            const MVector wl = p.surfaceCoords[j + r];
            // The gap drives the offset and the product is capped at 1.0: with crackUpperAmount
            // 0.4, a gap of 0.5 moves by 0.2 and a gap of 4 by 1.0.
            const MVector U = MVector(w.x, w.y, 0.0) + crackOffset(m, std::min(t * crackUpperAmount, 1.0));
            const MVector L = MVector(wl.x, wl.y, 0.0) + crackOffset(m, std::min(t * crackLowerAmount, 1.0));
            replaceCapPair(p, j, U, L);
        }
        // One release covers the whole piece, after its last vertex is done, and vertices opened
        // earlier are not in the list.
        if (firstOpenings.length() > 0)
            releaseSecondaryPiece(i, 2, firstOpenings, static_cast<float>(uMin), static_cast<float>(uRange),
                                  static_cast<float>(vMin), static_cast<float>(vRange));
    }
}

// The outline vertices get offsets first, then each cap point blends the offsets of the outline
// samples on its row and column, so the inner grid follows the moved border.
void Rock::openCracksQuads()
{
    MIntArray firstOpenings;
    std::vector<MVector> bisectors;
    std::vector<double> upperAmounts, lowerAmounts;
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live() || !p.crackBits || !p.crackOpenBits)
            continue;
        firstOpenings.clear();
        const unsigned n = p.crackOpenBits->bitCount();
        if (n < 3 || n > p.outlineU.length())
            continue;
        bisectors.assign(n, MVector());
        upperAmounts.assign(n, 0.0);
        lowerAmounts.assign(n, 0.0);
        bool anyOpen = false;
        for (unsigned k = 0; k < n; ++k) {
            // A vertex without a crack bit gets a gap of 0 and therefore zero offsets, which makes
            // it a fixed end for the blending.
            const double t = p.crackBits->test(k) ? crackGap(p.outlineU[k], p.outlineV[k]) : 0.0;
            if (t > crackThreshold) {
                openCrackVertex(p, k, n, firstOpenings);
                unsharePair(p, static_cast<unsigned>(p.outlineVertexPoints[k]));
                anyOpen = true;
            }
            upperAmounts[k] = std::min(t * crackUpperAmount, 1.0);
            lowerAmounts[k] = std::min(t * crackLowerAmount, 1.0);
            const unsigned a = (k + n - 1) % n, b = (k + 1) % n;
            bisectors[k] = bisector(MVector(p.outlineU[a], p.outlineV[a], 0.0), MVector(p.outlineU[k], p.outlineV[k], 0.0),
                                    MVector(p.outlineU[b], p.outlineV[b], 0.0));
        }
        if (anyOpen) {
            const int outlineLength = static_cast<int>(p.outlineVertexPoints.length());
            const unsigned upper = static_cast<unsigned>(p.upperCount);
            for (unsigned pt = 0; pt < upper && pt < p.rowSampleA.length(); ++pt) {
                const int a = p.rowSampleA[pt], b = p.rowSampleB[pt], c = p.columnSampleA[pt], d = p.columnSampleB[pt];
                const MVector wp(p.surfaceCoords[pt].x, p.surfaceCoords[pt].y, 0.0);
                const MVector wq(p.surfaceCoords[pt + upper].x, p.surfaceCoords[pt + upper].y, 0.0);
                MVector U = wp, L = wq;
                const bool aValid = a >= 0 && a < outlineLength;
                const bool allValid = aValid && b >= 0 && b < outlineLength && c >= 0 && c < outlineLength && d >= 0 &&
                                      d < outlineLength;
                // When both pairs collapse to one sample there is nothing to interpolate, and the
                // point moves along the bisector of that sample. Without a valid first sample it
                // keeps its place.
                if (!allValid || (a == b && c == d)) {
                    if (aValid) {
                        U = wp + crackOffset(bisectors[static_cast<size_t>(a)], upperAmounts[static_cast<size_t>(a)]);
                        L = wq + crackOffset(bisectors[static_cast<size_t>(a)], lowerAmounts[static_cast<size_t>(a)]);
                    }
                } else {
                    auto uvOf = [&](int s) {
                        const MVector& sc = p.surfaceCoords[static_cast<unsigned>(p.outlineVertexPoints[static_cast<unsigned>(s)])];
                        return MVector(sc.x, sc.y, 0.0);
                    };
                    const MVector A = uvOf(a), B = uvOf(b), C = uvOf(c), D = uvOf(d);
                    // The weight of A falls from 1 at A to 0 at B: with A at 0, B at 1 and the
                    // point at 0.25 it is 0.75. A span under 1e-5 gets 0 instead of a division by
                    // almost nothing.
                    const double wU = std::fabs(B.x - A.x) >= 1e-5 ? (B.x - wp.x) / (B.x - A.x) : 0.0;
                    const double wV = std::fabs(D.y - C.y) >= 1e-5 ? (D.y - wp.y) / (D.y - C.y) : 0.0;
                    if (wU != 0.0 && wV != 0.0) {
                        auto blend = [&](const std::vector<double>& amounts) {
                            auto moved = [&](const MVector& w, int s) {
                                return w + crackOffset(bisectors[static_cast<size_t>(s)], amounts[static_cast<size_t>(s)]);
                            };
                            // The row supplies only U and the column only V. If A moves from 0 to
                            // 0.1 while B stays at 1, the weight 0.75 carries the point from 0.25
                            // to 0.325.
                            const MVector row = moved(B, b) + (moved(A, a) - moved(B, b)) * wU;
                            const MVector column = moved(D, d) + (moved(C, c) - moved(D, d)) * wV;
                            return MVector(row.x, column.y, 0.0);
                        };
                        U = blend(upperAmounts);
                        L = blend(lowerAmounts);
                    }
                }
                replaceCapPair(p, pt, U, L);
            }
        }
        if (firstOpenings.length() > 0)
            releaseSecondaryPiece(i, 2, firstOpenings, static_cast<float>(uMin), static_cast<float>(uRange),
                                  static_cast<float>(vMin), static_cast<float>(vRange));
    }
}
