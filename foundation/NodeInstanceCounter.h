#pragma once
#include <cstdint>

// One counter shared by the Slab, Sweep and ZqRigidBody nodes: each constructor takes the current
// value as the node's instance number and moves it on by one, so no two of these nodes created
// while the plug-in stays loaded share a number. Released pieces carry it as their rigid-body id.
extern std::int32_t nodeInstanceCounter;

// The current value, after which the counter is one higher.
std::int32_t takeNodeInstanceNumber();
