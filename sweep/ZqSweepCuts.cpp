// How the rings are grouped into segments, and the segment set-up shared by the three ways.
#include "foundation/RangeSort.h"
#include "sweep/SweepMesh.h"
#include "sweep/ZqSweep.h"

namespace {

// A segment needs at least one ring; lengths below 1 can only come from limits set around the
// attribute minimums, and would otherwise never use up the rings.
int atLeastOne(int length)
{
    return length < 1 ? 1 : length;
}

} // namespace

void ZqSweep::randomCuts()
{
    const int n = sampleCount;
    const int k = static_cast<std::int16_t>(MaxRandomCut - MinRandomCut) + 1;
    MIntArray lengths;
    int sum = 0;
    while (sum < n) {
        const double r = random.next();
        int length = atLeastOne(static_cast<int>(r * k) + MinRandomCut);
        if (sum + length > n)
            length = n - sum;
        lengths.append(length);
        sum += length;
    }
    setUpSegments(lengths);
}

void ZqSweep::triCut()
{
    const int n = sampleCount;
    ArrayCut.clear();
    MIntArray lengths;
    int k = 0;
    if (n > 0) {
        std::int16_t* const cuts[3] = {&FirstCut, &SecondCut, &ThirdCut};
        for (int c = 0; c < 3 && k < n; ++c) {
            std::int16_t& cut = *cuts[c];
            if (k + cut > n)
                cut = static_cast<std::int16_t>(n - k);
            const int length = atLeastOne(cut);
            lengths.append(length);
            k += length;
            ArrayCut.append(n - k - 1);
        }
        if (k < n)
            lengths.append(n - k);
    }
    // Laid out from the bottom end in reverse: FirstCut is the top segment.
    MIntArray pathOrder;
    for (unsigned i = lengths.length(); i > 0; --i)
        pathOrder.append(lengths[i - 1]);
    setUpSegments(pathOrder);
}

void ZqSweep::arrayCuts()
{
    const int n = sampleCount;
    // An entry past the top ends the cutting like n - 1 does; held at n, none can overflow below.
    for (unsigned i = ArrayCut.length(); i > 0; --i) {
        if (ArrayCut[i - 1] < 0)
            ArrayCut.remove(i - 1);
        else if (ArrayCut[i - 1] > n)
            ArrayCut[i - 1] = n;
    }
    if (ArrayCut.length() > 1) {
        sortIntRange(ArrayCut, 0, static_cast<int>(ArrayCut.length()) - 1);
        for (unsigned i = ArrayCut.length() - 1; i > 0; --i)
            if (ArrayCut[i] == ArrayCut[i - 1])
                ArrayCut.remove(i);
    }
    for (unsigned i = 0; i < ArrayCut.length(); ++i)
        ArrayCut[i] += 1;

    MIntArray lengths;
    int previous = 0;
    int end = 0;
    for (unsigned i = 0; i < ArrayCut.length(); ++i) {
        end = ArrayCut[i] < n ? ArrayCut[i] : n;
        lengths.append(end - previous);
        if (end >= n)
            break;
        previous = end;
    }
    if (end < n)
        lengths.append(n - end);
    setUpSegments(lengths);
}

void ZqSweep::setUpSegments(const MIntArray& lengths)
{
    segmentCount = static_cast<int>(lengths.length());
    if (!sweepMesh)
        return;
    sweepMesh->setSegmentCount(segmentCount);
    int ring = 0;
    for (int s = 1; s <= segmentCount; ++s) {
        SweepSegment& segment = sweepMesh->record(s);
        const int length = lengths[static_cast<unsigned>(s - 1)];
        for (int r = ring; r < ring + length; ++r)
            segment.rings.append(r);
        const int first = ring;
        const int last = ring + length - 1;
        if (first >= 0 && last >= first && static_cast<unsigned>(last) < sampleParams.length()) {
            const MPoint& a = sampleParams[static_cast<unsigned>(first)];
            const MPoint& b = sampleParams[static_cast<unsigned>(last)];
            segment.centreParam = MVector((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
        }
        ring += length;
    }

    sweepVertices();
    computeTextureUVs();
    if (QuadFlag) {
        buildQuadSegmentPoints();
        buildQuadSegmentFaces();
    } else {
        buildSegmentPoints();
        buildSegmentFaces();
    }
    sweepMesh->storeRestPoints();
}
