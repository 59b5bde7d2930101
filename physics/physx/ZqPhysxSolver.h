#pragma once

#include "physics/ZqSolver.h"

class NxPhysicsSDK;

// The engine singleton of the PhysX back end: it owns the library's one SDK, made when the
// library loads and never released by the library. When the SDK cannot be made it says so
// once and holds none; parameters then read 0 and setting them does nothing.
class ZqPhysxSolver final : public ZqSolver
{
public:
    static ZqPhysxSolver* instance();

    // Runs initialize. One instance serves the library; tests make others.
    ZqPhysxSolver();
    ~ZqPhysxSolver() override = default;

    void initialize() override;
    void release() override;
    void reinitialize() override;
    void setParameter(int parameter, float value) override;
    float getParameter(int parameter) override;

    // The SDK, null when it could not be made or was released.
    NxPhysicsSDK* sdk() const { return m_sdk; }

private:
    NxPhysicsSDK* m_sdk = nullptr;
};
