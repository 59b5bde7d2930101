#pragma once
// One result per rail sample, kept while the numbers it was worked out from stay the same to the
// bit. The rail's samples mostly hold still from frame to frame, and their rotations (quaternions,
// Euler angles taken apart and put together again) cost far more to work out again than to
// compare: a kept result is exactly what working it out again would give.
#include <array>
#include <cstring>
#include <vector>

template <std::size_t N, class Result>
class KeptPerSample {
public:
    using Inputs = std::array<double, N>;

    // Sample i's result from `inputs`: the kept one while sample i's inputs keep their bits, else
    // make(), kept from now on. *held (when given) says whether the result was kept. The
    // reference lasts until the next call.
    template <class Make>
    const Result& get(unsigned i, const Inputs& inputs, Make make, bool* held = nullptr)
    {
        if (i >= entries.size())
            entries.resize(i + 1);
        Entry& e = entries[i];
        const bool same = e.valid && std::memcmp(e.inputs.data(), inputs.data(), sizeof(double) * N) == 0;
        if (!same) {
            e.result = make();
            e.inputs = inputs;
            e.valid = true;
        }
        if (held)
            *held = same;
        return e.result;
    }
    // Sample i's kept result while its inputs are `inputs` to the bit, else null.
    const Result* held(unsigned i, const Inputs& inputs) const
    {
        if (i >= entries.size())
            return nullptr;
        const Entry& e = entries[i];
        return e.valid && std::memcmp(e.inputs.data(), inputs.data(), sizeof(double) * N) == 0 ? &e.result : nullptr;
    }
    // Keeps `result` as sample i's, worked out from `inputs`.
    void keep(unsigned i, const Inputs& inputs, const Result& result)
    {
        if (i >= entries.size())
            entries.resize(i + 1);
        Entry& e = entries[i];
        e.result = result;
        e.inputs = inputs;
        e.valid = true;
    }
    // Makes room for samples 0 to count - 1: the places slot gives stay where they are until the
    // next call that makes room.
    void cover(unsigned count)
    {
        if (count > entries.size())
            entries.resize(count);
    }
    // The place of sample i's result (i below what cover made room for), worked out from `inputs`,
    // for the caller to fill: kept from now on.
    Result& slot(unsigned i, const Inputs& inputs)
    {
        Entry& e = entries.at(i);
        e.inputs = inputs;
        e.valid = true;
        return e.result;
    }
    // Sample i's kept result, or null when there is none.
    const Result* find(unsigned i) const { return i < entries.size() && entries[i].valid ? &entries[i].result : nullptr; }
    // Forgets every kept result.
    void clear() { entries.clear(); }

private:
    struct Entry {
        Inputs inputs{};
        Result result{};
        bool valid = false;
    };
    std::vector<Entry> entries;
};
