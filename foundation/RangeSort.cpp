/*
 * Applies the shared quicksort to Maya arrays: each function refuses a range outside its arrays,
 * then supplies the order and the swap.
 */
#include "foundation/RangeSort.h"

#include <utility>

void sortIntRange(MIntArray& a, int lo, int hi)
{
    if (lo < 0 || hi >= static_cast<int>(a.length()))
        return;
    rangesort::quickSort(
        a, lo, hi, [](int x, int y) { return x < y; },
        [&a](int i, int j) { std::swap(a[i], a[j]); });
}

void sortDoubleRangeWithIndex(bool ascending, MDoubleArray& keys, MIntArray& indices, int lo,
                              int hi)
{
    // Both lengths are tested because each swap touches both arrays. With empty arrays even hi = 0
    // is refused, while lo >= hi passes and sorts nothing.
    if (lo < 0 || hi >= static_cast<int>(keys.length()) ||
        hi >= static_cast<int>(indices.length()))
        return;
    auto swapAt = [&keys, &indices](int i, int j) {
        std::swap(keys[i], keys[j]);
        std::swap(indices[i], indices[j]);
    };
    if (ascending)
        rangesort::quickSort(keys, lo, hi, [](double x, double y) { return x < y; }, swapAt);
    else
        rangesort::quickSort(keys, lo, hi, [](double x, double y) { return x > y; }, swapAt);
}
