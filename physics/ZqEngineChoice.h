#pragma once

// Which engine a solver node's engine option gets: 0 Bullet, 1 PhysX, any other value Bullet.
// PhysX asked for where it cannot run (a build without it, or an SDK that did not start)
// gets Bullet, with one line on standard output saying so.
class ZqEngineChoice
{
public:
    static int resolve(int engineOption);
    // Whether the PhysX engine can build scenes in this process.
    static bool physxAvailable();
};
