/*
 * Steps one Bullet world behind the NxScene interface and keeps the books on its actors and
 * materials. A call to simulate only stores the time. The work happens in fetchResults, which
 * refreshes materials if needed, hands pending targets and impulses to the actors and then steps
 * Bullet. Bullet calls back after each sub-step, where spin limits are applied and new touches
 * reported. Dirty flags and counters, raised by materials and actors through the scene, let a step
 * skip its walks over the actors when there is nothing to do.
 */
#include "StandInScene.h"

#include "PhysicsSdk.h"

#include <algorithm>
#include <cmath>

namespace kxphysx {

namespace {

// Packs as 0xRRGGBB, clamping each channel to 0..1 and rounding to nearest: (1, 0.5, 0) gives 255,
// 128 and 0, so 0xFF8000.
NxU32 packColour(const btVector3& c)
{
    auto byte = [](btScalar v) { return static_cast<NxU32>(std::clamp(v, btScalar(0), btScalar(1)) * 255.0f + 0.5f); };
    return byte(c.x()) << 16 | byte(c.y()) << 8 | byte(c.z());
}

NxVec3 nx(const btVector3& v)
{
    return NxVec3(v.x(), v.y(), v.z());
}

// Collects Bullet's wireframe view as debug primitives.
class DebugCollector final : public btIDebugDraw
{
public:
    DebugCollector(std::vector<NxDebugPoint>& points, std::vector<NxDebugLine>& lines,
                   std::vector<NxDebugTriangle>& triangles)
        : m_points(points), m_lines(lines), m_triangles(triangles)
    {
    }
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override
    {
        m_lines.push_back({nx(from), nx(to), packColour(color)});
    }
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                      btScalar) override
    {
        m_triangles.push_back({nx(a), nx(b), nx(c), packColour(color)});
    }
    void drawContactPoint(const btVector3& p, const btVector3&, btScalar, int, const btVector3& color) override
    {
        m_points.push_back({nx(p), packColour(color)});
    }
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    // Bullet asks for the mode while it draws; with setDebugMode empty, it stays wireframe.
    int getDebugMode() const override { return DBG_DrawWireframe; }

private:
    std::vector<NxDebugPoint>& m_points;
    std::vector<NxDebugLine>& m_lines;
    std::vector<NxDebugTriangle>& m_triangles;
};

// Puts the lower group first so that a pair has one key whichever way round it is given: (5, 2)
// and (2, 5) both become (2, 5).
std::pair<NxActorGroup, NxActorGroup> groupKey(NxActorGroup a, NxActorGroup b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

}  // namespace

Material::Material(Scene& scene, NxMaterialIndex index, const NxMaterialDesc& desc)
    : m_scene(scene), m_index(index), m_desc(desc)
{
}

void Material::loadFromDesc(const NxMaterialDesc& desc)
{
    m_desc = desc;
    m_scene.materialsChanged();
}

// The setters only mark the scene. Bodies take the new values at the start of the next step, so
// several changes in a row cost one walk over the actors.
void Material::setRestitution(NxReal restitution)
{
    m_desc.restitution = restitution;
    m_scene.materialsChanged();
}

void Material::setStaticFriction(NxReal friction)
{
    m_desc.staticFriction = friction;
    m_scene.materialsChanged();
}

void Material::setDynamicFriction(NxReal friction)
{
    m_desc.dynamicFriction = friction;
    m_scene.materialsChanged();
}

int SteppedWorld::substepsFor(float dt, int maxSubSteps, float fixedTimeStep) const
{
    // The same arithmetic as Bullet's own fixed stepping.
    const btScalar local = m_localTime + dt;
    // The time left over from earlier steps counts too: with 0.01 left, dt 0.04 and a step of
    // 0.02, 0.05 / 0.02 gives 2 sub-steps. Call this before stepSimulation, which changes the
    // leftover.
    const int n = local >= fixedTimeStep ? int(local / fixedTimeStep) : 0;
    return std::min(n, maxSubSteps);
}

Scene::Scene(PhysicsSdk& sdk, const NxSceneDesc& desc)
    : m_sdk(sdk), m_report(desc.userContactReport), m_maxTimestep(1.0f / 60.0f), m_maxIter(8),
      m_method(NX_TIMESTEP_FIXED), m_renderable(0, nullptr, 0, nullptr, 0, nullptr)
{
    // The world keeps plain pointers to these four, so they are made first, and their members are
    // declared before it so that they are destroyed after it.
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<SteppedWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                             m_configuration.get());
    // Passing this makes the scene the world's user info, which tickCallback casts back; false
    // asks for the call after a sub-step rather than before it.
    m_world->setInternalTickCallback(&Scene::tickCallback, this, false);
    setGravity(desc.gravity);
    setTiming(desc.maxTimestep, desc.maxIter, desc.timeStepMethod);
    // The default material has to be the first one, since getMaterialFromIndex falls back to index
    // 0.
    m_materials.push_back(std::make_unique<Material>(*this, 0, NxMaterialDesc()));
    m_seenParameters = m_sdk.parameterVersion();
    if (desc.groundPlane) {
        auto plane = std::make_unique<Actor>(*this, m_nextActorId++);
        plane->buildGroundPlane();
        plane->slot = m_actors.size();
        ++m_groupSizes[0];
        m_live.insert(plane.get());
        m_actors.push_back(std::move(plane));
    }
}

Scene::~Scene()
{
    // Bodies leave the world before it goes.
    m_actors.clear();
    m_released.clear();
}

// Returns null between simulate and the end of fetchResults, which includes calls made from a
// contact report. A NaN or infinite coordinate carries into the squared length, so one test covers
// all three. The actor is entered in the scene's books only after build succeeds; a failed build
// still uses up an id.
NxActor* Scene::createActor(const NxActorDesc& desc)
{
    if (m_simulating || !std::isfinite(desc.globalPose.t.magnitudeSquared()))
        return nullptr;
    auto actor = std::make_unique<Actor>(*this, m_nextActorId++);
    if (!actor->build(desc))
        return nullptr;
    actor->applyMaterial(m_sdk.parameter(NX_DYN_FRICT_SCALING));
    actor->slot = m_actors.size();
    ++m_groupSizes[actor->getGroup()];
    m_live.insert(actor.get());
    m_actors.push_back(std::move(actor));
    return m_actors.back().get();
}

void Scene::releaseActor(NxActor& nxActor)
{
    // An actor released before, or one of another scene, is refused without being read. A
    // released actor's shell stays until the scene goes, so that an old handle can never name
    // an actor made later at the same address.
    if (m_live.erase(&nxActor) == 0)
        return;
    auto& actor = static_cast<Actor&>(nxActor);
    // Removal fills the gap with the last actor: releasing slot 1 of 4 moves the actor from slot 3
    // to slot 1 and updates its slot. If the actor is itself the last, the swap changes nothing.
    // The reference names the heap object, so it stays good while the pointers move.
    const std::size_t slot = actor.slot;
    --m_groupSizes[actor.getGroup()];
    std::swap(m_actors[slot], m_actors.back());
    m_actors[slot]->slot = slot;
    actor.retire();
    m_released.push_back(std::move(m_actors.back()));
    m_actors.pop_back();
}

NxMaterial* Scene::createMaterial(const NxMaterialDesc& desc)
{
    // Keeps the highest index at 0xFFFF. Materials are not removed, so an index stays equal to its
    // position in the vector.
    if (m_materials.size() > 0xFFFF)
        return nullptr;
    m_materials.push_back(
        std::make_unique<Material>(*this, static_cast<NxMaterialIndex>(m_materials.size()), desc));
    return m_materials.back().get();
}

NxMaterial* Scene::getMaterialFromIndex(NxMaterialIndex index)
{
    // An index no material has reads as the default material, as shapes that use it collide.
    return index < m_materials.size() ? m_materials[index].get() : m_materials[0].get();
}

void Scene::setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags)
{
    // Zero is stored as no entry, which reads back as 0 and keeps touchReportsWanted from walking
    // idle pairs.
    if (flags == 0)
        m_pairFlags.erase(groupKey(group1, group2));
    else
        m_pairFlags[groupKey(group1, group2)] = flags;
}

NxU32 Scene::getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const
{
    const auto it = m_pairFlags.find(groupKey(group1, group2));
    return it == m_pairFlags.end() ? 0 : it->second;
}

// The counts must match the groups of the live actors, because touchReportsWanted trusts them to
// skip the contact search.
void Scene::groupChanged(NxActorGroup from, NxActorGroup to)
{
    --m_groupSizes[from];
    ++m_groupSizes[to];
}

void Scene::setGravity(const NxVec3& gravity)
{
    m_world->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
}

void Scene::getGravity(NxVec3& gravity)
{
    gravity = nx(m_world->getGravity());
}

// A time step that is not finite and positive leaves the previous one in force, so substepsFor
// does not divide by zero. The upper clamp on the cap keeps it within an int.
void Scene::setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method)
{
    if (std::isfinite(maxTimestep) && maxTimestep > 0.0f)
        m_maxTimestep = maxTimestep;
    // Bullet reads a sub-step cap of 0 as a single variable step: the cap is at least 1.
    m_maxIter = static_cast<int>(std::clamp<NxU32>(maxIter, 1, 0x7fffffff));
    m_method = method;
}

void Scene::getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const
{
    maxTimestep = m_maxTimestep;
    maxIter = static_cast<NxU32>(m_maxIter);
    method = m_method;
}

void Scene::simulate(NxReal elapsedTime)
{
    // A second call before fetchResults is ignored and its time is not added.
    if (m_simulating)
        return;
    // Negative, NaN and infinite times become 0; the step is still started and has to be fetched.
    m_elapsed = std::isfinite(elapsedTime) && elapsedTime > 0.0f ? elapsedTime : 0.0f;
    m_simulating = true;
}

bool Scene::checkResults(NxSimulationStatus, bool)
{
    // The step runs when its results are fetched: they are ready as soon as it is started.
    return m_simulating;
}

bool Scene::fetchResults(NxSimulationStatus /*status*/, bool /*block*/, NxU32* errorState)
{
    if (errorState)
        *errorState = 0;
    if (!m_simulating)
        return false;
    // The step runs here, in the caller's thread: when this returns, the results are in.
    step();
    // Cleared only after the step, so that simulate and createActor see a running step when a
    // contact report calls them.
    m_simulating = false;
    return true;
}

void Scene::step()
{
    // The version comparison catches SDK parameter changes, such as friction scaling, that do not
    // go through a material.
    if (m_materialsDirty || m_seenParameters != m_sdk.parameterVersion())
        refreshMaterials();
    const bool fixed = m_method == NX_TIMESTEP_FIXED;
    // Counted before stepSimulation because actors need to know how many sub-steps their targets
    // and impulses are spread over.
    const int substeps = fixed ? m_world->substepsFor(m_elapsed, m_maxIter, m_maxTimestep) : (m_elapsed > 0 ? 1 : 0);
    if (m_pendingWork) {
        // Lowered first, then raised again if an actor still holds work after beforeStep, so that
        // the next step visits it.
        m_pendingWork = false;
        for (const auto& actor : m_actors)
            if (actor->hasPendingWork()) {
                actor->beforeStep(substeps, fixed ? m_maxTimestep : m_elapsed);
                m_pendingWork = m_pendingWork || actor->hasPendingWork();
            }
    }
    // Fixed stepping runs whole sub-steps and carries the remainder over; a cap of 0 makes Bullet
    // take the elapsed time as one step.
    if (fixed)
        m_world->stepSimulation(m_elapsed, m_maxIter, m_maxTimestep);
    else
        m_world->stepSimulation(m_elapsed, 0);
}

void Scene::tickCallback(btDynamicsWorld* world, btScalar)
{
    static_cast<Scene*>(world->getWorldUserInfo())->afterSubstep();
}

void Scene::afterSubstep()
{
    // The limit is applied per sub-step, since each one can add spin. The counter, kept through
    // limitChanged, avoids the walk when no actor has a limit.
    if (m_limitedActors > 0)
        for (const auto& actor : m_actors)
            if (actor->isLimited())
                actor->limitAngularVelocity();
    if (m_report && touchReportsWanted())
        reportStartTouches();
}

bool Scene::touchReportsWanted() const
{
    for (const auto& [pair, flags] : m_pairFlags) {
        if (!(flags & NX_NOTIFY_ON_START_TOUCH))
            continue;
        const auto a = m_groupSizes.find(pair.first);
        const auto b = m_groupSizes.find(pair.second);
        const int na = a == m_groupSizes.end() ? 0 : a->second;
        const int nb = b == m_groupSizes.end() ? 0 : b->second;
        // A pair within one group needs two actors, as one cannot touch itself; a mixed pair needs
        // at least one in each group.
        if (pair.first == pair.second ? na >= 2 : na > 0 && nb > 0)
            return true;
    }
    return false;
}

void Scene::reportStartTouches()
{
    m_touchingNow.clear();
    std::vector<NxContactPair> started;
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(i);
        // A manifold can exist while the bodies are merely close; without contact points it is not
        // a touch.
        if (manifold->getNumContacts() == 0)
            continue;
        auto* a = static_cast<Actor*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<Actor*>(manifold->getBody1()->getUserPointer());
        if (!a || !b || !(getActorGroupPairFlags(a->getGroup(), b->getGroup()) & NX_NOTIFY_ON_START_TOUCH))
            continue;
        // Ids 3 and 7 give 3 in the high half and 7 in the low half, whichever body comes first.
        // Ids count up and slots get reused, so a key left by a released actor does not match a
        // newer one.
        const std::uint64_t key = std::uint64_t(std::min(a->id(), b->id())) << 32 | std::max(a->id(), b->id());
        // Two bodies can share several manifolds; the pair is taken once.
        if (!m_touchingNow.insert(key).second)
            continue;
        // Compared with the previous pass, so a pair that parts and meets again is reported again.
        // Pairs whose flag is off are not remembered: raising the flag during a touch reports it
        // at the next pass.
        if (!m_touching.count(key)) {
            NxContactPair pair;
            pair.actors[0] = a;
            pair.actors[1] = b;
            started.push_back(pair);
        }
    }
    m_touching.swap(m_touchingNow);
    // Reported once the pairs are known: the report may move the actors.
    for (NxContactPair& pair : started)
        m_report->onContactNotify(pair, NX_NOTIFY_ON_START_TOUCH);
}

void Scene::refreshMaterials()
{
    m_materialsDirty = false;
    m_seenParameters = m_sdk.parameterVersion();
    const float scaling = m_sdk.parameter(NX_DYN_FRICT_SCALING);
    for (const auto& actor : m_actors)
        actor->applyMaterial(scaling);
}

// The parameter holds a squared speed: 0.04 gives 0.2. A negative value counts as 0, which keeps
// NaN out of the result.
float Scene::sleepLinearVelocity() const
{
    return std::sqrt(std::max(0.0f, m_sdk.parameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
}

float Scene::sleepAngularVelocity() const
{
    return std::sqrt(std::max(0.0f, m_sdk.parameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)));
}

const NxDebugRenderable* Scene::getDebugRenderable()
{
    m_debugPoints.clear();
    m_debugLines.clear();
    m_debugTriangles.clear();
    if (m_sdk.parameter(NX_VISUALIZATION_SCALE) != 0.0f && m_sdk.parameter(NX_VISUALIZE_COLLISION_SHAPES) != 0.0f) {
        DebugCollector collector(m_debugPoints, m_debugLines, m_debugTriangles);
        // The collector lives on the stack, so the world must let go of it before this block ends.
        m_world->setDebugDrawer(&collector);
        m_world->debugDrawWorld();
        m_world->setDebugDrawer(nullptr);
    }
    // The renderable points into the scene's vectors, so its contents last until the next call,
    // which clears them.
    m_renderable = NxDebugRenderable(static_cast<NxU32>(m_debugPoints.size()), m_debugPoints.data(),
                                     static_cast<NxU32>(m_debugLines.size()), m_debugLines.data(),
                                     static_cast<NxU32>(m_debugTriangles.size()), m_debugTriangles.data());
    return &m_renderable;
}

NxU32 Scene::getNbStaticShapes() const
{
    NxU32 n = 0;
    for (const auto& actor : m_actors)
        if (!actor->isDynamic())
            n += actor->getNbShapes();
    return n;
}

NxU32 Scene::getNbDynamicShapes() const
{
    return getTotalNbShapes() - getNbStaticShapes();
}

// Released actors have left m_actors, so their shells do not count.
NxU32 Scene::getTotalNbShapes() const
{
    NxU32 n = 0;
    for (const auto& actor : m_actors)
        n += actor->getNbShapes();
    return n;
}

}  // namespace kxphysx
