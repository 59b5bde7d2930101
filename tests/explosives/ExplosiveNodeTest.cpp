// The Explosive node: what a new node publishes, where its points and centre come from, and
// its clean-up when its driver goes.
#include "ExplosiveSceneFixture.h"

#include "foundation/ZqExplosiveData.h"

#include <maya/MFnPluginData.h>

namespace {

class ExplosiveNode : public ExplosiveScene {
protected:
    // A copy of what the node publishes on Clip.
    ZqExplosiveData published(const std::string& node = "explosive1")
    {
        ZqExplosiveData copy;
        MFnPluginData fn(value(node + ".Clip"));
        const MPxData* data = fn.data();
        EXPECT_NE(data, nullptr);
        if (data)
            copy.copy(*data);
        return copy;
    }
};

TEST_F(ExplosiveNode, ANewNodePublishesItsDefaultsAndGivesItsRampsDefaultKeys)
{
    ok("createNode Explosive -n explosive1");
    const ZqExplosiveData d = published();
    EXPECT_EQ(d.points.length(), 0u);
    EXPECT_EQ(d.center, MVector::zero);
    EXPECT_DOUBLE_EQ(d.start.as(MTime::kFilm), 1.0);
    EXPECT_TRUE(d.shockWaveFlag);
    EXPECT_TRUE(d.deformFlag);
    EXPECT_FALSE(d.pressureFlag);
    EXPECT_DOUBLE_EQ(d.magnitude, 100.0);
    EXPECT_DOUBLE_EQ(d.velocity, 30.0);
    EXPECT_DOUBLE_EQ(d.size, 100.0);
    EXPECT_DOUBLE_EQ(d.waveLength, 50.0);
    EXPECT_EQ(d.waveGraphName, MString());
    ASSERT_EQ(d.wavePositions.length(), 3u);
    EXPECT_FLOAT_EQ(d.wavePositions[2], 0.4f);
    EXPECT_FLOAT_EQ(d.waveValues[2], 0.8f);
    EXPECT_EQ(d.waveInterpolations[2], 2);
    ASSERT_EQ(d.envelopePositions.length(), 3u);
    EXPECT_FLOAT_EQ(d.envelopeValues[2], 0.0f);
    EXPECT_EQ(d.noiseFaderPositions.length(), 2u);
    EXPECT_EQ(d.sineFaderInterpolations.length(), 2u);
    // The keys are ordinary elements the user sees and edits.
    EXPECT_EQ(plug("explosive1.QuarbWave").numElements(), 3u);
    EXPECT_EQ(plug("explosive1.SineFader").numElements(), 2u);
}

TEST_F(ExplosiveNode, AConnectedMatrixPlacesTheCentreAndGeometryGivesThePoints)
{
    ok("nurbsPlane -n ctl -w 10 -u 1 -v 2 -ch 0");
    ok("setAttr ctl.tx 3");
    ok("createNode transform -n bomb");
    ok("setAttr bomb.ty -2");
    ok("createNode Explosive -n explosive1");
    for (const char* axis : {"0", "1", "2"})
        ok(std::string("setAttr explosive1.Center") + axis + " 5");
    EXPECT_EQ(published().center, MVector(5, 5, 5));
    ok("connectAttr bomb.worldMatrix[0] explosive1.QuarbMatrix");
    EXPECT_EQ(published().center, MVector(0, -2, 0));

    ok("connectAttr ctlShape.worldSpace[0] explosive1.QuarbGeometry");
    const ZqExplosiveData d = published();
    MPointArray expected;
    MFnNurbsSurface(value("ctlShape.worldSpace[0]")).getCVs(expected, MSpace::kWorld);
    ASSERT_EQ(d.points.length(), expected.length());
    ASSERT_EQ(d.points.length(), 4u * 5u);
    for (unsigned i = 0; i < expected.length(); ++i)
        EXPECT_TRUE(d.points[i].isEquivalent(expected[i], 1e-9));
    EXPECT_NEAR(d.points[0].x, -2.0, 1e-9);
}

TEST_F(ExplosiveNode, TheWaveGraphIsNamedByTheCurveConnectedToIt)
{
    ok("createNode Explosive -n explosive1");
    ok("setAttr explosive1.UseQuarbWaveGraphFlag 1");
    EXPECT_EQ(published().waveGraphName, MString());
    ok("createNode animCurveTU -n QuarbWave1");
    ok("connectAttr QuarbWave1.message explosive1.QuarbWaveGraph");
    EXPECT_EQ(published().waveGraphName, MString("QuarbWave1"));
}

TEST_F(ExplosiveNode, DeletingTheDriverDeletesTheExplosive)
{
    ok("createNode transform -n bomb");
    ok("createNode Explosive -n explosive1");
    ok("connectAttr bomb.worldMatrix[0] explosive1.QuarbMatrix");
    ok("delete bomb");
    EXPECT_EQ(ok("objExists explosive1"), "0");
}

} // namespace
