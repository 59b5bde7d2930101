#pragma once
// Times one frame of our code and one of its anchor, alternating which goes first so that
// neither always meets a warm cache. Each callable returns a value kept from the optimiser.
#include <benchmark/benchmark.h>

#include <chrono>

template <typename Ours, typename Anchor>
void timeInTurns(int frame, Ours&& ours, Anchor&& anchor, double& oursSeconds, double& anchorSeconds)
{
    using Clock = std::chrono::steady_clock;
    for (int pass = 0; pass < 2; ++pass) {
        const bool oursTurn = (pass == 0) == (frame % 2 == 0);
        const auto begin = Clock::now();
        if (oursTurn)
            benchmark::DoNotOptimize(ours());
        else
            benchmark::DoNotOptimize(anchor());
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        (oursTurn ? oursSeconds : anchorSeconds) = seconds;
    }
}
