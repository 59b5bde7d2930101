// A scene a user builds with the set-up commands (a plate, a floor made a collider, two rocks
// glued to the plate that snap off at frame 8 and fall onto the floor), on every engine the build
// carries, with one value at a time that the rigid side cannot use set on a ZqRigidBody or the
// ZqSolver: the value is refused with one message naming the node and the attribute, no output
// of the glue or rigid-body nodes holds a number that is not finite, and the other rock still
// comes down onto the floor.
#include "support/PluginSceneTest.h"
#include "support/TextCount.h"

#include "BuildConfig.h"
#include "foundation/ZqRigidBodyData.h"
#include "physics/ZqScene.h"
#include "rigid/solver/EngineLeaves.h"

#include <maya/MFloatVector.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MMatrix.h>
#include <maya/MFnPluginData.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MVector.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The floor's top; the rocks are a unit high.
constexpr double kFloorTop = -2.5;

using Numbers = std::vector<double>;

using kxtest::occurrences;

struct Row
{
    const char* name;
    const char* mel;        // run first (may be empty)
    const char* attribute;  // then set to `value` (may be null)
    int child;              // the attribute's child to set, or -1
    double value;
    std::string said;       // said once
    bool onPhysxOnly = false;  // a setting only the PhysX engine reads
    bool asBefore = true;      // the outputs are those of the scene without the value
};

class GluedRocks : public PluginSceneTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        if (!EngineLeaves::available(GetParam()))
            GTEST_SKIP() << "engine not set up";
    }
    bool physx() const { return GetParam() == ZqScene::kPhysx; }

    void buildScene()
    {
        ok("file -f -new");
        ok("nurbsPlane -n plate -w 20 -u 12 -v 12 -ch 0; select -r plate; quarbhook -newquarb;");
        ok("rbhook -newsolver; setAttr ZqSolver1.GravityFlag 1; setAttr ZqSolver1.SolverOption " +
           std::to_string(GetParam()));
        ok("polyCube -n floor -w 60 -h 1 -d 60 -ch 0; setAttr floor.ty -3; select -r floor; rbhook -external;");
        // The plate's debris goes to the solver too: its debris output then pulls the solver at
        // the start frame besides the glued rocks, and each of those evaluations starts it over.
        ok("quarbhook -setdebrissolver plate_lyr1 1; rbhook -attachsolver;");
        ok("polyCube -n rock1 -w 1.5 -h 1 -d 1.5 -ch 0; polyCube -n rock2 -w 1 -h 1 -d 1 -ch 0;");
        ok("setAttr rock1.translate -3 0.5 8; setAttr rock2.translate 0 0.5 9;");
        ok("select -r rock1 rock2; rbhook -glue plate_lyr1; rbhook -setgluesolver plate_lyr1 1;");
        ok("string $bodies[] = `ls -type ZqRigidBody`; for ($b in $bodies) { setAttr ($b + \".SnapOption\") 2; "
           "setAttr ($b + \".SnapTime\") 8; }");
        ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
    }

    // The nodes of a type, by name.
    std::vector<std::string> nodesOfType(const std::string& type)
    {
        std::vector<std::string> names;
        const int count = std::stoi(ok("size(`ls -type " + type + "`)"));
        for (int i = 0; i < count; ++i)
            names.push_back(ok("string $kxNames[] = `ls -type " + type + "`; $kxNames[" + std::to_string(i) + "]"));
        return names;
    }

    // A plug's numbers: its own, or its children's.
    static void addPlug(Numbers& n, const MPlug& p)
    {
        if (p.numChildren() == 0) {
            n.push_back(p.asDouble());
            return;
        }
        for (unsigned k = 0; k < p.numChildren(); ++k)
            n.push_back(p.child(k).asDouble());
    }

    // Every number the glue and rigid-body nodes put out, and the transforms they drive.
    Numbers outputs()
    {
        Numbers n;
        for (const std::string& node : nodesOfType("GlueObject"))
            for (const char* a : {"OutTranslate", "OutRotate", "rbAngularVelocity", "rbAngularMomentum",
                                  "rbLinearVelocity", "rbLinearMomentum"})
                addPlug(n, plug(node + "." + a));
        for (const std::string& node : nodesOfType("GlueSolver")) {
            for (const char* a : {"OutTranslate", "OutRotate"}) {
                MPlug array = plug(node + "." + a);
                for (unsigned e = 0; e < array.numElements(); ++e)
                    addPlug(n, array.elementByPhysicalIndex(e));
            }
        }
        MPlug details = plug("ZqSolver1.OutDetailInfo");
        for (unsigned e = 0; e < details.numElements(); ++e) {
            MObject data;
            details.elementByPhysicalIndex(e).getValue(data);
            const auto* d = dynamic_cast<const ZqRigidBodyData*>(MFnPluginData(data).data());
            if (!d || !d->valid)
                continue;
            for (const MVector& v : {d->outTranslation, d->outRotation})
                n.insert(n.end(), {v.x, v.y, v.z});
            for (const MFloatVector& v : {d->outVelocity, d->outAngularVelocity, d->outMomentum, d->outAngularMomentum})
                n.insert(n.end(), {v.x, v.y, v.z});
        }
        for (const std::string& node : nodesOfType("transform"))
            for (const char* a : {"translate", "rotate"})
                addPlug(n, plug(node + "." + a));
        return n;
    }

    // Plays the frames from the start; every frame's outputs.
    std::vector<Numbers> play(int frames)
    {
        std::vector<Numbers> all;
        for (int f = 1; f <= frames; ++f) {
            ok("currentTime " + std::to_string(f));
            all.push_back(outputs());
        }
        return all;
    }

    // Where a rock is in the world.
    static double heightOf(const std::string& rock)
    {
        MObject data;
        plug(rock + ".worldMatrix").elementByLogicalIndex(0).getValue(data);
        return MFnMatrixData(data).matrix()(3, 1);
    }
};

constexpr int kFrames = 36;

TEST_P(GluedRocks, ValuesTheRigidSideCannotUseAreRefusedAndNothingNonFiniteComesOut)
{
    const std::string solver = "ZqSolver ZqSolver1: ";
    const std::string beyond = " is beyond the 100000 units the engines simulate";
    // ZqRigidBody1 is the floor's, ZqRigidBody2 rock1's, ZqRigidBody3 rock2's.
    const Row rows[] = {
        {"a large box", "setAttr ZqRigidBody2.StandInOption 2", "ZqRigidBody2.StandInBoxDimX", -1, 1e6,
         solver + "ZqRigidBody2 refused: its StandInBoxDimX 1e+06" + beyond, false, false},
        {"a box as large as 2^31", "setAttr ZqRigidBody2.StandInOption 2", "ZqRigidBody2.StandInBoxDimX", -1,
         2147483648.0, solver + "ZqRigidBody2 refused: its StandInBoxDimX 2.14748e+09" + beyond, false, false},
        {"a stand-in moved far away", "", "ZqRigidBody2.StandInTranslateX", -1, 1e9,
         solver + "ZqRigidBody2 refused: its StandInTranslate 1e+09" + beyond, false, false},
        {"a centre of mass far away", "setAttr ZqRigidBody2.CMassFlag 1", "ZqRigidBody2.CMassLocalPosY", -1, 1e30,
         solver + "ZqRigidBody2 refused: its CMassLocalPos 1e+30" + beyond, false, false},
        // The rock's rotate pivot feeds its body's pivot.
        // The rock's own matrix is then no number either, and its body stands at the origin.
        {"a pivot that is not a number", "", "rock1.rotatePivot", 1, kNaN,
         "ZqRigidBody ZqRigidBody2: GeometryShapeRotPivot", false, false},
        {"RandomRotation", "", "ZqRigidBody2.RandomRotation", -1, kInf,
         "ZqRigidBody ZqRigidBody2: RandomRotation inf refused"},
        {"RandomTrajectory", "", "ZqRigidBody2.RandomTrajectory", -1, kNaN,
         "ZqRigidBody ZqRigidBody2: RandomTrajectory nan refused"},
        {"RandomVelocity", "", "ZqRigidBody2.RandomVelocity", -1, -kInf,
         "ZqRigidBody ZqRigidBody2: RandomVelocity -inf refused"},
        {"SnapDamping", "", "ZqRigidBody2.SnapDamping", -1, kNaN, "ZqRigidBody ZqRigidBody2: SnapDamping nan refused"},
        {"the floor's Bounciness", "", "ZqRigidBody1.Bounciness", -1, kNaN,
         "ZqRigidBody ZqRigidBody1: Bounciness nan refused"},
        {"a damping", "", "ZqRigidBody3.LinearDamping", -1, kInf, "ZqRigidBody ZqRigidBody3: LinearDamping inf refused"},
        {"a torque", "", "ZqRigidBody2.TorqueZ", -1, kNaN, "ZqRigidBody ZqRigidBody2: TorqueZ nan refused"},
        {"MaxTimeStep not a number", "", "ZqSolver1.MaxTimeStep", -1, kNaN, solver + "MaxTimeStep nan refused"},
        {"MaxTimeStep 1e30", "", "ZqSolver1.MaxTimeStep", -1, 1e30, solver + "MaxTimeStep 1.000000015e+30 refused"},
        {"DynamicFrictionScaling", "", "ZqSolver1.DynamicFrictionScaling", -1, kNaN,
         solver + "DynamicFrictionScaling nan refused", true},
        {"DefaultSkinWidth", "", "ZqSolver1.DefaultSkinWidth", -1, kInf, solver + "DefaultSkinWidth inf refused", true},
        {"SleepLinearVel", "setAttr ZqSolver1.SleepFlag 1", "ZqSolver1.SleepLinearVel", -1, kNaN,
         solver + "SleepLinearVel nan refused", true},
        {"a rock scaled to nothing", "setAttr rock1.scaleY 0", nullptr, -1, 0.0,
         solver + "ZqRigidBody2 refused: its GeometryMatrix has no volume", false, false},
        {"a flat box", "setAttr ZqRigidBody2.StandInOption 2", "ZqRigidBody2.StandInBoxDimY", -1, 0.0,
         solver + "ZqRigidBody2 refused by the engine: no body could be made of its shape (StandInBoxDimY 0)", false,
         false},
    };

    buildScene();
    const std::vector<Numbers> before = play(kFrames);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        buildScene();
        if (*row.mel)
            ok(row.mel);
        if (row.attribute) {
            MPlug p = plug(row.attribute);
            ASSERT_FALSE(p.isNull()) << row.attribute;
            (row.child >= 0 ? p.child(static_cast<unsigned>(row.child)) : p).setValue(row.value);
        }
        warnings.clear();
        std::fflush(stderr);
        testing::internal::CaptureStderr();
        const std::vector<Numbers> after = play(kFrames);
        const double rock2Height = heightOf("rock2");
        // Played again from the start: the same value is not said again.
        play(3);
        std::fflush(stderr);
        const std::string said = testing::internal::GetCapturedStderr() + warnings;

        for (const Numbers& frame : after)
            for (double x : frame)
                ASSERT_TRUE(std::isfinite(x)) << "an output holds " << x << "\n" << said;
        EXPECT_EQ(occurrences(said, row.said), row.onPhysxOnly && !physx() ? 0u : 1u) << said;
        if (row.asBefore) {
            EXPECT_TRUE(after == before) << "the outputs of the last good value";
        }
        // The other rock comes down onto the floor and stays on it.
        EXPECT_GT(rock2Height, kFloorTop) << said;
        EXPECT_LT(rock2Height, kFloorTop + 1.0) << said;
        EXPECT_TRUE(errors.empty()) << errors;
        errors.clear();
    }
}

std::vector<int> enginesOfTheBuild()
{
    if (KOLVEX_WITH_PHYSX)
        return {ZqScene::kBullet, ZqScene::kPhysx};
    return {ZqScene::kBullet};
}

std::string engineName(const testing::TestParamInfo<int>& info)
{
    return info.param == ZqScene::kPhysx ? "PhysX" : "Bullet";
}

INSTANTIATE_TEST_SUITE_P(Engines, GluedRocks, testing::ValuesIn(enginesOfTheBuild()), engineName);

} // namespace
