#pragma once
// The 100,000-quad grid of the damage benchmarks: its rest points and topology, with the per-face
// ids, flags (every face shown) and types (cycling through the four) a Slab would publish.
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>

struct DamageGrid {
    static constexpr int kColumns = 400, kRows = 250;
    MFloatPointArray rest;
    MIntArray counts, indices, ids, flags, types;

    DamageGrid()
    {
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c)
                rest.append(MFloatPoint(float(c), 0.0f, float(r)));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const int a = r * (kColumns + 1) + c;
                counts.append(4);
                for (int i : {a, a + kColumns + 1, a + kColumns + 2, a + 1})
                    indices.append(i);
                ids.append(r * kColumns + c);
                flags.append(1);
                types.append((r + c) % 4);
            }
    }
};
