#pragma once
// The plug-in loaded into the host once per suite, a fresh scene per test, a scratch folder
// for images, and small readers for surfaces and data on plugs.
#include "support/PluginSceneTest.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MFnPluginData.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ExplosiveScene : public PluginSceneTest {
protected:
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::path(KX_BINARY_DIR) / "test_explosives" / info->name();
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
    }

    static MPointArray cvs(const std::string& path)
    {
        MPointArray points;
        MFnNurbsSurface(value(path)).getCVs(points, MSpace::kObject);
        return points;
    }

    // A 10 x 10 control plane of 7 x 7 CVs at y = 0 under a QuarbSurface node fed by time1, and
    // an Explosive placed 2 below its centre by the transform "bomb", wired as the set-up
    // command wires them. The explosive pushes with a flat wave and envelope once it starts at
    // frame 1, so every CV in reach moves by Magnitude.
    void buildScene()
    {
        ok("nurbsPlane -n ctl -w 10 -u 4 -v 4 -ch 0");
        ok("createNode QuarbSurface -n quarb1");
        ok("connectAttr ctlShape.worldSpace[0] quarb1.Source");
        ok("connectAttr time1.outTime quarb1.InTime");
        ok("createNode transform -n bomb");
        ok("setAttr bomb.ty -2");
        ok("createNode Explosive -n explosive1");
        ok("connectAttr bomb.worldMatrix[0] explosive1.QuarbMatrix");
        ok("connectAttr explosive1.Clip quarb1.Clip[0]");
        ok("setAttr explosive1.ShockWaveFlag 0");
        ok("setAttr explosive1.Magnitude 1");
        for (const char* ramp : {"QuarbWave", "QuarbEnvelope"}) {
            const std::string r = std::string("explosive1.") + ramp;
            ok("setAttr " + r + "[0]." + ramp + "_Position 0");
            ok("setAttr " + r + "[0]." + ramp + "_FloatValue 1");
            ok("setAttr " + r + "[0]." + ramp + "_interp 1");
            ok("setAttr " + r + "[1]." + ramp + "_Position 1");
            ok("setAttr " + r + "[1]." + ramp + "_FloatValue 1");
            ok("setAttr " + r + "[1]." + ramp + "_interp 1");
        }
    }
    // A target shape fed by Target[index]: "deformed", "pressured", "secondary" or "cracked",
    // with the shape named after it ("deformedShape").
    void connectTarget(int index)
    {
        static const char* const names[] = {"deformed", "pressured", "secondary", "cracked"};
        const std::string name = names[index];
        ok("nurbsPlane -n " + name + " -ch 0");
        ok("connectAttr quarb1.Target[" + std::to_string(index) + "] " + name + "Shape.create");
    }

    std::filesystem::path scratch;
};
