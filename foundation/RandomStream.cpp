#include "foundation/RandomStream.h"

void RandomStream::fillTable()
{
    for (int i = 0; i < kTableSize; ++i) {
        state = step(state);
        table[i] = state;
    }
    state = step(state);
    value = state;
}

float RandomStream::draw()
{
    // The slot is chosen from the previous output, which is what shuffles the
    // plain congruential sequence.
    const int j = static_cast<int>(static_cast<double>(kTableSize * value) / 714025.0);
    value = table[j];
    state = step(state);
    table[j] = state;
    return static_cast<float>(value) / 714025.0f;
}

float RandomStream::seed(std::int32_t s)
{
    seeded = 1;
    // The sum wraps like 32-bit two's complement; unsigned arithmetic keeps
    // that well defined.
    std::int32_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) +
                                               static_cast<std::uint32_t>(kIncrement));
    t %= kModulus;
    if (t < 0)
        t = -t;
    state = t;
    fillTable();
    return draw();
}

float RandomStream::next()
{
    if (seeded == 0) {
        seeded = 1;
        state = 3 + kIncrement;
        fillTable();
    }
    return draw();
}
