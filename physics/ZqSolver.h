#pragma once

#include "BuildConfig.h"

// One physics engine, shared by the whole library: its global state and its parameters.
class ZqSolver
{
public:
    constexpr ZqSolver() = default;
    ZqSolver(const ZqSolver&) = delete;
    ZqSolver& operator=(const ZqSolver&) = delete;
    virtual ~ZqSolver() = default;

    virtual void initialize() = 0;
    virtual void release() = 0;
    virtual void reinitialize() = 0;
    virtual void setParameter(int parameter, float value) = 0;
    virtual float getParameter(int parameter) = 0;
};

// The engine singletons, in place from library load to unload. Clients read these, never the
// classes' accessors.
extern ZqSolver* bulletSolver;
#if KOLVEX_WITH_PHYSX
extern ZqSolver* physxSolver;
#endif
