// CracksPerLength asks for cracks without a bound: the count of each profile edge, and of the
// whole profile, is held to what a sweep holds, said once, so that any value plays in bounded
// memory and time.
#include "support/PluginSceneTest.h"

#include "sweep/ZqSweepNode.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::size_t count(const std::string& haystack, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

class CrackBound : public PluginSceneTest {
protected:
    // What `code` warned of.
    std::string warnedBy(const std::function<void()>& code)
    {
        warnings.clear();
        code();
        return warnings;
    }
    static const ZqSweep& engine()
    {
        MFnDependencyNode fn(kx::dg::Graph::instance().findNode("sweep1"));
        return static_cast<ZqSweepNode*>(fn.userNode())->sweepEngine();
    }
    static std::vector<int> counts()
    {
        const MIntArray& c = engine().crackCounts;
        std::vector<int> out;
        for (unsigned i = 0; i < c.length(); ++i)
            out.push_back(c[i]);
        return out;
    }
    // A sweep along a straight rail with the closed profile through the points (x, y).
    void buildSweep(const std::vector<std::pair<double, double>>& outline)
    {
        ok("nurbsPlane -n ctl -w 10 -u 4 -v 4 -ch 0");
        ok("nurbsPlane -n deformed -w 10 -u 4 -v 4 -p 0 0.3 0 -ch 0");
        ok("curve -d 1 -n rail -p 0.1 0.5 0 -p 0.5 0.5 0 -p 0.9 0.5 0");
        std::string profile = "curve -d 1 -n outline";
        for (const auto& p : outline)
            profile += " -p " + std::to_string(p.first) + " " + std::to_string(p.second) + " 0";
        profile += " -p " + std::to_string(outline[0].first) + " " + std::to_string(outline[0].second) + " 0";
        ok(profile);
        ok("createNode Sweep -n sweep1");
        ok("connectAttr time1.outTime sweep1.Time");
        ok("connectAttr ctlShape.worldSpace[0] sweep1.SourceCG");
        ok("connectAttr deformedShape.worldSpace[0] sweep1.TargetCG[0]");
        ok("connectAttr railShape.worldSpace[0] sweep1.InCurve");
        ok("connectAttr outlineShape.worldSpace[0] sweep1.InProfile");
        ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
    }
    std::string rebuildWith(double cracksPerLength)
    {
        plug("sweep1.CracksPerLength").setValue(cracksPerLength);
        return warnedBy([&] {
            ok("currentTime 1");
            value("sweep1.OutMesh");
            ok("currentTime 2");
            value("sweep1.OutMesh");
        });
    }
};

// A square of side 2: 2 x CracksPerLength cracks an edge, at most 1000 an edge and 4000 in all.
// A long edge is held alone. Eight edges of about 0.765 (a regular octagon of radius 1): past
// 4000 in all, every edge gives up its share alike.
TEST_F(CrackBound, EachEdgeAndTheProfileHoldTheirMost)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> outline;
        double cracksPerLength;
        std::vector<int> expected;
        bool said;
    } cases[] = {
        {"square, within", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 400.0, {800, 800, 800, 800}, false},
        {"square, an edge's most", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 600.0, {1000, 1000, 1000, 1000}, true},
        {"square, no rate", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, -1e30, {0, 0, 0, 0}, false},
        // Edges of 2 and 0.5: the long ones held, the short ones as asked, 2600 in all.
        {"rectangle, the long edges' most", {{-1, -0.25}, {1, -0.25}, {1, 0.25}, {-1, 0.25}}, 600.0,
         {1000, 300, 1000, 300}, true},
        // 0.765 x 1e9 per edge, held to 1000 each, 8000 in all: half of each.
        {"octagon, the profile's most",
         {{1, 0}, {M_SQRT1_2, M_SQRT1_2}, {0, 1}, {-M_SQRT1_2, M_SQRT1_2}, {-1, 0}, {-M_SQRT1_2, -M_SQRT1_2},
          {0, -1}, {M_SQRT1_2, -M_SQRT1_2}},
         1e9,
         {500, 500, 500, 500, 500, 500, 500, 500},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ok("file -f -new");
        buildSweep(c.outline);
        const std::string said = rebuildWith(c.cracksPerLength);
        EXPECT_EQ(counts(), c.expected);
        EXPECT_EQ(count(said, "Sweep sweep1: CracksPerLength"), c.said ? 1u : 0u) << said;
        EXPECT_EQ(count(said, "asks for more cracks than a sweep holds: each profile edge takes at most 1000 and "
                              "the profile 4000 in all"),
                  c.said ? 1u : 0u)
            << said;
    }
}

// The sweep example with the rates that ran it out of memory, that overflowed the count and that
// took minutes a frame: its 48 frames play alike for the three, said once for each value, and
// start as with the rate that asks for exactly the 1000 cracks an edge holds (its square
// profile's edges are 0.6 long).
TEST_F(CrackBound, TheSweepExamplePlaysWithAnyRate)
{
    host().interp().addScriptPath(std::string(KX_SOURCE_DIR) + "/examples");
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/examples/sweep.mel");
    std::stringstream scene;
    for (std::string line; std::getline(in, line) && line.rfind("for ($frame", 0) != 0;)
        scene << line << "\n";
    ok(scene.str());
    using Frames = std::vector<std::vector<double>>;
    const auto play = [&](double rate, int frames, Frames& meshes) {
        plug("sweep1.CracksPerLength").setValue(rate);
        return warnedBy([&] {
            for (int frame = 1; frame <= frames; ++frame) {
                ok("currentTime " + std::to_string(frame));
                MPointArray points;
                MFnMesh(value("sweep1.OutMesh")).getPoints(points);
                meshes.emplace_back();
                for (unsigned i = 0; i < points.length(); ++i)
                    meshes.back().insert(meshes.back().end(), {points[i].x, points[i].y, points[i].z});
            }
        });
    };
    Frames most;
    EXPECT_EQ(count(play(1000.5 / 0.6, 2, most), "CracksPerLength"), 0u);
    EXPECT_EQ(counts(), std::vector<int>({1000, 1000, 1000, 1000}));
    ASSERT_GT(most.front().size(), 3 * 4000u) << "the cracks are in the mesh";
    Frames first;
    for (double rate : {2147483647.0, 1e30, 1e5}) {
        SCOPED_TRACE(rate);
        Frames meshes;
        const std::string said = play(rate, 48, meshes);
        EXPECT_EQ(count(said, "Sweep sweep1: CracksPerLength"), 1u) << said;
        EXPECT_EQ(counts(), std::vector<int>({1000, 1000, 1000, 1000}));
        EXPECT_TRUE(Frames(meshes.begin(), meshes.begin() + 2) == most);
        if (first.empty())
            first = meshes;
        EXPECT_TRUE(meshes == first);
    }
    EXPECT_TRUE(errors.empty()) << errors;
}

} // namespace
