#pragma once

#include "physics/ZqSolver.h"

// Bullet keeps no global state worth managing: every operation is a no-op and every parameter
// reads 0.
class ZqBulletSolver final : public ZqSolver
{
public:
    static ZqBulletSolver* instance();

    void initialize() override {}
    void release() override {}
    void reinitialize() override
    {
        release();
        initialize();
    }
    void setParameter(int, float) override {}
    float getParameter(int) override { return 0.0f; }

    // One instance exists, reached through instance() or bulletSolver.
    constexpr ZqBulletSolver() = default;
};
