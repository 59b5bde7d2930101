/*
 * Checks the arithmetic of the plain vector, point and matrix types. Vectors are row vectors:
 * translation sits in row 3, and the left factor of a product acts first. The cases concentrate on
 * w, which the operations treat differently, and on matrices whose elements differ enough to
 * expose a transposed or misplaced one. Exact comparison is used where float arithmetic gives
 * exact results, and a tolerance where it rounds.
 */
#include "foundation/zq/ZqMatrix.h"
#include "foundation/zq/ZqVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Vec = Zq::ZqVector<float>;
using Pt = Zq::ZqPoint<float>;
using Mat = Zq::ZqMatrix<float>;

void expectVector(const Zq::ZqBaseVector<float>& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x(), x);
    EXPECT_FLOAT_EQ(v.y(), y);
    EXPECT_FLOAT_EQ(v.z(), z);
    EXPECT_FLOAT_EQ(v.w(), w);
}

// Counts 1 to 16 along the rows and multiplies odd columns by -0.5, so row 0 is 1, -1, 3, -2.
// These values are exact in float, which lets the identity test compare with EXPECT_EQ.
Mat sample()
{
    Mat m;
    float v = 1.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = v++ * (c % 2 ? -0.5f : 1.0f);
    return m;
}

// A rotation of 30° about z followed by a translation, in the row-vector convention.
Mat rigid()
{
    Mat m;
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    m.at(0, 0) = c;
    m.at(0, 1) = s;
    m.at(1, 0) = -s;
    m.at(1, 1) = c;
    m.at(3, 0) = 1;
    m.at(3, 1) = -2;
    m.at(3, 2) = 3;
    return m;
}

TEST(ZqVector, NewValuesAreZeroVectorOriginPointAndIdentity)
{
    expectVector(Vec(), 0, 0, 0, 0);
    const Pt p;
    EXPECT_EQ(p.x(), 0.0f);
    EXPECT_EQ(p.y(), 0.0f);
    EXPECT_EQ(p.z(), 0.0f);
    EXPECT_EQ(p.w(), 1.0f);
    const Mat m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.at(r, c), r == c ? 1.0f : 0.0f);
}

TEST(ZqVector, ToVectorDividesOnlyTrueHomogeneousPoints)
{
    struct Case
    {
        Pt p;
        float x, y, z;
    };
    // A w of 0 or 1 leaves x, y, z as they are; other values divide, negative ones included: (2,
    // 4, 6, -2) gives (-1, -2, -3).
    const Case cases[] = {
        {Pt(2, 4, 6, 2), 1, 2, 3},
        {Pt(2, 4, 6, 1), 2, 4, 6},
        {Pt(2, 4, 6, 0), 2, 4, 6},
        {Pt(2, 4, 6, -2), -1, -2, -3},
    };
    for (const Case& c : cases)
        expectVector(Zq::toVector(c.p), c.x, c.y, c.z, 0);

    // NaN equals neither 0 nor 1, so it divides too and spreads to x, while the resulting w is
    // still 0.
    const Vec nan = Zq::toVector(Pt(2, 4, 6, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(nan.x()));
    EXPECT_EQ(nan.w(), 0.0f);
}

TEST(ZqVector, ArithmeticKeepsTheLeftW)
{
    expectVector(Vec(1, 2, 3, 1).scaled(2), 2, 4, 6, 1);
    expectVector(Vec(2, 4, 6, 4).divided(2), 1, 2, 3, 4);
    expectVector(Vec(1, 2, 3, 7).plus(Vec(1, 1, 1, 9)), 2, 3, 4, 7);
    expectVector(Vec(1, 2, 3, 7).minus(Vec(1, 1, 1, 9)), 0, 1, 2, 7);
    // The exception to the left w: a cross product has w = 0 although both operands carry 5.
    expectVector(Vec(1, 0, 0, 5).cross(Vec(0, 1, 0, 5)), 0, 0, 1, 0);
    // The length leaves w out: sqrt(9 + 16 + 144) = 13, despite the 100.
    EXPECT_FLOAT_EQ(Vec(3, 4, 12, 100).length(), 13.0f);
}

TEST(ZqVector, ComponentByIndex)
{
    Vec v(1, 2, 3, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v.at(i), float(i + 1));
    v.at(2) = 9;
    EXPECT_EQ(v.z(), 9.0f);
}

TEST(ZqMatrix, MultiplyByIdentityOnEitherSideGivesTheMatrix)
{
    const Mat m = sample();
    const Mat id;
    const Mat left = Zq::multiply(id, m);
    const Mat right = Zq::multiply(m, id);
    // Through the abstract interface too.
    const Zq::ZqBaseMatrix<float>& base = m;
    const Mat viaBase = Zq::multiply(base, static_cast<const Zq::ZqBaseMatrix<float>&>(id));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(left.at(r, c), m.at(r, c));
            EXPECT_EQ(right.at(r, c), m.at(r, c));
            EXPECT_EQ(viaBase.at(r, c), m.at(r, c));
        }
}

TEST(ZqMatrix, MultiplyAppliesTheLeftMatrixFirst)
{
    Mat translate;
    translate.at(3, 0) = 5;
    Mat scale;
    scale.at(0, 0) = 2;
    // Row-vector convention: translate, then scale, doubles the translation.
    EXPECT_EQ(Zq::multiply(translate, scale).at(3, 0), 10.0f);
    // Scaling first does not touch the translation that follows, so it stays 5.
    EXPECT_EQ(Zq::multiply(scale, translate).at(3, 0), 5.0f);
}

TEST(ZqMatrix, TranslationIsRowThreeWithWZero)
{
    Mat m;
    m.at(3, 0) = 5;
    m.at(3, 1) = 6;
    m.at(3, 2) = 7;
    expectVector(m.translation(), 5, 6, 7, 0);
}

TEST(ZqMatrix, AssignCopiesEveryElement)
{
    Mat m;
    m.assign(sample());
    const Mat s = sample();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.at(r, c), s.at(r, c));
}

TEST(ZqMatrix, InvertUndoesARigidMotion)
{
    const Mat m = rigid();
    // invert() works in place, so m is kept for the product.
    Mat inverse = m;
    inverse.invert();
    const Mat product = Zq::multiply(m, inverse);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.at(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
}

TEST(ZqMatrix, InvertLeavesASingularMatrixAsItIs)
{
    Mat flat = rigid();
    // Row 2 becomes all zeros, so no inverse exists. invert() must find this out before it
    // overwrites an element, since the comparison below is exact.
    flat.at(2, 2) = 0;  // collapses z
    Mat copy = flat;
    copy.invert();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(copy.at(r, c), flat.at(r, c));
}

}  // namespace
