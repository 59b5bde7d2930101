#include "physics/bullet/ZqBulletSolver.h"

namespace {
// Constant-initialised, as is the pointer to it: both are in place before any static
// initialiser of the library runs, whatever the order of those.
ZqBulletSolver theSolver;
}  // namespace

ZqBulletSolver* ZqBulletSolver::instance()
{
    return &theSolver;
}

ZqSolver* bulletSolver = &theSolver;
