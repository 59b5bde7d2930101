#pragma once
// The plug-in loaded once per suite, a fresh scene per test with the timeline at 1 and one
// "ZqRigidBody" node "rb" fed by time1; helpers make shapes, link them to the body and read
// the record it publishes.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include "foundation/ZqRigidBodyData.h"
#include "rigid/body/ZqRigidBodyNode.h"

#include <maya/MFnPluginData.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

#include <string>

extern "C" MStatus initializePlugin(MObject obj);
extern "C" MStatus uninitializePlugin(MObject obj);

class RigidBodyScene : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        host().interp().setScriptPath({std::string(KX_SOURCE_DIR) + "/scripts"});
        ASSERT_TRUE(initializePlugin(kx::dg::Registry::pluginObject("kolvex")));
    }
    static void TearDownTestSuite()
    {
        host().run("file -f -new", false);
        uninitializePlugin(kx::dg::Registry::pluginObject("kolvex"));
        kx::dg::Registry::instance().forgetPlugin("kolvex");
    }
    void SetUp() override
    {
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Error)
                errors += text + "\n";
            if (kind == kx::mel::MelMessage::Warning)
                warnings += text + "\n";
        });
        ASSERT_TRUE(host().run("file -f -new", false).ok);
        ok("playbackOptions -min 1 -max 100 -ast 1 -aet 100");
        ok("currentTime 1");
        ok("createNode ZqRigidBody -n rb");
        ok("connectAttr time1.outTime rb.Time");
    }
    void TearDown() override { host().interp().setOutput(nullptr); }

    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
    std::string ok(const std::string& text)
    {
        kx::mel::MelRunResult r = host().run(text, false);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asString();
    }
    static MPlug plug(const std::string& path) { return kx::dg::Graph::instance().findPlug(MString(path.c_str())); }

    // The shape the host names after its new transform.
    static std::string shapeOf(const std::string& transform) { return transform + "Shape"; }

    // Links the shape under `transform` to GeometryShape[index] and, for the first link, the
    // transform's world matrix to GeometryMatrix.
    void link(const std::string& transform, int index)
    {
        const std::string element = "rb.GeometryShape[" + std::to_string(index) + "]";
        ok("connectAttr " + shapeOf(transform) + ".message " + element + ".GeometryShapeMsg");
        ok("connectAttr " + transform + ".matrix " + element + ".GeometryShapeMatrix");
        if (!plug("rb.GeometryMatrix").isConnected())
            ok("connectAttr " + transform + ".worldMatrix[0] rb.GeometryMatrix");
    }

    // Pulls the output and returns the record it holds (a copy, so later pulls do not move it).
    ZqRigidBodyData published()
    {
        MObject value = plug("rb.RigidBodyInfo").asMObject();
        MFnPluginData fn(value);
        const auto* data = static_cast<const ZqRigidBodyData*>(fn.data());
        EXPECT_NE(data, nullptr);
        return data ? *data : ZqRigidBodyData();
    }

    std::string errors;
    std::string warnings;
};
