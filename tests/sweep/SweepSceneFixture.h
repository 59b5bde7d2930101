#pragma once
// The plug-in loaded once per suite, a fresh scene per test, and a Sweep wired as the damage
// network command wires it: a control plane, a deform target lifted along its normal, a straight
// rail of four spans in surface parameters and a closed square profile.
#include "support/PluginSceneTest.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

#include <string>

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

class SweepScene : public PluginSceneTest {
protected:
    static void SetUpTestSuite()
    {
        PluginSceneTest::SetUpTestSuite();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxBakeReader"))
            r.registerNodeType("kxBakeReader", 0x7f0402, &KxBakeReader::creator, &KxBakeReader::initialize,
                               MPxNode::kDependNode, "kxTests");
    }
    void SetUp() override
    {
        PluginSceneTest::SetUp();
    }

    double number(const std::string& text) { return std::stod(ok(text)); }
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

};
