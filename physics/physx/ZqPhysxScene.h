#pragma once

#include "physics/ZqScene.h"
#include "physics/physx/ZqContactReport.h"

#include <NxPhysics.h>

#include <cstdint>

class DebugDrawSink;
class ZqPhysxSolver;

// A PhysX scene: one engine scene with material 0 set to (0.2, 0.2, 0.5), contact reports for
// actors of groups 0 and 1 that start touching, and stepping by fixed sub-steps. It is empty
// until initialize; a scene whose solver has no SDK stays empty.
class ZqPhysxScene final : public ZqScene
{
public:
    explicit ZqPhysxScene(ZqPhysxSolver* solver);
    ~ZqPhysxScene() override;

    void initialize() override;
    void release() override;
    // Sets the engine's timing (fixed sub-steps of fixedTimeStep, at most maxSubSteps), then steps.
    void simulate(float dt, int maxSubSteps, float fixedTimeStep) override;
    // One engine step of dt, waiting for its results.
    void step(float dt) override;
    // Draws the engine's debug view with every coordinate multiplied by scale.
    void debugDraw(float scale) override;
    void setGravity(Zq::ZqVector<float> gravity) override;
    int objectCount() override;
    std::uint32_t staticShapeCount() override;
    std::uint32_t dynamicShapeCount() override;
    std::uint32_t totalShapeCount() override;
    std::uint32_t jointCount() override;

    // A new engine material; its index. Materials go with the engine scene.
    NxMaterialIndex createMaterial(float restitution, float staticFriction, float dynamicFriction);

    // The engine scene, null before initialize and after release.
    NxScene* engineScene() const { return m_scene; }
    NxPhysicsSDK* sdk() const;
    // Counts the engine scenes this scene has made, so that a body can tell whether its engine
    // actor still belongs to the live one.
    std::uint64_t generation() const { return m_generation; }
    ZqContactReport& contactReport() { return m_report; }

    // Where the debug view goes: OpenGL unless a test records it.
    void setDrawSink(DebugDrawSink* sink) { m_sink = sink; }
    DebugDrawSink* drawSink() const { return m_sink; }
    // Points, lines and triangles of a debug view, each in its packed 0xRRGGBB colour.
    static void drawRenderable(const NxDebugRenderable& renderable, float scale, DebugDrawSink& sink);

private:
    ZqPhysxSolver* m_physxSolver;
    NxScene* m_scene = nullptr;
    ZqContactReport m_report;
    std::uint64_t m_generation = 0;
    DebugDrawSink* m_sink;
};
