#pragma once
// A fresh scene with the plug-in loaded, and queries on its connections.
#include "../plugin/PluginFixture.h"

#include "dg/Registry.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <string>
#include <vector>

extern "C" MStatus initializePlugin(MObject obj);
extern "C" MStatus uninitializePlugin(MObject obj);

class HookScene : public PluginScene {
protected:
    void SetUp() override
    {
        PluginScene::SetUp();
        ASSERT_TRUE(initializePlugin(kx::dg::Registry::pluginObject("kolvex")));
    }
    void TearDown() override
    {
        ok("file -f -new");
        uninitializePlugin(kx::dg::Registry::pluginObject("kolvex"));
        kx::dg::Registry::instance().forgetPlugin("kolvex");
        PluginScene::TearDown();
    }
    // The plug feeding a destination plug ("" when none).
    std::string source(const std::string& plug)
    {
        std::vector<std::string> s = list("listConnections -s 1 -d 0 -p 1 " + plug);
        return s.empty() ? "" : s[0];
    }
    // What running the MEL printed on standard output (where the commands report).
    std::string stdoutOf(const std::string& text)
    {
        ::testing::internal::CaptureStdout();
        ok(text);
        return ::testing::internal::GetCapturedStdout();
    }
    std::vector<std::string> ofType(const std::string& type) { return list("ls -type " + type); }
};
