#pragma once

#include "foundation/zq/ZqVector.h"

#include <cstdint>

class ZqSolver;

// One simulation world of one engine. It owns its engine world but not the bodies created in
// it: their owner deletes them before it releases the scene.
class ZqScene
{
public:
    // Engine numbers, as the solver node's engine option counts them.
    enum EngineType : std::int16_t { kBullet = 0, kPhysx = 1 };

    explicit ZqScene(ZqSolver* solver) : solver(solver) {}
    ZqScene(const ZqScene&) = delete;
    ZqScene& operator=(const ZqScene&) = delete;
    virtual ~ZqScene() = default;

    // Builds the engine world, dropping any world built before.
    virtual void initialize() = 0;
    // Frees the engine world; the scene can be initialized again.
    virtual void release() = 0;
    // Advances by dt seconds in fixed sub-steps of fixedTimeStep, at most maxSubSteps of them.
    virtual void simulate(float dt, int maxSubSteps, float fixedTimeStep) = 0;
    virtual void step(float dt) = 0;
    // Draws the engine's debug view; scale takes engine units back to scene units.
    virtual void debugDraw(float scale) = 0;
    // w is ignored.
    virtual void setGravity(Zq::ZqVector<float> gravity) = 0;
    virtual int objectCount() = 0;
    virtual std::uint32_t staticShapeCount() = 0;
    virtual std::uint32_t dynamicShapeCount() = 0;
    virtual std::uint32_t totalShapeCount() = 0;
    virtual std::uint32_t jointCount() = 0;

    ZqSolver* solver;
    std::int16_t engineType = kBullet;
    // Whether the engine should add a ground plane of its own (engines that offer one).
    bool groundPlane = false;
};
