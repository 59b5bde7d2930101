#pragma once
#include <cstdint>

// The number the next "Sweep", "Slab" or "ZqRigidBody" node takes as its rigid-body number. Each
// of their constructors copies it and adds 1; nothing lowers or resets it, so the numbers are
// unique among the nodes created since the plug-in was loaded.
extern std::int32_t nextRigidBodyId;

// The current number, and the counter moved on by one.
std::int32_t takeRigidBodyId();
