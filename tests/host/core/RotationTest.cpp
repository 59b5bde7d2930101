#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kPi = M_PI;
constexpr double kDeg = M_PI / 180.0;

const MEulerRotation::RotationOrder kOrders[] = {MEulerRotation::kXYZ, MEulerRotation::kYZX, MEulerRotation::kZXY,
                                                 MEulerRotation::kXZY, MEulerRotation::kYXZ, MEulerRotation::kZYX};

// The matrix of one turn about a coordinate axis, written out independently of the code under test.
MMatrix about(int axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    MMatrix m;
    m[a][a] = c; m[a][b] = s;
    m[b][a] = -s; m[b][b] = c;
    return m;
}
} // namespace

TEST(MQuaternion, FromTwoVectors)
{
    struct Case {
        const char* name;
        MVector a, b;
        double factor;
        MVector expectedImageOfA;  // a turned by the result, normalised
        double expectedAngle;
    };
    const MVector diag = MVector(1, 1, 0).normal();
    const Case cases[] = {
        {"quarter turn", MVector(1, 0, 0), MVector(0, 2, 0), 1.0, MVector(0, 1, 0), kPi / 2},
        {"general", MVector(1, 2, 3), MVector(-2, 0.5, 1), 1.0, MVector(-2, 0.5, 1).normal(),
         MVector(1, 2, 3).angle(MVector(-2, 0.5, 1))},
        {"half the angle", MVector(1, 0, 0), MVector(0, 1, 0), 0.5, diag, kPi / 4},
        {"negative factor", MVector(1, 0, 0), MVector(0, 1, 0), -1.0, MVector(0, -1, 0), kPi / 2},
        {"factor above one", MVector(0, 0, 3), MVector(1, 0, 0), 2.0, MVector(0, 0, -1), kPi},
        {"parallel", MVector(0, 3, 0), MVector(0, 1, 0), 1.0, MVector(0, 1, 0), 0.0},
        {"opposite", MVector(0, -1, 0), MVector(0, 1, 0), 1.0, MVector(0, 1, 0), kPi},
        {"opposite, general", MVector(1, 2, 3), MVector(-2, -4, -6), 1.0, MVector(-1, -2, -3).normal(), kPi},
        {"zero from", MVector(0, 0, 0), MVector(0, 1, 0), 1.0, MVector(0, 0, 0), 0.0},
        {"zero to", MVector(1, 0, 0), MVector(0, 0, 0), 1.0, MVector(1, 0, 0), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MQuaternion q(c.a, c.b, c.factor);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-12);
        const MVector image = (c.a * q.asMatrix()).normal();
        EXPECT_TRUE(image.isEquivalent(c.expectedImageOfA, 1e-12)) << image;
        MVector axis;
        double angle = 0.0;
        q.getAxisAngle(axis, angle);
        EXPECT_NEAR(std::fabs(angle), c.expectedAngle, 1e-12);
        if (c.expectedAngle > 0.0 && c.a.length() > 0.0) {
            EXPECT_NEAR(axis * c.a, 0.0, 1e-12);  // turns about a perpendicular
        }
    }
}

TEST(MQuaternion, ProductsFollowTheMatrices)
{
    const MQuaternion a(0.7, MVector(1, 2, 0.5)), b(-1.2, MVector(0, 1, -1));
    EXPECT_TRUE((a * b).asMatrix().isEquivalent(a.asMatrix() * b.asMatrix(), 1e-12));
    MQuaternion fromMatrix;
    fromMatrix = (a * b).asMatrix();
    EXPECT_TRUE(fromMatrix.isEquivalent(a * b, 1e-12));
    EXPECT_TRUE((a * a.inverse()).isEquivalent(MQuaternion::identity, 1e-12));
    EXPECT_TRUE((a * a.conjugate()).isEquivalent(MQuaternion::identity, 1e-12));
    // A positive turn about z takes x towards y.
    EXPECT_TRUE((MVector::xAxis * MQuaternion(kPi / 2, MVector::zAxis).asMatrix()).isEquivalent(MVector::yAxis, 1e-15));
    EXPECT_EQ(MQuaternion(1.0, MVector::zero), MQuaternion::identity);
    // asEulerRotation gives XYZ angles.
    const MEulerRotation e = MQuaternion(0.4, MVector::yAxis).asEulerRotation();
    EXPECT_TRUE(e.isEquivalent(MEulerRotation(0, 0.4, 0), 1e-12)) << e;
}

TEST(MEulerRotation, OrderMeansFirstAxisFirst)
{
    const double ax = 0.3, ay = -0.8, az = 1.7;
    const MMatrix rx = about(0, ax), ry = about(1, ay), rz = about(2, az);
    struct Case {
        MEulerRotation::RotationOrder order;
        MMatrix expected;
    };
    const Case cases[] = {
        {MEulerRotation::kXYZ, rx * ry * rz}, {MEulerRotation::kYZX, ry * rz * rx}, {MEulerRotation::kZXY, rz * rx * ry},
        {MEulerRotation::kXZY, rx * rz * ry}, {MEulerRotation::kYXZ, ry * rx * rz}, {MEulerRotation::kZYX, rz * ry * rx},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(MEulerRotation(ax, ay, az, c.order).asMatrix().isEquivalent(c.expected, 1e-14)) << c.order;
}

TEST(MEulerRotation, DecompositionRoundTripsInEveryOrder)
{
    // The middle angle of the order stays inside (-pi/2, pi/2) and the others inside (-pi, pi), where
    // the decomposition is unique; at the gimbal-locked middle angles only the matrix must come back.
    const double angles[][3] = {
        {0, 0, 0}, {0.1, 0.2, 0.3}, {-1.0, 0.5, 2.5}, {3.0, -1.4, -3.0}, {-2.9, 1.2, 0.01},
        {1e-9, -1e-9, 1e-9}, {0.5, 0.5, -0.5},
    };
    for (auto order : kOrders) {
        for (const auto& a : angles) {
            static const int kAxes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
            const int* perm = kAxes[order];
            // a[0] goes to the first axis of the order, a[1] (the bounded one) to the middle axis.
            MEulerRotation e(0, 0, 0, order);
            e[perm[0]] = a[0];
            e[perm[1]] = a[1];
            e[perm[2]] = a[2];
            const MEulerRotation back = MEulerRotation::decompose(e.asMatrix(), order);
            EXPECT_TRUE(back.isEquivalent(e, 1e-9)) << "order " << order << ": " << e << " came back as " << back;
        }
        for (double middle : {kPi / 2, -kPi / 2}) {
            MEulerRotation e(0.4, 0.4, 0.4, order);
            MEulerRotation probe(0, 0, 0, order);
            probe.setToAlternateSolution();  // any order: the middle axis is the one set to pi - 0
            for (int axis = 0; axis < 3; ++axis)
                if (probe[axis] == kPi) e[axis] = middle;
            const MEulerRotation back = MEulerRotation::decompose(e.asMatrix(), order);
            EXPECT_TRUE(back.asMatrix().isEquivalent(e.asMatrix(), 1e-9)) << "gimbal, order " << order;
        }
    }
    // Scale and shear in the matrix do not leak into the angles.
    MMatrix scaled = MEulerRotation(0.2, -0.3, 0.4).asMatrix();
    for (int j = 0; j < 3; ++j) { scaled[0][j] *= 2.0; scaled[2][j] *= 0.25; }
    EXPECT_TRUE(MEulerRotation::decompose(scaled, MEulerRotation::kXYZ).isEquivalent(MEulerRotation(0.2, -0.3, 0.4), 1e-12));
}

TEST(MEulerRotation, ClosestSolutionAcrossPi)
{
    struct Case {
        const char* name;
        MEulerRotation value, target, expected;
    };
    const Case cases[] = {
        {"179 degrees towards -179", MEulerRotation(179 * kDeg, 0, 0), MEulerRotation(-179 * kDeg, 0, 0),
         MEulerRotation(-181 * kDeg, 0, 0)},
        {"-179 degrees towards 179", MEulerRotation(0, 0, -179 * kDeg), MEulerRotation(0, 0, 179 * kDeg),
         MEulerRotation(0, 0, 181 * kDeg)},
        {"-3.1 rad towards 3.1", MEulerRotation(0, -3.1, 0), MEulerRotation(0, 3.1, 0), MEulerRotation(0, 2 * kPi - 3.1, 0)},
        {"several turns away", MEulerRotation(0.1, 0.2, 0.3), MEulerRotation(6 * kPi, -4 * kPi, 2 * kPi),
         MEulerRotation(0.1 + 6 * kPi, 0.2 - 4 * kPi, 0.3 + 2 * kPi)},
        {"alternate triple is nearer", MEulerRotation(kPi - 0.1, kPi - 0.2, kPi - 0.3), MEulerRotation(0, 0, 0),
         MEulerRotation(-0.1, 0.2, -0.3)},
        {"already closest", MEulerRotation(0.5, -0.5, 1.0), MEulerRotation(0.4, -0.4, 1.1), MEulerRotation(0.5, -0.5, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MEulerRotation r = c.value.closestSolution(c.target);
        EXPECT_TRUE(r.isEquivalent(c.expected, 1e-12)) << r;
        EXPECT_TRUE(r.asMatrix().isEquivalent(c.value.asMatrix(), 1e-12));  // still the same rotation
    }
    // The difference between successive frames stays small through the wrap.
    const MEulerRotation prev(179 * kDeg, 0, 0), next(-179 * kDeg, 0, 0);
    EXPECT_NEAR((next - prev.closestSolution(next)).x, 2 * kDeg, 1e-12);

    // The alternate solution is the same rotation in every order.
    for (auto order : kOrders) {
        const MEulerRotation e(0.3, -0.6, 1.2, order);
        EXPECT_TRUE(e.alternateSolution().asMatrix().isEquivalent(e.asMatrix(), 1e-12)) << order;
    }
}

TEST(MEulerRotation, QuaternionProductInverseAndReorder)
{
    const MEulerRotation e(0.3, 0.2, -0.4, MEulerRotation::kZXY);
    const MQuaternion q(0.5, MVector(1, 1, 0));
    const MEulerRotation turned = e * q;
    EXPECT_EQ(turned.order, MEulerRotation::kZXY);
    EXPECT_TRUE(turned.asMatrix().isEquivalent(e.asMatrix() * q.asMatrix(), 1e-12));
    EXPECT_TRUE((e.asMatrix() * e.inverse().asMatrix()).isEquivalent(MMatrix::identity, 1e-12));
    const MEulerRotation re = e.reorder(MEulerRotation::kYXZ);
    EXPECT_EQ(re.order, MEulerRotation::kYXZ);
    EXPECT_TRUE(re.asMatrix().isEquivalent(e.asMatrix(), 1e-12));
    EXPECT_EQ(e.asVector(), MVector(0.3, 0.2, -0.4));
    EXPECT_TRUE(MEulerRotation(7.0, -7.0, kPi).bound().isEquivalent(MEulerRotation(7.0 - 2 * kPi, 2 * kPi - 7.0, kPi), 1e-12));
}

TEST(MVector, RotateBy)
{
    const double r[3] = {0, 0, kPi / 2};
    EXPECT_TRUE(MVector::xAxis.rotateBy(r, MTransformationMatrix::kXYZ).isEquivalent(MVector::yAxis, 1e-15));
    // X then Z differs from Z then X.
    const double xz[3] = {kPi / 2, 0, kPi / 2};
    EXPECT_TRUE(MVector::yAxis.rotateBy(xz, MTransformationMatrix::kXYZ).isEquivalent(MVector::zAxis, 1e-15));
    EXPECT_TRUE(MVector::yAxis.rotateBy(xz, MTransformationMatrix::kZYX).isEquivalent(MVector::xNegAxis, 1e-15));
    EXPECT_TRUE(MVector::zAxis.rotateBy(MVector::kXaxis, kPi / 2).isEquivalent(MVector::yNegAxis, 1e-15));
    EXPECT_TRUE(MVector(1, 2, 3).rotateTo(MVector(3, 2, 1)).asMatrix().isEquivalent(
        MQuaternion(MVector(1, 2, 3), MVector(3, 2, 1)).asMatrix()));
}
