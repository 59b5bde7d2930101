/*
 * Keeps one reference-counted SDK object for the process and, inside it, the global parameters,
 * the scenes and the cooked meshes. Creating the SDK again returns the same object with one more
 * reference, and the last release deletes it with all it owns. Meshes are held in maps keyed by
 * their own address, with shared ownership, and those that only the map still holds are dropped
 * when a scene is released.
 */
#include "PhysicsSdk.h"

#include "KxPhysxControl.h"
#include "StandInScene.h"

#include <algorithm>

namespace kxphysx {

namespace {

PhysicsSdk* theSdk = nullptr;
bool creationFails = false;

template <class Mesh>
std::shared_ptr<Mesh> findMesh(const std::unordered_map<const void*, std::shared_ptr<Mesh>>& meshes,
                               const void* mesh)
{
    // The pointer is only compared as a key and never followed, so a stale or foreign one just
    // gives null.
    const auto it = meshes.find(mesh);
    return it == meshes.end() ? nullptr : it->second;
}

template <class Mesh>
void dropUnused(std::unordered_map<const void*, std::shared_ptr<Mesh>>& meshes)
{
    // A use count of 1 means the map is the sole owner. That includes a mesh that was created but
    // never given to a shape.
    for (auto it = meshes.begin(); it != meshes.end();)
        it = it->second.use_count() == 1 ? meshes.erase(it) : std::next(it);
}

template <class Mesh>
Mesh* keep(std::unordered_map<const void*, std::shared_ptr<Mesh>>& meshes, std::unique_ptr<Mesh> mesh)
{
    if (!mesh)
        return nullptr;
    // Taken before the move empties the unique_ptr; the address serves as both key and handle.
    Mesh* raw = mesh.get();
    meshes.emplace(raw, std::shared_ptr<Mesh>(std::move(mesh)));
    return raw;
}

}  // namespace

void setSdkCreationFails(bool fails)
{
    creationFails = fails;
}

PhysicsSdk::PhysicsSdk()
{
    resetParameters();
}

// Defined here, where Scene is complete, because destroying the scene pointers needs its full
// type.
PhysicsSdk::~PhysicsSdk() = default;

void PhysicsSdk::resetParameters()
{
    std::fill(std::begin(m_parameters), std::end(m_parameters), 0.0f);
    m_parameters[NX_SKIN_WIDTH] = 0.025f;
    // Stored squared, as the parameter's name says: 0.15 becomes 0.0225.
    m_parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    m_parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    m_parameters[NX_BOUNCE_THRESHOLD] = -2.0f;
    m_parameters[NX_DYN_FRICT_SCALING] = 1.0f;
    m_parameters[NX_STA_FRICT_SCALING] = 1.0f;
    m_parameters[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
    m_parameters[NX_ADAPTIVE_FORCE] = 1.0f;
    ++m_parameterVersion;
}

void PhysicsSdk::release()
{
    if (--m_references > 0)
        return;
    // Cleared before the delete, so the next create call builds a fresh SDK with default
    // parameters.
    theSdk = nullptr;
    delete this;
}

bool PhysicsSdk::setParameter(NxParameter parameter, NxReal value)
{
    if (parameter < 0 || parameter >= NX_PARAMS_NUM_VALUES)
        return false;
    m_parameters[parameter] = value;
    ++m_parameterVersion;
    return true;
}

NxReal PhysicsSdk::getParameter(NxParameter parameter) const
{
    return parameter >= 0 && parameter < NX_PARAMS_NUM_VALUES ? m_parameters[parameter] : 0.0f;
}

NxScene* PhysicsSdk::createScene(const NxSceneDesc& desc)
{
    m_scenes.push_back(std::make_unique<Scene>(*this, desc));
    return m_scenes.back().get();
}

void PhysicsSdk::releaseScene(NxScene& scene)
{
    const auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == m_scenes.end())
        return;
    // The scene goes first, so that the references it held no longer count when unused meshes are
    // looked for.
    m_scenes.erase(it);
    dropUnusedMeshes();
}

void PhysicsSdk::dropUnusedMeshes()
{
    dropUnused(m_convexMeshes);
    dropUnused(m_triangleMeshes);
}

NxConvexMesh* PhysicsSdk::createConvexMesh(const NxStream& stream)
{
    return keep(m_convexMeshes, ConvexMesh::read(stream));
}

NxTriangleMesh* PhysicsSdk::createTriangleMesh(const NxStream& stream)
{
    return keep(m_triangleMeshes, TriangleMesh::read(stream));
}

std::shared_ptr<ConvexMesh> PhysicsSdk::convexMesh(const NxConvexMesh* mesh) const
{
    return findMesh(m_convexMeshes, mesh);
}

std::shared_ptr<TriangleMesh> PhysicsSdk::triangleMesh(const NxTriangleMesh* mesh) const
{
    return findMesh(m_triangleMeshes, mesh);
}

}  // namespace kxphysx

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator*, NxUserOutputStream*, const NxPhysicsSDKDesc&,
                                 NxSDKCreateError* errorCode)
{
    using kxphysx::theSdk;
    if (errorCode)
        *errorCode = NXCE_NO_ERROR;
    // A forced failure is reported as a wrong version too, so callers can't tell the two apart.
    if (kxphysx::creationFails || sdkVersion != NX_PHYSICS_SDK_VERSION) {
        if (errorCode)
            *errorCode = NXCE_WRONG_VERSION;
        return nullptr;
    }
    if (!theSdk)
        theSdk = new kxphysx::PhysicsSdk();
    // A new SDK starts with no references, so this makes its first; each successful create needs
    // its own release.
    theSdk->addReference();
    return theSdk;
}
