#pragma once
// The turn from one direction toward another by a fraction of the angle between them, as a
// rotation matrix: the link turns of a bent or recoiling rail and the start's turn. Every link
// turns afresh on each frame of a deforming target, so the angle and its half-angle sine and
// cosine are worked out by short series on reduced arguments rather than by the maths library,
// whose calls cost far more (they save and restore the rounding mode on each one).
#include <maya/MMatrix.h>
#include <maya/MVector.h>

namespace sweepturn {

// The angle atan2(s, c), in [0, pi], for s >= 0 and (s, c) not both zero.
double angleOf(double s, double c);
// sin(h) and cos(h).
void sinCos(double h, double& sine, double& cosine);
// The turn from a toward b by `factor` of the angle between them (a rotation matrix for row
// vectors, as MQuaternion(a, b, factor) gives it). A zero vector, or two along one line the same
// way, give no turn; opposite vectors turn as the quaternion chooses.
MMatrix partialTurn(const MVector& a, const MVector& b, double factor);

} // namespace sweepturn
