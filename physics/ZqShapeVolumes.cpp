#include "physics/ZqBoxActor.h"
#include "physics/ZqCapsuleActor.h"
#include "physics/ZqSphereActor.h"

// The volumes behind the masses the engines give their bodies. The box omits the factor 8 and
// the capsule's caps weigh as a cylinder of height r: the masses of existing scenes depend on
// both, so they stay.

float ZqBoxActor::volume(const Zq::ZqBaseVector<float>& halfExtents)
{
    return halfExtents.x() * halfExtents.y() * halfExtents.z();
}

float ZqSphereActor::volume(float radius)
{
    const double r = radius;
    return static_cast<float>(4.1887902047863905 * r * r * r);
}

float ZqCapsuleActor::volume(float radius, float height)
{
    const double pi = 3.141592653589793;
    const double r = radius;
    return static_cast<float>(pi * r * r * height + pi * r * r * r);
}
