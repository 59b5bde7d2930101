#include <maya/MEulerRotation.h>
#include <maya/MTransformationMatrix.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct Parts {
    const char* name;
    double scale[3];
    double shear[3];
    double rotate[3];  // XYZ
    MVector translate;
};

MTransformationMatrix build(const Parts& p)
{
    MTransformationMatrix t;
    t.setScale(p.scale, MSpace::kTransform);
    t.setShear(p.shear, MSpace::kTransform);
    t.setRotation(p.rotate, MTransformationMatrix::kXYZ);
    t.setTranslation(p.translate, MSpace::kTransform);
    return t;
}
} // namespace

TEST(MTransformationMatrix, DecomposesNonUniformScale)
{
    const Parts cases[] = {
        {"identity", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, MVector(0, 0, 0)},
        {"uniform", {2, 2, 2}, {0, 0, 0}, {0.3, -0.2, 0.1}, MVector(1, 2, 3)},
        {"non-uniform", {2, 0.5, 3}, {0, 0, 0}, {0.4, 1.1, -2.0}, MVector(-5, 0, 7)},
        {"tiny and huge", {1e-4, 1, 1e4}, {0, 0, 0}, {-3.0, 0.2, 2.9}, MVector(0, 1e5, 0)},
        {"sheared", {1.5, 2.5, 0.75}, {0.2, -0.4, 0.3}, {0.7, -0.3, 0.5}, MVector(3, -2, 1)},
        {"negative z scale", {2, 3, -0.5}, {0, 0, 0}, {0.1, 0.2, 0.3}, MVector(1, 1, 1)},
    };
    for (const Parts& p : cases) {
        SCOPED_TRACE(p.name);
        const MMatrix m = build(p).asMatrix();
        const MTransformationMatrix back(m);
        EXPECT_TRUE(back.asMatrix().isEquivalent(m, 1e-9));

        double scale[3], shear[3], rotate[3];
        MTransformationMatrix::RotationOrder order;
        back.getScale(scale, MSpace::kTransform);
        back.getShear(shear, MSpace::kTransform);
        back.getRotation(rotate, order);
        EXPECT_EQ(order, MTransformationMatrix::kXYZ);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(scale[i], p.scale[i], 1e-9 * std::fabs(p.scale[i]));
            EXPECT_NEAR(shear[i], p.shear[i], 1e-9);
            EXPECT_NEAR(rotate[i], p.rotate[i], 1e-9);
        }
        EXPECT_TRUE(back.getTranslation(MSpace::kTransform).isEquivalent(p.translate, 1e-9));
        EXPECT_TRUE(back.getTranslation(MSpace::kWorld).isEquivalent(p.translate, 1e-9));
        EXPECT_TRUE(back.eulerRotation().isEquivalent(MEulerRotation(p.rotate[0], p.rotate[1], p.rotate[2]), 1e-9));
    }

    // A mirror on x comes back as the same matrix, with the mirror carried by a negative z scale.
    MMatrix mirror;
    mirror[0][0] = -2.0;
    mirror[3][1] = 4.0;
    const MTransformationMatrix t(mirror);
    EXPECT_TRUE(t.asMatrix().isEquivalent(mirror, 1e-12));
    double scale[3];
    t.getScale(scale, MSpace::kTransform);
    EXPECT_DOUBLE_EQ(scale[0], 2.0);
    EXPECT_DOUBLE_EQ(scale[2], -1.0);

    // A matrix flattened to a plane still decomposes to finite parts that rebuild it.
    const Parts flatParts = {"flat", {2, 0, 1}, {0, 0, 0}, {0.3, 0.2, 0.1}, MVector(1, 0, 0)};
    const MMatrix flat = build(flatParts).asMatrix();
    const MTransformationMatrix f(flat);
    EXPECT_TRUE(f.asMatrix().isEquivalent(flat, 1e-12));
    double rotate[3];
    MTransformationMatrix::RotationOrder order;
    f.getRotation(rotate, order);
    EXPECT_TRUE(std::isfinite(rotate[0]) && std::isfinite(rotate[1]) && std::isfinite(rotate[2]));
}

TEST(MTransformationMatrix, ScaleAndRotateMatricesComposeTheWhole)
{
    const Parts p = {"parts", {2, 0.5, 3}, {0, 0, 0}, {0.4, 1.1, -2.0}, MVector(-5, 0, 7)};
    const MTransformationMatrix t = build(p);
    MMatrix translate;
    translate[3][0] = -5; translate[3][2] = 7;
    EXPECT_TRUE((t.asScaleMatrix() * t.asRotateMatrix() * translate).isEquivalent(t.asMatrix(), 1e-12));
    EXPECT_TRUE(t.asRotateMatrix().isEquivalent(MEulerRotation(0.4, 1.1, -2.0).asMatrix(), 1e-12));
    EXPECT_TRUE((MVector(1, 1, 1) * t.asScaleMatrix()).isEquivalent(MVector(2, 0.5, 3), 1e-12));
    EXPECT_TRUE(t.rotation().asMatrix().isEquivalent(t.asRotateMatrix(), 1e-12));
}

TEST(MTransformationMatrix, RotationOrdersAndAddedRotations)
{
    MTransformationMatrix t;
    const double angles[3] = {0.3, -0.6, 0.9};
    EXPECT_TRUE(t.setRotation(angles, MTransformationMatrix::kZYX));
    EXPECT_EQ(t.rotationOrder(), MTransformationMatrix::kZYX);
    EXPECT_TRUE(t.asMatrix().isEquivalent(MEulerRotation(0.3, -0.6, 0.9, MEulerRotation::kZYX).asMatrix(), 1e-15));
    EXPECT_FALSE(t.setRotation(angles, MTransformationMatrix::kInvalid));

    // Reordering keeps the rotation and changes the angles.
    const MMatrix before = t.asMatrix();
    EXPECT_TRUE(t.reorderRotation(MTransformationMatrix::kYXZ));
    EXPECT_TRUE(t.asMatrix().isEquivalent(before, 1e-12));

    // In object space an added turn comes first (about the object's axes); in transform space it comes after.
    const double start[3] = {0, 0, M_PI / 2}, turn[3] = {M_PI / 2, 0, 0};
    MTransformationMatrix local, parent;
    local.setRotation(start, MTransformationMatrix::kXYZ);
    parent.setRotation(start, MTransformationMatrix::kXYZ);
    EXPECT_TRUE(local.addRotation(turn, MTransformationMatrix::kXYZ, MSpace::kObject));
    EXPECT_TRUE(parent.addRotation(turn, MTransformationMatrix::kXYZ, MSpace::kTransform));
    const MMatrix rz = MEulerRotation(start).asMatrix(), rx = MEulerRotation(turn).asMatrix();
    EXPECT_TRUE(local.asMatrix().isEquivalent(rx * rz, 1e-12));
    EXPECT_TRUE(parent.asMatrix().isEquivalent(rz * rx, 1e-12));
    EXPECT_EQ(local.rotationOrder(), MTransformationMatrix::kXYZ);

    // Negated angles in the reverse order, added in object space, undo an XYZ rotation.
    MTransformationMatrix u(MEulerRotation(0.2, 0.4, -0.3).asMatrix());
    const double undo[3] = {-0.2, -0.4, 0.3};
    EXPECT_TRUE(u.addRotation(undo, MTransformationMatrix::kZYX, MSpace::kObject));
    EXPECT_TRUE(u.asMatrix().isEquivalent(MMatrix::identity, 1e-12));
}

TEST(MTransformationMatrix, TranslationSpacesAndPivots)
{
    MTransformationMatrix t;
    const double scale[3] = {2, 2, 2}, rotate[3] = {0, 0, M_PI / 2};
    t.setScale(scale, MSpace::kTransform);
    t.setRotation(rotate, MTransformationMatrix::kXYZ);
    t.setTranslation(MVector(1, 0, 0), MSpace::kTransform);
    // One unit along the object's x is two units along the parent's y.
    EXPECT_TRUE(t.addTranslation(MVector(1, 0, 0), MSpace::kObject));
    EXPECT_TRUE(t.getTranslation(MSpace::kTransform).isEquivalent(MVector(1, 2, 0), 1e-12));
    EXPECT_TRUE(t.getTranslation(MSpace::kObject).isEquivalent(MVector(1, -0.5, 0), 1e-12));
    EXPECT_TRUE((MPoint(1, 0, 0) * t.asMatrix()).isEquivalent(MPoint(1, 4, 0), 1e-12));
    MStatus status;
    t.getTranslation(MSpace::kInvalid, &status);
    EXPECT_FALSE(status);
    EXPECT_FALSE(t.setTranslation(MVector(), MSpace::kLast));

    // A rotate pivot turns about itself; moving it with balance keeps the matrix.
    MTransformationMatrix p;
    const double quarter[3] = {0, 0, M_PI / 2};
    p.setRotation(quarter, MTransformationMatrix::kXYZ);
    p.setRotatePivot(MPoint(1, 0, 0), MSpace::kTransform, false);
    EXPECT_TRUE((MPoint(1, 0, 0) * p.asMatrix()).isEquivalent(MPoint(1, 0, 0), 1e-12));
    EXPECT_TRUE((MPoint(2, 0, 0) * p.asMatrix()).isEquivalent(MPoint(1, 1, 0), 1e-12));
    const MMatrix before = p.asMatrix();
    p.setRotatePivot(MPoint(5, -3, 2), MSpace::kTransform, true);
    EXPECT_TRUE(p.asMatrix().isEquivalent(before, 1e-12));
    const double twice[3] = {2, 3, 4};
    p.setScale(twice, MSpace::kTransform);
    const MMatrix scaled = p.asMatrix();
    p.setScalePivot(MPoint(1, 1, 1), MSpace::kTransform, true);
    EXPECT_TRUE(p.asMatrix().isEquivalent(scaled, 1e-12));
}
