#include "rigid/solver/BodyMotion.h"

#include "rigid/solver/SolverUnits.h"

#include <maya/MEulerRotation.h>
#include <maya/MTransformationMatrix.h>

#include <cmath>

namespace BodyMotion {

namespace {

MEulerRotation eulerOf(const Zq::ZqBaseMatrix<float>& pose)
{
    return MTransformationMatrix(SolverUnits::toMatrix(pose)).eulerRotation();
}

} // namespace

Zq::ZqVector<float> releaseLinearVelocity(const Zq::ZqBaseMatrix<float>& newPose,
                                          const Zq::ZqBaseMatrix<float>& lastPose, double framesPerSecond,
                                          double inheritLocalMotion, const MVector& handedOver, float scale)
{
    const float factor = static_cast<float>(framesPerSecond) * static_cast<float>(inheritLocalMotion);
    Zq::ZqVector<float> v;
    for (int c = 0; c < 3; ++c)
        v.at(c) = (newPose.at(3, c) - lastPose.at(3, c)) * factor + static_cast<float>(handedOver[c]) * scale;
    return v;
}

Zq::ZqVector<float> releaseAngularVelocity(const Zq::ZqBaseMatrix<float>& newPose,
                                           const Zq::ZqBaseMatrix<float>& lastPose, double framesPerSecond,
                                           double inheritedRotation, const MVector& handedOver)
{
    const MEulerRotation r1 = eulerOf(newPose);
    const MEulerRotation closest = eulerOf(lastPose).closestSolution(r1);
    const MVector change = (r1 - closest).asVector() * framesPerSecond + handedOver;
    const float factor = static_cast<float>(inheritedRotation);
    Zq::ZqVector<float> w;
    for (int c = 0; c < 3; ++c)
        w.at(c) = static_cast<float>(change[c]) * factor;
    return w;
}

float rampMaxAngularVelocity(bool& ramping, float& current, float target)
{
    const float gap = target - current;
    if (std::fabs(gap) < 5.0f) {
        ramping = false;
        return target;
    }
    current += gap / 5.0f;
    return current;
}

bool clampSpeed(Zq::ZqVector<float>& v, float maximum)
{
    if (maximum < 0.0f)
        return false;
    const float squared = v.y() * v.y() + v.x() * v.x() + v.z() * v.z();
    const float length = static_cast<float>(std::sqrt(static_cast<double>(squared)));
    if (!(length > maximum))
        return false;
    // A zero limit stops the body outright rather than dividing by its speed.
    const float factor = length > 0.0f ? maximum / length : 0.0f;
    for (int c = 0; c < 3; ++c)
        v.at(c) *= factor;
    return true;
}

} // namespace BodyMotion
