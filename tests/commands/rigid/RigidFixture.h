#pragma once
// A plug-in scene for the rigid-body commands, with the MEL global they keep.
#include "../HookFixture.h"

#include <string>

class RigidScene : public HookScene {
protected:
    void SetUp() override
    {
        HookScene::SetUp();
        setGlobal("");
    }
    void setGlobal(const std::string& text)
    {
        ok("global string $QK_CURRENTRIGIDSOLVER; $QK_CURRENTRIGIDSOLVER = \"" + text + "\"");
    }
    std::string global() { return ok("global string $QK_CURRENTRIGIDSOLVER; $QK_CURRENTRIGIDSOLVER"); }
    std::string flag(const std::string& solver) { return ok("getAttr " + solver + ".CurrentSolverFlag"); }
    // The solvers flagged current, in scene order.
    std::vector<std::string> flagged()
    {
        std::vector<std::string> out;
        for (const std::string& s : ofType("ZqSolver"))
            if (flag(s) == "1") out.push_back(s);
        return out;
    }
};
