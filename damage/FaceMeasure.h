#pragma once
// The size measure that weighs where DamageEmit emits: for a triangle A, B, C it is
// 1/2 |B - A| |C - A| times the angle at A in radians (the angle itself, not its sine), so a
// right isosceles triangle with legs 1 measures pi/4. A triangle with a zero edge measures 0.
#include <maya/MPoint.h>

float triangleMeasure(const MPoint& a, const MPoint& b, const MPoint& c);

// Particles one evaluation emits from faces of summed measure `total` at `rate` per second and
// unit of measure: rate / fps x total + 0.5, truncated; never negative, and bounded so that an
// absurd rate cannot exhaust memory.
int emissionCount(double rate, double framesPerSecond, double total);

// The most particles one evaluation emits into one particle shape, whatever the face sizes and
// rates say: a damaged record file can make one face the size of a continent.
constexpr int kMostParticlesPerEvaluation = 100000;

// Holds the three face types' counts to kMostParticlesPerEvaluation together, each cut in the
// same proportion (truncated), so the mix of front, back and crack particles stays. True when
// they had to be cut.
bool limitEmission(int counts[3]);
