#pragma once
// The plug-in loaded once per suite, a fresh scene per test, and a Sweep wired as the damage
// network command wires it: a control plane, a deform target lifted along its normal, a straight
// rail of four spans in surface parameters and a closed square profile.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

#include <string>

extern "C" MStatus initializePlugin(MObject obj);
extern "C" MStatus uninitializePlugin(MObject obj);

// Stands where a damage node reads the sweep's BakeInfo: without that connection the plug-in's
// clean-up deletes the sweep after any deletion.
class KxBakeReader : public MPxNode {
public:
    static MObject bakeIn;
    static void* creator() { return new KxBakeReader; }
    static MStatus initialize()
    {
        MFnTypedAttribute t;
        bakeIn = t.create("bakeIn", "bki", BakeData::id, MObject::kNullObj);
        return addAttribute(bakeIn);
    }
};
inline MObject KxBakeReader::bakeIn;

class SweepScene : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host().interp().setScriptPath({std::string(KX_SOURCE_DIR) + "/scripts"});
        ASSERT_TRUE(initializePlugin(kx::dg::Registry::pluginObject("kolvex")));
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxBakeReader"))
            r.registerNodeType("kxBakeReader", 0x7f0402, &KxBakeReader::creator, &KxBakeReader::initialize,
                               MPxNode::kDependNode, "kxTests");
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
            if (kind == kx::mel::MelMessage::Error) errors += text + "\n";
        });
        ASSERT_TRUE(host().run("file -f -new", false).ok);
    }
    void TearDown() override { host().interp().setOutput(nullptr); }

    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
    std::string ok(const std::string& text)
    {
        kx::mel::MelRunResult r = host().run(text, false);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asString();
    }
    double number(const std::string& text) { return std::stod(ok(text)); }
    static MPlug plug(const std::string& path) { return kx::dg::Graph::instance().findPlug(MString(path.c_str())); }
    static MObject value(const std::string& path)
    {
        MObject data;
        plug(path).getValue(data);
        return data;
    }
    static ZqSweepNode& node(const std::string& name = "sweep1")
    {
        return *static_cast<ZqSweepNode*>(
            MFnDependencyNode(kx::dg::Graph::instance().findNode(name.c_str())).userNode());
    }
    static const ZqSweep& engine(const std::string& name = "sweep1") { return node(name).sweepEngine(); }
    template <typename Data>
    static Data* published(const std::string& path)
    {
        MFnPluginData fn(value(path));
        return static_cast<Data*>(fn.data());
    }
    // Sets the time and pulls the outputs, as a frame of playback does.
    void frame(double t)
    {
        ok("currentTime " + std::to_string(t));
        pull();
    }
    void pull(const std::string& name = "sweep1") { value(name + ".OutCurve"); }

    void buildRail(const std::string& name, int points)
    {
        std::string mel = "curve -d 1 -n " + name;
        for (int i = 0; i < points; ++i)
            mel += " -p " + std::to_string(0.1 + 0.8 * i / (points - 1)) + " 0.5 0";
        ok(mel);
    }
    // The sweep "sweep1" with TargetCG elements at the given indices, all fed by "deformed".
    void buildScene(std::initializer_list<int> targets = {0}, bool withProfile = true)
    {
        ok("nurbsPlane -n ctl -w 10 -u 4 -v 4 -ch 0");
        ok("nurbsPlane -n deformed -w 10 -u 4 -v 4 -p 0 0.3 0 -ch 0");
        buildRail("rail", 5);
        ok("curve -d 1 -n outline -p -1 -1 0 -p 1 -1 0 -p 1 1 0 -p -1 1 0 -p -1 -1 0");
        ok("createNode Sweep -n sweep1");
        ok("connectAttr time1.outTime sweep1.Time");
        ok("connectAttr ctlShape.worldSpace[0] sweep1.SourceCG");
        for (int index : targets)
            ok("connectAttr deformedShape.worldSpace[0] sweep1.TargetCG[" + std::to_string(index) + "]");
        ok("connectAttr railShape.worldSpace[0] sweep1.InCurve");
        if (withProfile)
            ok("connectAttr outlineShape.worldSpace[0] sweep1.InProfile");
        ok("createNode kxBakeReader -n damage1");
        ok("connectAttr sweep1.BakeInfo damage1.bakeIn");
    }

    std::string errors;
};
