#pragma once

#include "CookedMeshes.h"
#include "NxPhysics.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace kxphysx {

class Scene;

// The process's one SDK: global parameters, scenes, and the cooked meshes they share.
class PhysicsSdk final : public NxPhysicsSDK
{
public:
    PhysicsSdk();
    ~PhysicsSdk() override;

    void release() override;
    bool setParameter(NxParameter parameter, NxReal value) override;
    NxReal getParameter(NxParameter parameter) const override;
    NxScene* createScene(const NxSceneDesc& desc) override;
    void releaseScene(NxScene& scene) override;
    NxU32 getNbScenes() const override { return static_cast<NxU32>(m_scenes.size()); }
    NxConvexMesh* createConvexMesh(const NxStream& stream) override;
    NxTriangleMesh* createTriangleMesh(const NxStream& stream) override;
    NxU32 getNbConvexMeshes() const override { return static_cast<NxU32>(m_convexMeshes.size()); }
    NxU32 getNbTriangleMeshes() const override { return static_cast<NxU32>(m_triangleMeshes.size()); }

    // Counts one more user of the SDK.
    void addReference() { ++m_references; }
    // Changes whenever a parameter does, so that scenes notice.
    unsigned parameterVersion() const { return m_parameterVersion; }
    float parameter(int index) const { return m_parameters[index]; }
    // The shared owner of a mesh this SDK made; null for any other pointer.
    std::shared_ptr<ConvexMesh> convexMesh(const NxConvexMesh* mesh) const;
    std::shared_ptr<TriangleMesh> triangleMesh(const NxTriangleMesh* mesh) const;

private:
    void resetParameters();
    // Meshes that no shape uses any more go.
    void dropUnusedMeshes();

    float m_parameters[NX_PARAMS_NUM_VALUES];
    unsigned m_parameterVersion = 0;
    int m_references = 0;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unordered_map<const void*, std::shared_ptr<ConvexMesh>> m_convexMeshes;
    std::unordered_map<const void*, std::shared_ptr<TriangleMesh>> m_triangleMeshes;
};

}  // namespace kxphysx
