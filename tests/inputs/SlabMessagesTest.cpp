// What a Slab says about a build it cannot make names the node, among several slabs.
#include "support/PluginSceneTest.h"

#include <cstdio>
#include <string>

namespace {

class SlabMessages : public PluginSceneTest {};

TEST_F(SlabMessages, NameTheNode)
{
    ok("playbackOptions -min 1 -max 10 -ast 1 -aet 10");
    ok("nurbsPlane -n plate -w 10 -u 4 -v 4 -ch 0");
    for (const char* name : {"slabA", "slabB"}) {
        ok(std::string("createNode Slab -n ") + name);
        ok(std::string("connectAttr time1.outTime ") + name + ".Time");
        ok(std::string("createNode mesh -n ") + name + "Shape");
        ok(std::string("connectAttr ") + name + ".OutMesh " + name + "Shape.inMesh");
    }
    ok("connectAttr plateShape.worldSpace[0] slabA.SourceCG");
    ok("connectAttr plateShape.worldSpace[0] slabA.TargetCG[0]");
    // slabB has no surface at all.
    warnings.clear();
    ok("currentTime 1");
    value("slabA.OutMesh");
    value("slabB.OutMesh");
    EXPECT_NE(warnings.find("Slab slabB: no deform target surface connected, nothing to build"), std::string::npos)
        << warnings;
    EXPECT_EQ(warnings.find("slabA"), std::string::npos) << warnings;
}

} // namespace
