#pragma once

#include "BodyArena.h"
#include "NxPhysics.h"
#include "StandInActor.h"

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace kxphysx {

class PhysicsSdk;
class Scene;

class Material final : public NxMaterial
{
public:
    Material(Scene& scene, NxMaterialIndex index, const NxMaterialDesc& desc);

    NxMaterialIndex getMaterialIndex() override { return m_index; }
    void loadFromDesc(const NxMaterialDesc& desc) override;
    void saveToDesc(NxMaterialDesc& desc) const override { desc = m_desc; }
    void setRestitution(NxReal restitution) override;
    NxReal getRestitution() const override { return m_desc.restitution; }
    void setStaticFriction(NxReal friction) override;
    NxReal getStaticFriction() const override { return m_desc.staticFriction; }
    void setDynamicFriction(NxReal friction) override;
    NxReal getDynamicFriction() const override { return m_desc.dynamicFriction; }

private:
    Scene& m_scene;
    NxMaterialIndex m_index;
    NxMaterialDesc m_desc;
};

// Bullet's world, with its accumulated time in view so that the scene knows how many
// sub-steps the next step will run.
class SteppedWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    int substepsFor(float dt, int maxSubSteps, float fixedTimeStep) const;
};

// A scene over one Bullet world. Friction combines as Bullet's product of the two bodies'
// values, each body taking the dynamic friction of its first shape's material; materials'
// anisotropy and combine modes are kept but not simulated. Of the SDK parameters the scene
// acts on the dynamic friction scaling, the default sleep velocities (for actors made after
// they are set) and the visualisation ones; it keeps the others.
class Scene final : public NxScene
{
public:
    Scene(PhysicsSdk& sdk, const NxSceneDesc& desc);
    ~Scene() override;

    NxActor* createActor(const NxActorDesc& desc) override;
    void releaseActor(NxActor& actor) override;
    NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;
    NxU32 getNbMaterials() const override { return static_cast<NxU32>(m_materials.size()); }
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) override;
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const override;
    void setGravity(const NxVec3& gravity) override;
    void getGravity(NxVec3& gravity) override;
    void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) override;
    void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const override;
    void simulate(NxReal elapsedTime) override;
    bool checkResults(NxSimulationStatus status, bool block) override;
    bool fetchResults(NxSimulationStatus status, bool block, NxU32* errorState) override;
    void flushStream() override {}
    const NxDebugRenderable* getDebugRenderable() override;
    NxU32 getNbActors() const override { return static_cast<NxU32>(m_actors.size()); }
    NxU32 getNbStaticShapes() const override;
    NxU32 getNbDynamicShapes() const override;
    NxU32 getTotalNbShapes() const override;
    NxU32 getNbJoints() const override { return 0; }

    // For actors, materials and shapes.
    PhysicsSdk& sdk() const { return m_sdk; }
    SteppedWorld* world() const { return m_world.get(); }
    BodyArena& bodies() { return m_bodies; }
    void materialsChanged() { m_materialsDirty = true; }
    void pendingWork() { m_pendingWork = true; }
    void limitChanged(int delta) { m_limitedActors += delta; }
    void groupChanged(NxActorGroup from, NxActorGroup to);
    float sleepLinearVelocity() const;
    float sleepAngularVelocity() const;

private:
    void step();
    void afterSubstep();
    void reportStartTouches();
    bool touchReportsWanted() const;
    void refreshMaterials();
    static void tickCallback(btDynamicsWorld* world, btScalar timeStep);

    PhysicsSdk& m_sdk;
    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<SteppedWorld> m_world;
    BodyArena m_bodies;
    std::vector<std::unique_ptr<Actor>> m_actors;
    std::unordered_set<const NxActor*> m_live;
    std::vector<std::unique_ptr<Actor>> m_released;
    std::vector<std::unique_ptr<Material>> m_materials;
    NxUserContactReport* m_report;
    std::uint32_t m_nextActorId = 1;

    float m_maxTimestep;
    int m_maxIter;
    NxTimeStepMethod m_method;
    bool m_simulating = false;
    float m_elapsed = 0.0f;

    bool m_materialsDirty = false;
    unsigned m_seenParameters = 0;
    bool m_pendingWork = false;
    int m_limitedActors = 0;

    // Actor group pairs that want reports, and how many actors each group holds.
    std::map<std::pair<NxActorGroup, NxActorGroup>, NxU32> m_pairFlags;
    std::map<NxActorGroup, int> m_groupSizes;
    std::unordered_set<std::uint64_t> m_touching;
    std::unordered_set<std::uint64_t> m_touchingNow;

    std::vector<NxDebugPoint> m_debugPoints;
    std::vector<NxDebugLine> m_debugLines;
    std::vector<NxDebugTriangle> m_debugTriangles;
    NxDebugRenderable m_renderable;
};

}  // namespace kxphysx
