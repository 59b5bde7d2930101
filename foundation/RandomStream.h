#pragma once
#include <cstdint>

// The system's own pseudo-random generator: a shuffled linear congruential
// generator over the integers modulo 714025, giving floats in [0, 1).
// Reproducibility across runs and machines rests on exact integer arithmetic,
// so every step below is fixed to the bit. Each owner holds its own stream by
// value; streams share no state.
class RandomStream {
public:
    RandomStream() { reset(); }

    // Forgets the seed: the next draw restarts the default sequence.
    void reset() { seeded = 0; }

    // Seeds from s and consumes one draw, whose value is returned.
    float seed(std::int32_t s);

    // The next value in [0, 1); seeds with the default start on first use.
    float next();

private:
    static constexpr std::int32_t kModulus = 714025;
    static constexpr std::int32_t kIncrement = 150889;
    static constexpr int kTableSize = 97;

    static std::int32_t step(std::int32_t x) { return (1366 * x + kIncrement) % kModulus; }
    void fillTable();
    float draw();

    std::int32_t value = 0;
    std::int32_t table[kTableSize] = {};
    std::int32_t seeded = 0;
    std::int32_t state = 0;
};
