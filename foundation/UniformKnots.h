#pragma once

#include <maya/MDoubleArray.h>

// Knots for `spans` equal spans over [a, b] at degree `degree`, with the ends repeated degree
// times so the curve or surface reaches its end CVs. Replaces what `knots` held.
inline void uniformKnots(MDoubleArray& knots, int spans, int degree, double a, double b)
{
    knots.clear();
    for (int k = 0; k < degree; ++k)
        knots.append(a);
    for (int k = 1; k < spans; ++k)
        knots.append(a + k * (b - a) / spans);
    for (int k = 0; k < degree; ++k)
        knots.append(b);
}
