// Every number the node reads is checked where it reads it: a value that is not a number (or
// beyond a float) is refused with one message naming the node and the attribute, and the record
// it publishes holds the last good value, so that nothing that is not a number reaches the glue
// solver or the rigid-body solver.
#include "RigidBodyFixture.h"
#include "support/TextCount.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

using kxtest::occurrences;

class RigidBodyInputs : public RigidBodyScene
{
protected:
    // What the node says while the frames are pulled, on either of the streams a message may take.
    std::string saidPulling(int first, int last, ZqRigidBodyData& d)
    {
        warnings.clear();
        std::fflush(stderr);
        testing::internal::CaptureStderr();
        for (int f = first; f <= last; ++f) {
            ok("currentTime " + std::to_string(f));
            d = published();
        }
        std::fflush(stderr);
        return testing::internal::GetCapturedStderr() + warnings;
    }
};

TEST_F(RigidBodyInputs, AValueNoEngineCanUseIsRefusedNamingTheAttributeAndTheLastGoodOneKept)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using Read = std::function<double(const ZqRigidBodyData&)>;
    struct Row
    {
        const char* attribute;  // a child of a compound where the record keeps the compound
        double good;            // set first: the value the record keeps
        Read read;
    };
    const Row rows[] = {
        {"Density", 3, [](const ZqRigidBodyData& d) { return d.density; }},
        {"Bounciness", 0.25, [](const ZqRigidBodyData& d) { return d.bounciness; }},
        {"StaticFriction", 0.25, [](const ZqRigidBodyData& d) { return d.staticFriction; }},
        {"DynamicFriction", 0.25, [](const ZqRigidBodyData& d) { return d.dynamicFriction; }},
        {"LinearDamping", 0.25, [](const ZqRigidBodyData& d) { return d.linearDamping; }},
        {"AngularDamping", 0.25, [](const ZqRigidBodyData& d) { return d.angularDamping; }},
        {"MaxAngularVelocity", 3, [](const ZqRigidBodyData& d) { return d.maxAngularVelocity; }},
        {"MaxLinearVelocity", 3, [](const ZqRigidBodyData& d) { return d.maxLinearVelocity; }},
        {"ForceY", 2, [](const ZqRigidBodyData& d) { return d.force.y; }},
        {"ForcePosZ", 2, [](const ZqRigidBodyData& d) { return d.forcePosition.z; }},
        {"TorqueX", 2, [](const ZqRigidBodyData& d) { return d.torque.x; }},
        {"SnapForceZ", 2, [](const ZqRigidBodyData& d) { return d.snapForce.z; }},
        {"SnapForcePosX", 2, [](const ZqRigidBodyData& d) { return d.snapForcePosition.x; }},
        {"SnapTorqueY", 2, [](const ZqRigidBodyData& d) { return d.snapTorque.y; }},
        {"SnapTime", 4, [](const ZqRigidBodyData& d) { return d.snapTime; }},
        {"SnapDamping", 0.5, [](const ZqRigidBodyData& d) { return d.snapDamping; }},
        {"Tensile", 2, [](const ZqRigidBodyData& d) { return d.tensile; }},
        {"RandomRotation", 0.5, [](const ZqRigidBodyData& d) { return d.randomRotation; }},
        {"RandomTrajectory", 0.5, [](const ZqRigidBodyData& d) { return d.randomTrajectory; }},
        {"RandomVelocity", 0.5, [](const ZqRigidBodyData& d) { return d.randomVelocity; }},
        {"InheritedRotation", 0.5, [](const ZqRigidBodyData& d) { return d.inheritedRotation; }},
        {"InheritLocalMotion", 0.5, [](const ZqRigidBodyData& d) { return d.inheritLocalMotion; }},
        {"StandInBoxDimX", 2, [](const ZqRigidBodyData& d) { return d.boxDimensions.x; }},
        {"StandInSphereRadius", 2, [](const ZqRigidBodyData& d) { return d.sphereRadius; }},
        {"StandInCapsuleHeight", 2, [](const ZqRigidBodyData& d) { return d.capsuleHeight; }},
        {"HeightFieldExtent", 2, [](const ZqRigidBodyData& d) { return d.heightFieldExtent; }},
        {"StandInTranslateY", 2, [](const ZqRigidBodyData& d) { return d.standInMatrix(3, 1); }},
        {"CMassLocalPosZ", 2, [](const ZqRigidBodyData& d) { return d.centreOfMassPose(3, 2); }},
    };
    for (const Row& row : rows) {
        for (double bad : {nan, inf, -inf, 1e39}) {
            SCOPED_TRACE(std::string(row.attribute) + " " + std::to_string(bad));
            ok("file -f -new");
            SetUp();
            ok("polyCube -ch 0 -n a");
            link("a", 0);
            MPlug p = plug(std::string("rb.") + row.attribute);
            ASSERT_FALSE(p.isNull());
            p.setValue(row.good);
            ZqRigidBodyData d;
            EXPECT_EQ(saidPulling(1, 2, d), "");
            EXPECT_FLOAT_EQ(static_cast<float>(row.read(d)), static_cast<float>(row.good));

            p.setValue(bad);
            // An attribute with hard limits holds a number to them as it is set.
            if (std::isfinite(p.asDouble()) && std::fabs(p.asDouble()) < 3.4e38)
                continue;
            // Sizes and offsets are read at the reset (frame 1), the rest at every evaluation.
            const std::string said = saidPulling(1, 3, d);
            EXPECT_EQ(occurrences(said, std::string("ZqRigidBody rb: ") + row.attribute + " "), 1u) << said;
            EXPECT_NE(said.find(" refused"), std::string::npos) << said;
            EXPECT_FLOAT_EQ(static_cast<float>(row.read(d)), static_cast<float>(row.good));
        }
    }
}

TEST_F(RigidBodyInputs, APivotOrATransformThatIsNotANumberLeavesTheLastGoodPose)
{
    ok("polyCube -ch 0 -n a");
    link("a", 0);
    ok("setAttr a.translate 1 2 3");
    ok("setAttr rb.GeometryShapeRotPivot 0.5 0 0");
    ZqRigidBodyData d;
    EXPECT_EQ(saidPulling(1, 2, d), "");
    const MMatrix geometry = d.geometryMatrix;
    const MMatrix pivot = d.pivotMatrix;
    EXPECT_EQ(geometry(3, 1), 2.0);
    EXPECT_EQ(pivot(3, 0), 1.5);

    plug("rb.GeometryShapeRotPivot").child(1).setValue(std::numeric_limits<double>::quiet_NaN());
    plug("a.translateX").setValue(std::numeric_limits<double>::infinity());
    const std::string said = saidPulling(3, 5, d);
    EXPECT_EQ(occurrences(said, "ZqRigidBody rb: GeometryMatrix refused"), 1u) << said;
    EXPECT_EQ(occurrences(said, "ZqRigidBody rb: GeometryShapeRotPivot"), 1u) << said;
    EXPECT_TRUE(d.geometryMatrix == geometry);
    EXPECT_TRUE(d.pivotMatrix == pivot);

    // A usable transform again is taken at once.
    ok("setAttr a.translateX 4");
    EXPECT_EQ(saidPulling(6, 6, d), "");
    EXPECT_EQ(d.geometryMatrix(3, 0), 4.0);
}

} // namespace
