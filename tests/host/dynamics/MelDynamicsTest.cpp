// The dynamics commands as scripts use them: particle, fields, emit, collision, connectDynamic,
// setFluidAttr and getFluidAttr.
#include "DynamicsTestSupport.h"

#include "dynamics/FluidShape.h"
#include "geom/GeometryData.h"
#include "geom/Primitives.h"
#include "host/mel/MelTestSupport.h"
#include "mel/MelHost.h"
#include "nodes/GeometryShape.h"

#include <maya/MFnFluid.h>
#include "core/kxArrayAccess.h"

namespace {

using kx::mel::MelValue;

// Drives the dynamics commands as MEL text and checks the outcome through plugs, typed arrays and
// MFnFluid. Scripts go through ok, which expects success and hands back the value, or through
// fails, which expects a refusal and hands back the error text; floats builds on ok to turn an
// array result into doubles. Nodes made by one script stay in place for the next line of the same
// test. The particle tests build their network first and then step currentTime from frame 1, since
// positions and emits only move on with the time. The undo test talks to MelHost directly instead.
class MelDynamics : public DynamicsTest {
protected:
    MelValue ok(const std::string& text)
    {
        auto r = mel.run(text);
        // An EXPECT, because an ASSERT can only be used in a function that returns void; after a
        // failure the test runs on with whatever value came back.
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return r.value;
    }
    std::string fails(const std::string& text)
    {
        auto r = mel.run(text);
        EXPECT_FALSE(r.ok) << text;
        // Handing back the text lets a caller check the wording of a refusal as well as the
        // refusal itself.
        return r.error;
    }
    std::vector<double> floats(const std::string& text)
    {
        MelValue v = ok(text);
        std::vector<double> out;
        // A result of size zero gives an empty list, so a caller that indexes the list has to
        // assert its size first.
        for (size_t i = 0; i < v.arraySize(); ++i)
            out.push_back(v.element(i).asFloat());
        return out;
    }
    CapturedMel mel;
};

TEST_F(MelDynamics, ParticleAndGravityCommandsBuildAFallingNetwork)
{
    const MelValue made = ok("particle -p 0 10 0 -p 1 10 0 -n drops");
    ASSERT_EQ(made.arraySize(), 2u);
    EXPECT_EQ(made.element(0).asString(), "drops");
    EXPECT_EQ(made.element(1).asString(), "dropsShape");
    // Naming drops after the flags connects the field to it as the field is made, so no
    // connectDynamic is needed.
    EXPECT_EQ(ok("gravity -m 9.8 -n pull drops").element(0).asString(), "pull");
    ok("uniform -m 0 -dx 1 -dy 0 -dz 0 drops"); // a second field adds nothing
    // Frame 1 only sets the start, so 25 frames make 24 steps of 1/24 s.
    for (int f = 1; f <= 25; ++f)
        ok("currentTime " + std::to_string(f));
    const MVectorArray p = vectors("dropsShape.position");
    ASSERT_EQ(p.length(), 2u);
    // Each step changes the velocity before it moves the particle, so the drop is 9.8 * (1 + 2 +
    // ... + 24) / 24^2 = 9.8 * 300 / 576, about 5.104, and not the 4.9 of the exact parabola.
    EXPECT_NEAR(p[1].y, 10.0 - 9.8 * 300.0 / 576.0, 1e-9);
    // The uniform field points along x with magnitude 0; x would drift from 1 if it pushed at all.
    EXPECT_NEAR(p[1].x, 1.0, 1e-12);
    EXPECT_EQ(ok("getAttr dropsShape.count").asInt(), 2);
}

TEST_F(MelDynamics, EmitLinesAsTheSolversWriteThem)
{
    ok("particle -n debris");
    // These have to be on the shape before an emit names them; an unknown attribute is refused, as
    // the colour request below shows.
    for (const char* a : {"event", "debrisType", "justCreated", "rigidID"})
        ok(std::string("addAttr -ln ") + a + " -dt doubleArray debrisShape");
    ok("currentTime 1");
    ok("emit -object |debris|debrisShape -position 1 2 3 -attribute velocity -vectorValue 24 0 -4.8e-05"
       " -attribute debrisType -floatValue 1 -attribute rigidID -floatValue -1");
    // Two positions with a single rigidID value. The bare shape name reaches the same shape as the
    // full path above, so these particles join the first one.
    ok("emit -object debrisShape -position 0 0 0 -position 5 5 5 -attribute rigidID -floatValue 7");
    EXPECT_EQ(ok("getAttr debrisShape.count").asInt(), 0) << "nothing until the next evaluation";
    ok("currentTime 2");
    const MVectorArray p = vectors("debrisShape.position");
    // One particle from the first request and two from the second, in the order the requests were
    // made.
    ASSERT_EQ(p.length(), 3u);
    // 24 units a second for 1/24 s is one unit, so x goes from 1 to 2.
    EXPECT_NEAR(p[0].x, 2.0, 1e-12) << "moved by its velocity in its first step";
    EXPECT_EQ(p[2], MVector(5, 5, 5));
    // An attribute that a request leaves out is filled with 0, so only the first particle has a
    // type.
    EXPECT_EQ(doubles("debrisShape.debrisType"), dbls({1, 0, 0}));
    EXPECT_EQ(doubles("debrisShape.rigidID"), dbls({-1, 7, 7})) << "the last value repeats";
    EXPECT_EQ(doubles("debrisShape.justCreated"), dbls({0, 0, 0}));
    EXPECT_EQ(doubles("debrisShape.event"), dbls({0, 0, 0}));
    EXPECT_EQ(floats("getAttr debrisShape.rigidID"), (std::vector<double>{-1, 7, 7}));

    // Bad requests change nothing.
    fails("emit -object debrisShape -position 0 0 0 -attribute colour -floatValue 1");
    // rigidID holds doubles, so a vector value does not fit it.
    fails("emit -object debrisShape -position 0 0 0 -attribute rigidID -vectorValue 1 2 3");
    fails("emit -object debrisShape -position a 0 0");
    // A list shorter than the positions is padded with its last value, but a longer one is
    // refused.
    fails("emit -object debrisShape -position 0 0 0 -attribute rigidID -floatValue 1 -floatValue 2");
    fails("emit -object time1 -position 0 0 0");
    fails("emit -position 0 0 0");
    ok("currentTime 3");
    // Frame 3 would append anything a refused request had queued, so the unchanged count shows
    // that none left a partial batch.
    EXPECT_EQ(vectors("debrisShape.position").length(), 3u);
}

TEST_F(MelDynamics, CollisionAndConnectDynamicBounceOffAMesh)
{
    MObject shape;
    kx::dag::createDagNode("mesh", MString("groundShape"), MObject(), nullptr, &shape);
    MObject data = kx::geom::MeshData::create();
    kx::geom::makePolyPlane(10, 10, 1, 1, kx::geom::Vec3{0, 1, 0}, &kx::objectAs<kx::geom::MeshData>(data)->edit());
    kx::nodes::GeometryShape::setGeometry(shape, data);

    const MelValue made = ok("particle -p 0 0.5 0");
    EXPECT_EQ(made.element(0).asString(), "particle1");
    EXPECT_EQ(made.element(1).asString(), "particleShape1");
    ok("addAttr -ln event -dt doubleArray particleShape1");
    // At 24 units a second downwards the particle covers one unit in a step, so starting at 0.5 it
    // meets the plane within its first step.
    setVectors("particleShape1.velocity0", vecs({MVector(0, -24, 0)}));
    const MelValue gc = ok("collision -r 1 -f 0 groundShape");
    ASSERT_EQ(gc.arraySize(), 1u);
    // The second call finds the connector already there and changes it: 0.5 replaces the 1, and
    // the rebound speed below depends on that.
    EXPECT_EQ(ok("collision -r 0.5 groundShape").element(0).asString(), gc.element(0).asString())
        << "one geoConnector per surface";
    ok("connectDynamic -c groundShape particle1");
    ok("connectDynamic -c groundShape particle1"); // already connected: no second collider
    EXPECT_EQ(plug("particleShape1.collisionGeometry").numElements(), 1u);
    ok("currentTime 1");
    ok("currentTime 2");
    // The 24 down comes back as 24 * 0.5 = 12 up. Had the first call's 1 stayed in force it would
    // be 24.
    EXPECT_NEAR(vectors("particleShape1.velocity")[0].y, 12.0, 1e-9);
    EXPECT_EQ(doubles("particleShape1.event"), dbls({1}));

    // A particle object is no collision surface, and time1 is neither a field nor a surface.
    fails("connectDynamic -c particle1 particle1");
    fails("connectDynamic -f time1 particle1");
    fails("collision time1");
}

TEST_F(MelDynamics, FieldsServeAnyNodeFeedingInputData)
{
    // No object is named, so the field stands unconnected and the test plays its consumer by
    // writing inputData itself.
    ok("radial -m 2 -att 0 -pos 1 0 0 -n push");
    // Index 3 is used with no lower element present: outputForce answers at the same logical index
    // as inputData.
    setVectors("push.inputData[3].inputPositions", vecs({MVector(3, 0, 0), MVector(1, 0, 0), MVector(1, -5, 0)}));
    const MVectorArray f = vectors("push.outputForce[3]");
    ASSERT_EQ(f.length(), 3u);
    // With attenuation 0 the force has length 2 at every distance. This point is 2 units from the
    // centre and the third one is 5, and both get 2, directed away from the centre.
    EXPECT_NEAR((f[0] - MVector(2, 0, 0)).length(), 0.0, 1e-12);
    EXPECT_EQ(f[1], MVector(0, 0, 0)) << "no direction at the centre";
    EXPECT_NEAR((f[2] - MVector(0, -2, 0)).length(), 0.0, 1e-12);

    ok("setAttr push.useMaxDistance 1");
    ok("setAttr push.maxDistance 3");
    // The third point is 5 away, over the limit of 3. Its force had already been read once, so the
    // two setAttr calls must also make the output evaluate again.
    EXPECT_EQ(vectors("push.outputForce[3]")[2], MVector(0, 0, 0)) << "beyond the max distance";
    fails("gravity -m heavy");
    fails("gravity -n \"bad name\"");
}

TEST_F(MelDynamics, FluidGridsTakeWhatIsWritten)
{
    MObject shape;
    kx::dag::createDagNode("fluidShape", MString("smokeShape"), MObject(), nullptr, &shape);
    // A different size on each axis makes swapped indices show up in the checks below.
    ok("setAttr smokeShape.resolutionW 4; setAttr smokeShape.resolutionH 3; setAttr smokeShape.resolutionD 2");
    ok("setAttr smokeShape.dimensionsW 8");
    ok("setFluidAttr -at \"density\" -ad -fv 0.5 -xi 3 -yi 2 -zi 1 smokeShape");
    // With -ad the value is added to what the cell holds: 0.5 + 0.25 = 0.75.
    ok("setFluidAttr -at \"density\" -ad -fv 0.25 -xi 3 -yi 2 -zi 1 smokeShape");
    ok("setFluidAttr -at \"temperature\"  -ad -fv 2 -xi 0 -yi 0 -zi 0 smokeShape");
    ok("setFluidAttr -at \"color\" -vectorValue 0.1 0.2 0.3 -xi 1 -yi 1 -zi 1 smokeShape");
    ok("setFluidAttr -at \"color\" -vectorValue 0.4 0.5 0.6 -xi 1 -yi 1 -zi 1 smokeShape");
    EXPECT_EQ(floats("getFluidAttr -at density -xi 3 -yi 2 -zi 1 smokeShape"), (std::vector<double>{0.75}));
    EXPECT_EQ(floats("getFluidAttr -at temperature -xi 0 -yi 0 -zi 0 smokeShape"), (std::vector<double>{2.0}));
    const auto colour = floats("getFluidAttr -at color -xi 1 -yi 1 -zi 1 smokeShape");
    ASSERT_EQ(colour.size(), 3u);
    EXPECT_FLOAT_EQ(static_cast<float>(colour[0]), 0.4f) << "colour replaces";
    // Without cell indices the whole grid comes back: 4 * 3 * 2 = 24 values.
    EXPECT_EQ(floats("getFluidAttr -at density smokeShape").size(), 24u);

    MFnFluid fn(shape);
    unsigned w, h, d;
    double dw, dh, dd;
    ASSERT_TRUE(fn.getResolution(w, h, d));
    ASSERT_TRUE(fn.getDimensions(dw, dh, dd));
    // Packs the three sizes into one number, so 4, 3 and 2 read as 432.
    EXPECT_EQ(w * 100 + h * 10 + d, 432u);
    EXPECT_EQ(dw, 8.0);
    // Only the width was set, so the height still has its default.
    EXPECT_EQ(dh, 10.0);
    // x runs fastest, then y, then z: 3 + 4 * (2 + 3 * 1) = 23, the last of the 24 cells.
    EXPECT_EQ(fn.index(3, 2, 1), 3 + 4 * (2 + 3 * 1));
    EXPECT_FLOAT_EQ(fn.density()[fn.index(3, 2, 1)], 0.75f);
    MStatus st;
    // x = 4 is one past the last column. Without the range check the formula would give 4, which
    // is the cell at (0, 1, 0).
    EXPECT_EQ(fn.index(4, 0, 0, &st), -1);
    EXPECT_FALSE(st);

    // Outside the grid, unknown grids and missing values are refused and change nothing.
    EXPECT_NE(fails("setFluidAttr -at density -fv 1 -xi 4 -yi 0 -zi 0 smokeShape").find("outside the 4 x 3 x 2 grid"),
              std::string::npos);
    fails("setFluidAttr -at density -fv 1 -xi -1 smokeShape");
    fails("setFluidAttr -at smell -fv 1 smokeShape");
    fails("setFluidAttr -at density -vv 1 1 1 smokeShape");
    // Reads are bounded like writes: a depth of 2 allows z 0 and 1 only.
    fails("getFluidAttr -at density -zi 2 smokeShape");
    fails("setFluidAttr -at density -fv 1 time1");
    EXPECT_EQ(floats("getFluidAttr -at density -xi 3 -yi 2 -zi 1 smokeShape"), (std::vector<double>{0.75}));
}

} // namespace

namespace {

TEST_F(DynamicsTest, DynamicsCommandsUndoAndRedo)
{
    auto& host = kx::mel::MelHost::instance();
    // Expects success each time, so the command that is meant to fail further down calls host.run
    // itself.
    auto run = [&](const std::string& text) {
        auto r = host.run(text, true);
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
    };
    run("particle -p 0 0 0 -n drops");
    run("gravity -n pull drops");
    // One undo takes back the whole gravity command, both the node and its connections.
    run("undo");
    EXPECT_TRUE(graph().findNode("pull").isNull());
    EXPECT_FALSE(plug("dropsShape.inputForce[0]").isConnected());
    run("redo");
    EXPECT_FALSE(graph().findNode("pull").isNull());
    EXPECT_TRUE(plug("dropsShape.inputForce[0]").isConnected());
    // Redo has to restore both directions of the loop: forces into the shape and fieldData out of
    // it.
    EXPECT_TRUE(plug("dropsShape.fieldData").isConnected());
    // The first undo removes the redone field, the second the particle object with its transform
    // and shape.
    run("undo; undo");
    EXPECT_TRUE(graph().findNode("dropsShape").isNull());
    EXPECT_TRUE(graph().findNode("drops").isNull());

    // A command that fails half way leaves nothing behind.
    run("particle -n drops; createNode transform -n box");
    // box is a plain transform and cannot take a field, so the whole command fails, including the
    // part that concerns drops.
    EXPECT_FALSE(host.run("gravity -n pull2 drops box", true).ok);
    EXPECT_TRUE(graph().findNode("pull2").isNull());
    EXPECT_FALSE(plug("dropsShape.inputForce[0]").isConnected());
}

} // namespace
