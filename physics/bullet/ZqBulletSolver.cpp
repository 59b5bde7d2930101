#include "physics/bullet/ZqBulletSolver.h"

ZqBulletSolver* ZqBulletSolver::instance()
{
    static ZqBulletSolver solver;
    return &solver;
}

// Set while the library's static initialisers run, so it is there before the plug-in's entry
// point is called.
ZqSolver* bulletSolver = ZqBulletSolver::instance();
