/*
 * Gives scene tests a clean start on a host that is shared by the whole process. The suite
 * registers the node type once; before each test the output is routed into the test's own text
 * buffers, the scene is emptied, and playback and the compute count are reset. The helpers send
 * MEL through that one host and check success or failure on the way, so test bodies deal mostly
 * with results. The static members of the node are declared here and need one definition in a
 * source file of the test program.
 */
#pragma once
// A fresh scene in the host interpreter, with a small node type: "input" (double, clamped to
// -100..100) drives the computed "output" = 2 * input; "values" holds a double array.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Names = std::vector<std::string>;

class KxDoubler : public MPxNode {
public:
    static MObject input, output, values;
    // Counts computes of the output over all nodes of the type, which lets a test tell a lazy
    // graph from an eager one.
    static int computeCount;
    static void* creator() { return new KxDoubler; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        input = n.create("input", "in", MFnNumericData::kDouble, 0.0);
        // Limits and flags apply to the attribute the function set created last, so these calls
        // must stay between the two create calls.
        n.setMin(-100.0);
        n.setMax(100.0);
        output = n.create("output", "out", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        MFnTypedAttribute t;
        values = t.create("values", "vals", MFnData::kDoubleArray);
        addAttribute(input);
        addAttribute(output);
        addAttribute(values);
        // Both attributes must already be added. This link makes a change of input mark output
        // dirty; without it a second read would return the old value.
        attributeAffects(input, output);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != output) return MS::kUnknownParameter;
        ++computeCount;
        block.outputValue(output).set(2.0 * block.inputValue(input).asDouble());
        // Marks the result as valid, so that reading it again does not compute again.
        block.setClean(plug);
        return MS::kSuccess;
    }
};

class MelScene : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The registry outlives a suite, so the type may already be there when another suite of
        // the same program starts.
        if (!kx::dg::Registry::instance().findType("kxDoubler"))
            kx::dg::Registry::instance().registerNodeType("kxDoubler", 0x7f0101, &KxDoubler::creator,
                                                          &KxDoubler::initialize, MPxNode::kDependNode, "kxTests");
    }
    void SetUp() override
    {
        // No script folder, whatever MAYA_SCRIPT_PATH the caller has: these tests see MEL that
        // names scripts which are not installed.
        host().interp().setScriptPath({});
        // The callback holds this fixture's address, while the host lives on after the test.
        // TearDown must therefore remove it.
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Print) printed += text;
            else if (kind == kx::mel::MelMessage::Error) errors += text + "\n";
            else infos += text + "\n";
        });
        // Comes after the output is routed, so messages of the reset are caught too. If it fails,
        // the test body does not run.
        ASSERT_TRUE(run("file -f -new").ok);
        host().playback = kx::mel::PlaybackOptions();
        KxDoubler::computeCount = 0;
    }
    void TearDown() override { host().interp().setOutput(nullptr); }

    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
    kx::mel::MelRunResult run(const std::string& text, bool undoable = true) { return host().run(text, undoable); }
    // Runs MEL that must succeed and returns its result as text.
    std::string ok(const std::string& text)
    {
        kx::mel::MelRunResult r = run(text);
        // A failure is recorded but does not stop the test, so the caller still gets a text to
        // compare.
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asString();
    }
    std::vector<std::string> list(const std::string& text)
    {
        kx::mel::MelRunResult r = run(text);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asStringArray();
    }
    void fails(const std::string& text, const std::string& part)
    {
        // Drops earlier messages, so that errors collected afterwards start with this line's own.
        errors.clear();
        kx::mel::MelRunResult r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find(part), std::string::npos) << text << " -> " << r.error;
    }

    std::string printed, errors, infos;
};
