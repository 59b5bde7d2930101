#pragma once
// The plug-in loaded into the host once per suite and a fresh scene per test, with the host's
// messages collected and small helpers to run MEL and read plugs. Suites that need test node
// types of their own register them in their SetUpTestSuite after calling this one's.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

#include <string>

extern "C" MStatus initializePlugin(MObject obj);
extern "C" MStatus uninitializePlugin(MObject obj);

class PluginSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host().interp().setScriptPath({std::string(KX_SOURCE_DIR) + "/scripts"});
        ASSERT_TRUE(initializePlugin(kx::dg::Registry::pluginObject("kolvex")));
    }
    static void TearDownTestSuite()
    {
        // Node types in use cannot be taken back: empty the scene first.
        host().run("file -f -new", false);
        uninitializePlugin(kx::dg::Registry::pluginObject("kolvex"));
        kx::dg::Registry::instance().forgetPlugin("kolvex");
    }
    void SetUp() override
    {
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Error)
                errors += text + "\n";
            else if (kind == kx::mel::MelMessage::Warning)
                warnings += text + "\n";
            else if (kind == kx::mel::MelMessage::Print)
                printed += text;
        });
        ASSERT_TRUE(host().run("file -f -new", false).ok);
    }
    void TearDown() override { host().interp().setOutput(nullptr); }

    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
    // Runs MEL that must succeed and returns its result as text.
    std::string ok(const std::string& text)
    {
        kx::mel::MelRunResult r = host().run(text, false);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asString();
    }
    static MPlug plug(const std::string& path) { return kx::dg::Graph::instance().findPlug(MString(path.c_str())); }
    static MObject value(const std::string& path)
    {
        MObject data;
        plug(path).getValue(data);
        return data;
    }

    std::string errors;
    std::string warnings;
    std::string printed;
};
