#pragma once
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>

// In-place quicksorts over an inclusive index range, the middle entry as pivot.
// Entries equal to the pivot may be swapped, so ties do not keep their order;
// callers rely on exactly this order, so the partition steps are fixed.

// Sorts a[lo..hi] ascending. A range outside the array, or of fewer than two
// entries, is left as it is.
void sortIntRange(MIntArray& a, int lo, int hi);

// Sorts keys[lo..hi] ascending or descending, applying every swap to the
// parallel index array too so that it keeps pairing each key with its index.
void sortDoubleRangeWithIndex(bool ascending, MDoubleArray& keys, MIntArray& indices, int lo,
                              int hi);

namespace rangesort {

// The shared scheme. before(a, b) orders two keys; swapAt(i, j) swaps entries
// i and j of the keys and of whatever travels with them.
template <typename Keys, typename Before, typename SwapAt>
void quickSort(const Keys& keys, int lo, int hi, Before before, SwapAt swapAt)
{
    while (lo < hi) {
        const auto pivot = keys[static_cast<unsigned>(lo + (hi - lo) / 2)];
        int i = lo;
        int j = hi;
        do {
            while (before(keys[static_cast<unsigned>(i)], pivot) && i < hi)
                ++i;
            while (before(pivot, keys[static_cast<unsigned>(j)]) && j > lo)
                --j;
            if (i <= j) {
                swapAt(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // The parts lo..j and i..hi sort independently of each other, so the
        // order they are done in changes nothing: recursing into the smaller
        // one keeps the stack shallow for any input.
        if (j - lo < hi - i) {
            quickSort(keys, lo, j, before, swapAt);
            lo = i;
        } else {
            quickSort(keys, i, hi, before, swapAt);
            hi = j;
        }
    }
}

} // namespace rangesort
