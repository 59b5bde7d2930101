#pragma once
// Makes the scene and the body leaves of one engine: 0 Bullet, 1 PhysX. The PhysX leaves exist
// only in the builds made with that back end; without it every request gets the Bullet leaf.
#include "physics/ZqBoxActor.h"
#include "physics/ZqCapsuleActor.h"
#include "physics/ZqHeightFieldActor.h"
#include "physics/ZqHullActor.h"
#include "physics/ZqScene.h"
#include "physics/ZqSphereActor.h"

#include <memory>

namespace EngineLeaves {

// Whether this build carries the engine.
bool available(int engine);

std::unique_ptr<ZqScene> newScene(int engine);
std::unique_ptr<ZqBoxActor> newBox(int engine);
std::unique_ptr<ZqSphereActor> newSphere(int engine);
std::unique_ptr<ZqCapsuleActor> newCapsule(int engine);
std::unique_ptr<ZqHullActor> newHull(int engine);
std::unique_ptr<ZqHeightFieldActor> newHeightField(int engine);

} // namespace EngineLeaves
