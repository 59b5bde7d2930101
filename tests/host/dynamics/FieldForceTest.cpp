// The force each kind of field exerts on a point.
#include "dynamics/FieldForce.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kx::dynamics::FieldKind;
using kx::dynamics::FieldSettings;
using kx::dynamics::fieldForce;

// Sets only the three common values and leaves the rest at the defaults of FieldSettings. Kinds
// that ignore the direction are simply given the downward default.
FieldSettings field(FieldKind kind, double magnitude, MVector direction = MVector(0, -1, 0))
{
    FieldSettings f;
    f.kind = kind;
    f.magnitude = magnitude;
    f.direction = direction;
    return f;
}

TEST(FieldForce, EachKindPushesAsDocumented)
{
    struct Case {
        const char* what;
        FieldSettings field;
        MVector position, velocity;
        double mass;
        MVector expected;
    };
    // The direction is normalised and scaled by the magnitude to a wind of (0, 4, 0). Less the
    // point's velocity (0, 1, 1) that is (0, 3, -1), and times the speed 5 it gives the expected
    // (0, 15, -5).
    FieldSettings air = field(FieldKind::Air, 4, MVector(0, 2, 0));
    air.speed = 5;
    FieldSettings along = field(FieldKind::Drag, 0.5, MVector(1, 0, 0));
    along.useDirection = true;
    FieldSettings faded = field(FieldKind::Uniform, 8, MVector(1, 0, 0));
    // The point is 1 away from the field, and the expected 2 equals 8 / (1 + 1)^2.
    faded.attenuation = 2;
    faded.position = MVector(0, 0, 1);
    FieldSettings limited = field(FieldKind::Uniform, 1, MVector(1, 0, 0));
    limited.useMaxDistance = true;
    limited.maxDistance = 2;
    // Directions count by orientation, not length: gravity along (0, -3, 0) gives 9.8 times mass
    // 2, or 19.6 downwards. Radial at (0, 3, 4) scales the unit vector (0, 0.6, 0.8) by 2. The
    // limit of 2 is inclusive, and a point at the radial centre, which has no direction, gets
    // zero.
    const Case cases[] = {
        {"gravity accelerates every mass alike", field(FieldKind::Gravity, 9.8, MVector(0, -3, 0)), MVector(5, 5, 5),
         MVector(1, 0, 0), 2.0, MVector(0, -19.6, 0)},
        {"uniform is a force", field(FieldKind::Uniform, 3, MVector(0, 0, 2)), MVector(), MVector(), 5.0, MVector(0, 0, 3)},
        {"radial pushes away", field(FieldKind::Radial, 2), MVector(0, 3, 4), MVector(), 1.0, MVector(0, 1.2, 1.6)},
        {"radial pulls in when negative", field(FieldKind::Radial, -1), MVector(2, 0, 0), MVector(), 1.0, MVector(-1, 0, 0)},
        {"drag resists motion", field(FieldKind::Drag, 0.5), MVector(), MVector(2, -4, 0), 1.0, MVector(-1, 2, 0)},
        {"drag along a direction only", along, MVector(), MVector(2, -4, 0), 1.0, MVector(-1, 0, 0)},
        {"air pulls towards its own velocity", air, MVector(), MVector(0, 1, 1), 1.0, MVector(0, 15, -5)},
        {"attenuation by distance", faded, MVector(0, 0, 2), MVector(), 1.0, MVector(2, 0, 0)},
        {"inside the max distance", limited, MVector(2, 0, 0), MVector(), 1.0, MVector(1, 0, 0)},
        {"beyond the max distance", limited, MVector(2.5, 0, 0), MVector(), 1.0, MVector()},
        {"radial at its centre", field(FieldKind::Radial, 1), MVector(), MVector(), 1.0, MVector()},
    };
    for (const Case& c : cases) {
        const MVector f = fieldForce(c.field, c.position, c.velocity, c.mass);
        EXPECT_NEAR((f - c.expected).length(), 0.0, 1e-12) << c.what << ": " << f.x << " " << f.y << " " << f.z;
    }
}

TEST(FieldForce, TurbulenceIsSmoothBoundedAndRepeatable)
{
    FieldSettings t = field(FieldKind::Turbulence, 2);
    t.frequency = 0.7;
    double largest = 0.0, largestJump = 0.0;
    MVector previous = fieldForce(t, MVector(-3, 0.2, 0.1), MVector(), 1.0);
    bool varies = false;
    for (int i = 1; i <= 3000; ++i) {
        // The 3000 points lie about 0.0022 apart on a line from x = -3 to 3, so a jump between
        // neighbours would show up as a large difference.
        const MVector p(-3 + i * 0.002, 0.2 + i * 0.001, 0.1);
        const MVector f = fieldForce(t, p, MVector(), 1.0);
        // Exact equality on a second call shows that the force depends on its arguments alone.
        EXPECT_EQ(f, fieldForce(t, p, MVector(), 1.0));
        for (int k = 0; k < 3; ++k)
            largest = std::max(largest, std::fabs(f[k]));
        largestJump = std::max(largestJump, (f - previous).length());
        varies = varies || !(f == previous);
        previous = f;
    }
    // A constant field would pass the bound and the jump checks, so some change is required too.
    EXPECT_TRUE(varies);
    EXPECT_LE(largest, 2.0);
    EXPECT_LT(largestJump, 0.05) << "no jumps between neighbouring points";
    // A coordinate that is not a number must give a zero vector rather than spread into the
    // forces.
    EXPECT_EQ(kx::dynamics::noiseVector(MVector(NAN, 0, 0)), MVector());
}

} // namespace
