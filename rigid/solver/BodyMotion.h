#pragma once
// The motion rules for glued pieces: the velocities a piece takes with it when it is released
// from its animation, the gradual approach of its angular speed limit after the release, and
// the linear speed limit.
#include "foundation/zq/ZqMatrix.h"
#include "foundation/zq/ZqVector.h"

#include <maya/MVector.h>

namespace BodyMotion {

// Linear velocity (engine units per second) of a body moving from lastPose to newPose in one
// frame, times inheritLocalMotion, plus the producer's handed-over velocity (Maya units per
// second) times the scale.
Zq::ZqVector<float> releaseLinearVelocity(const Zq::ZqBaseMatrix<float>& newPose,
                                          const Zq::ZqBaseMatrix<float>& lastPose, double framesPerSecond,
                                          double inheritLocalMotion, const MVector& handedOver, float scale);

// Angular velocity (radians per second) of the same move, the Euler change taken the short way
// round, plus the handed-over angular velocity, all times inheritedRotation.
Zq::ZqVector<float> releaseAngularVelocity(const Zq::ZqBaseMatrix<float>& newPose,
                                           const Zq::ZqBaseMatrix<float>& lastPose, double framesPerSecond,
                                           double inheritedRotation, const MVector& handedOver);

// One evaluation of the limit's approach to target: a fifth of the gap is closed each time,
// and once the gap is below 5 the target itself is taken and the ramp stops. Returns the limit
// to apply.
float rampMaxAngularVelocity(bool& ramping, float& current, float target);

// Scales v down to length `maximum` when it is longer; a negative maximum means no limit.
// Returns whether v changed.
bool clampSpeed(Zq::ZqVector<float>& v, float maximum);

} // namespace BodyMotion
