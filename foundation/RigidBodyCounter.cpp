/*
 * Hands out rigid-body numbers from one shared counter, starting at 0.
 */
#include "foundation/RigidBodyCounter.h"

std::int32_t nextRigidBodyId = 0;

std::int32_t takeRigidBodyId()
{
    return nextRigidBodyId++;
}
