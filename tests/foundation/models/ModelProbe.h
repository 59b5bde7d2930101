/*
 * Lends tests a live data block: a node's compute passes its block to whatever function sits in a
 * static slot. The fixture registers the node type, then for each test opens an empty scene and
 * creates one node called probe. A test sets or connects inputs as needed and calls inCompute,
 * which fills the slot, pulls trigger to force an evaluation and empties the slot again. All
 * instances of the node share the slot, so it should hold a function only during that pull.
 */
#pragma once
// Models read from and write to data handles, which only exist inside a compute. The probe node
// runs a test's code in its compute with geometry inputs and outputs of every kind.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

class KxModelProbe : public MPxNode {
public:
    static MObject inSurface, inCurve, inMesh, outSurface, outCurve, outMesh, trigger;
    static std::function<void(MDataBlock&)> action;
    static void* creator() { return new KxModelProbe; }
    static MStatus initialize()
    {
        MFnTypedAttribute t;
        inSurface = t.create("inSurface", "isf", MFnData::kNurbsSurface);
        inCurve = t.create("inCurve", "icv", MFnData::kNurbsCurve);
        inMesh = t.create("inMesh", "ims", MFnData::kMesh);
        outSurface = t.create("outSurface", "osf", MFnData::kNurbsSurface);
        // Acts on the attribute created last, so it must come before the next create call.
        t.setWritable(false);
        outCurve = t.create("outCurve", "ocv", MFnData::kNurbsCurve);
        t.setWritable(false);
        outMesh = t.create("outMesh", "oms", MFnData::kMesh);
        t.setWritable(false);
        MFnNumericAttribute n;
        trigger = n.create("trigger", "trg", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        for (MObject* a : {&inSurface, &inCurve, &inMesh, &outSurface, &outCurve, &outMesh, &trigger})
            addAttribute(*a);
        // A changed input dirties trigger, so the next pull reaches compute again.
        for (MObject* a : {&inSurface, &inCurve, &inMesh})
            attributeAffects(*a, trigger);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != trigger)
            return MS::kUnknownParameter;
        if (action)
            action(block);
        block.outputValue(trigger).set(1.0);
        // Once clean, trigger is answered without a compute, so a second inCompute in one test
        // runs its code only if an input was dirtied in between.
        block.setClean(plug);
        return MS::kSuccess;
    }
};

inline MObject KxModelProbe::inSurface, KxModelProbe::inCurve, KxModelProbe::inMesh, KxModelProbe::outSurface,
    KxModelProbe::outCurve, KxModelProbe::outMesh, KxModelProbe::trigger;
inline std::function<void(MDataBlock&)> KxModelProbe::action;

class ModelScene : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kx::dg::Registry& r = kx::dg::Registry::instance();
        // The registry is shared by the suites derived from this fixture, and each of them runs
        // this setup.
        if (!r.findType("kxModelProbe"))
            r.registerNodeType("kxModelProbe", 0x7f0401, &KxModelProbe::creator, &KxModelProbe::initialize,
                               MPxNode::kDependNode, "kxTests");
    }
    void SetUp() override
    {
        // The handler captures this, so TearDown has to remove it before the fixture is destroyed.
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Error) errors += text + "\n";
        });
        ASSERT_TRUE(host().run("file -f -new", false).ok);
        ok("createNode kxModelProbe -n probe");
    }
    void TearDown() override
    {
        KxModelProbe::action = nullptr;
        host().interp().setOutput(nullptr);
    }
    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
    std::string ok(const std::string& text)
    {
        kx::mel::MelRunResult r = host().run(text, false);
        // A failed command fails the test without stopping it, and the message carries the errors
        // gathered since the test began.
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asString();
    }
    MObject probe() { return kx::dg::Graph::instance().findNode("probe"); }
    MPlug plug(const MObject& attribute) { return MPlug(probe(), attribute); }
    // Runs the code inside the probe's compute.
    void inCompute(std::function<void(MDataBlock&)> code)
    {
        bool ran = false;
        // Refers to locals of this call, so it must not stay in the slot after the return.
        KxModelProbe::action = [&](MDataBlock& block) {
            ran = true;
            code(block);
        };
        plug(KxModelProbe::trigger).asDouble();
        KxModelProbe::action = nullptr;
        EXPECT_TRUE(ran) << "the probe did not compute";
    }

    std::string errors;
};
