#include "rigid/solver/ZqExternalActor.h"

#include <utility>

void ZqBodyTable::indexById()
{
    index.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        index[i] = static_cast<int>(i);
    if (!index.empty())
        sortRange(0, static_cast<int>(index.size()) - 1);
}

void ZqBodyTable::sortRange(int low, int high)
{
    // Quicksort of index entries by the id of the record each names; the records stay put.
    // Recursing into the smaller part keeps the depth logarithmic.
    while (low < high) {
        const std::int32_t pivot = records[static_cast<std::size_t>(index[static_cast<std::size_t>((low + high) / 2)])].bodyId;
        int i = low;
        int j = high;
        auto id = [&](int k) { return records[static_cast<std::size_t>(index[static_cast<std::size_t>(k)])].bodyId; };
        while (i <= j) {
            while (id(i) < pivot)
                ++i;
            while (pivot < id(j))
                --j;
            if (i <= j) {
                std::swap(index[static_cast<std::size_t>(i)], index[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (j - low < high - i) {
            if (low < j)
                sortRange(low, j);
            low = i;
        } else {
            if (i < high)
                sortRange(i, high);
            high = j;
        }
    }
}

int ZqBodyTable::find(std::int32_t bodyId) const
{
    int low = 0;
    int high = static_cast<int>(index.size()) - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int position = index[static_cast<std::size_t>(mid)];
        const std::int32_t v = records[static_cast<std::size_t>(position)].bodyId;
        if (bodyId < v)
            high = mid - 1;
        else if (bodyId > v)
            low = mid + 1;
        else
            return position;
    }
    return -1;
}
