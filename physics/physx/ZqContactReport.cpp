/*
 * Resolves a touching pair by choosing the actor to move, then shifting it away from the other's
 * position.
 */
#include "physics/physx/ZqContactReport.h"

#include <cmath>

void ZqContactReport::onContactNotify(NxContactPair& pair, NxU32 /*events*/)
{
    NxActor* a0 = pair.actors[0];
    NxActor* a1 = pair.actors[1];
    if (!a0 || !a1)
        return;
    NxActor* moved;
    NxActor* other;
    if (a1->userData) {
        moved = a1;
        other = a0;
    } else if (a0->userData) {
        moved = a0;
        other = a1;
    } else {
        return;
    }
    const NxVec3 p0 = a0->getGlobalPosition();
    const NxVec3 p1 = a1->getGlobalPosition();
    const NxVec3& pm = moved == a1 ? p1 : p0;
    const NxVec3& po = moved == a1 ? p0 : p1;
    NxVec3 v = other->getLinearVelocity();
    NxVec3 d = pm - po;
    const float length = d.magnitude();
    // Coinciding positions leave d at zero, so the actor stays where it is.
    if (length != 0.0f)
        d *= 1.0f / length;
    const float speed = v.magnitude();
    if (speed != 0.0f)
        v *= 1.0f / speed;
    // With d = (1, 0, 0) and velocity (3, 4, 0), speed is 5 and the push 0.6 * 5 = 3. The absolute
    // value makes the push point away from the other actor even when that one is receding.
    const float push = std::fabs(d.dot(v)) * speed;
    moved->moveGlobalPosition(pm + d * push);
}
