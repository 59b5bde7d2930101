// A curve keyed against time is driven by time1.outTime from the moment it exists: the link is
// an ordinary connection, listed, refused twice, undone and redone with the curve, and it carries
// every change of time through the curve to what the curve drives.
#include "dg/Graph.h"

#include <maya/MDGModifier.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MTime.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kx::dg::Graph;

namespace {

class CurveTimeLink : public ::testing::Test {
protected:
    void SetUp() override { Graph::instance().newScene(); }
    void TearDown() override { Graph::instance().newScene(); }

    static MPlug plug(const MObject& node, const char* attribute)
    {
        return MFnDependencyNode(node).findPlug(attribute, true);
    }
    // The connections of the scene as "source -> destination", in connection order.
    static std::vector<std::string> links()
    {
        std::vector<std::string> out;
        for (const kx::dg::PlugPair& p : Graph::instance().allConnections())
            out.push_back(std::string(p.src.name().asChar()) + " -> " + p.dst.name().asChar());
        return out;
    }
    static unsigned timeOutputs()
    {
        MPlugArray destinations;
        plug(Graph::instance().timeNode(), "outTime").connectedTo(destinations, false, true);
        return destinations.length();
    }
};

} // namespace

TEST_F(CurveTimeLink, ANewTimeCurveIsConnectedToTimeAsAnyConnectionIs)
{
    MDGModifier modifier;
    const MObject piece = modifier.createNode("transform");
    const MObject curve = modifier.createNode("animCurveTL");
    ASSERT_FALSE(curve.isNull());
    ASSERT_TRUE(modifier.connect(plug(curve, "output"), plug(piece, "translateX")));
    ASSERT_TRUE(modifier.doIt());
    const std::string name = MFnDependencyNode(curve).name().asChar();
    const std::string pieceName = MFnDependencyNode(piece).name().asChar();

    // Listed once, in the order the links were made: time first, then the curve's own.
    const std::vector<std::string> expected = {"time1.outTime -> " + name + ".input",
                                               name + ".output -> " + pieceName + ".translateX"};
    EXPECT_EQ(links(), expected);
    EXPECT_EQ(Graph::instance().connections(curve).size(), 2u);
    MPlugArray sources;
    ASSERT_TRUE(plug(curve, "input").connectedTo(sources, true, false));
    ASSERT_EQ(sources.length(), 1u);
    EXPECT_EQ(std::string(sources[0].name().asChar()), "time1.outTime");

    // Time reaches what the curve drives, at every change.
    MFnAnimCurve fn(curve);
    fn.addKey(MTime(1.0, MTime::kFilm), 0.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);
    fn.addKey(MTime(25.0, MTime::kFilm), 12.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);
    const MPlug driven = plug(piece, "translateX");
    Graph::instance().setTimeSeconds(13.0 / 24.0);
    EXPECT_NEAR(driven.asDouble(), 6.0, 1e-12);
    Graph::instance().setTimeSeconds(7.0 / 24.0);
    EXPECT_NEAR(driven.asDouble(), 3.0, 1e-12);

    // Taken: the same link again is refused and leaves the one there.
    EXPECT_FALSE(Graph::instance().connect(plug(Graph::instance().timeNode(), "outTime"), plug(curve, "input")));
    EXPECT_EQ(links(), expected);
}

TEST_F(CurveTimeLink, TheLinkGoesAndComesBackWithTheCurve)
{
    const unsigned before = timeOutputs();
    MDGModifier modifier;
    const MObject curve = modifier.createNode("animCurveTA");
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(timeOutputs(), before + 1);
    ASSERT_TRUE(modifier.undoIt());
    EXPECT_EQ(timeOutputs(), before);
    EXPECT_TRUE(links().empty());
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(timeOutputs(), before + 1) << "redone once, not twice";
    const std::string name = MFnDependencyNode(curve).name().asChar();
    EXPECT_EQ(links(), std::vector<std::string>{"time1.outTime -> " + name + ".input"});
}

TEST_F(CurveTimeLink, OnlyCurvesKeyedAgainstTimeAreLinked)
{
    struct Case {
        const char* type;
        bool timed;
    };
    for (const Case& c : {Case{"animCurveTL", true}, Case{"animCurveTA", true}, Case{"animCurveTU", true},
                          Case{"animCurveUU", false}}) {
        Graph::instance().newScene();
        const MObject curve = Graph::instance().createNode(c.type, "c");
        ASSERT_FALSE(curve.isNull()) << c.type;
        EXPECT_EQ(plug(curve, "input").isConnected(), c.timed) << c.type;
        EXPECT_EQ(links().size(), c.timed ? 1u : 0u) << c.type;
    }
}
