#pragma once

#include <string>

// Which engine a solver node's engine option gets: 0 Bullet, 1 PhysX, any other value Bullet.
// PhysX asked for where it cannot run (a build without it, or an SDK that did not start) gets
// Bullet, and the caller is told why in words it can pass on to the user.
class ZqEngineChoice
{
public:
    // The engine for the option; `fallback`, when given, is set to why PhysX was not had, or
    // emptied when the option got what it asked for.
    static int resolve(int engineOption, std::string* fallback = nullptr);
    // Whether the PhysX engine can build scenes in this process.
    static bool physxAvailable();
};
