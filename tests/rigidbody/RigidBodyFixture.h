#pragma once
// The plug-in loaded once per suite, a fresh scene per test with the timeline at 1 and one
// "ZqRigidBody" node "rb" fed by time1; helpers make shapes, link them to the body and read
// the record it publishes.
#include "support/PluginSceneTest.h"

#include "foundation/ZqRigidBodyData.h"
#include "rigid/body/ZqRigidBodyNode.h"

#include <maya/MFnPluginData.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

#include <string>

class RigidBodyScene : public PluginSceneTest
{
protected:
    static void SetUpTestSuite()
    {
        PluginSceneTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        ok("playbackOptions -min 1 -max 100 -ast 1 -aet 100");
        ok("currentTime 1");
        ok("createNode ZqRigidBody -n rb");
        ok("connectAttr time1.outTime rb.Time");
    }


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

};
