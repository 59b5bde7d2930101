#include "foundation/BestFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kTol = 1e-5f;

Vec3f row(const Matrix4f& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

void expectVec(const Vec3f& actual, const Vec3f& expected, float tol = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

void expectRigid(const Matrix4f& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            ASSERT_TRUE(std::isfinite(m.m[i][j]));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(dot3(row(m, i), row(m, j)), i == j ? 1.0f : 0.0f, 1e-5f);
    // Right-handed: x cross y is z.
    expectVec(cross3(row(m, 0), row(m, 1)), row(m, 2));
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[1][3], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

// Every point lies inside the box of the given size centred on the frame.
void expectEnclosed(const std::vector<Vec3f>& points, const Vec4f& size, const Matrix4f& frame)
{
    for (const Vec3f& p : points) {
        const Vec3f l = inverseTransformPoint(frame, p);
        EXPECT_LE(std::fabs(l.x), size.x * 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(l.y), size.y * 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(l.z), size.z * 0.5f + 1e-4f);
    }
}

// The corners of a 2 x 0.5 x 1 block turned about the world y axis.
std::vector<Vec3f> turnedBlock(float degrees)
{
    Matrix4f turn;
    quatToMatrix(quatFromEuler(0.0f, degrees * 0.0174532924f, 0.0f), turn);
    std::vector<Vec3f> corners;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-0.25f, 0.25f})
            for (float z : {-0.5f, 0.5f})
                corners.push_back(rotateVector(&turn, {x, y, z}));
    return corners;
}

const float* firstX(const std::vector<Vec3f>& points)
{
    return &points.front().x;
}

} // namespace

TEST(RigidMath, EulerTurnAboutY)
{
    for (float theta : {0.3f, 1.0f, 2.5f}) {
        const Vec4f q = quatFromEuler(0.0f, theta, 0.0f);
        EXPECT_NEAR(q.x, 0.0f, kTol);
        EXPECT_NEAR(q.y, std::sin(theta / 2), kTol);
        EXPECT_NEAR(q.z, 0.0f, kTol);
        EXPECT_NEAR(q.w, std::cos(theta / 2), kTol);
        Matrix4f m;
        quatToMatrix(q, m);
        expectVec(row(m, 0), {std::cos(theta), 0, -std::sin(theta)});
        expectVec(row(m, 1), {0, 1, 0});
        expectVec(row(m, 2), {std::sin(theta), 0, std::cos(theta)});
    }
}

TEST(RigidMath, FramesMapPointsBothWays)
{
    Matrix4f turn;
    quatToMatrix(quatFromEuler(0.4f, -1.1f, 2.0f), turn);
    Matrix4f move;
    setTranslation(move, {1, 2, 3});
    Matrix4f frame;
    multiplyMatrix(turn, move, frame); // turn first, then move
    const Vec3f p{0.5f, -2.0f, 4.0f};
    const Vec3f world = transformPoint(&frame, p);
    const Vec3f turned = rotateVector(&turn, p);
    expectVec(world, {turned.x + 1, turned.y + 2, turned.z + 3});
    expectVec(inverseTransformPoint(frame, world), p);
    expectVec(transformPoint(nullptr, p), p);
    expectVec(rotateVector(nullptr, p), p);
}

TEST(RigidMath, ShortestArc)
{
    Vec4f q;
    const Vec3f u{1, 0, 0}, v{0, 0, 1};
    EXPECT_NEAR(quatFromTo(u, v, q), std::sqrt(0.5f), kTol);
    Matrix4f m;
    quatToMatrix(q, m);
    expectVec(rotateVector(&m, u), v);
}

TEST(RigidMath, PlaneFrameStandsOnTheNormal)
{
    struct Case {
        Vec4f plane;
    };
    const float e = 1e-4f;
    const float len = std::sqrt(e * e + 1.0f);
    const Case cases[] = {
        {{0, 1, 0, -0.5f}},
        {{0, 0, 1, 3.0f}},
        {{0.6f, 0.8f, 0, 1.0f}},
        {{0, -1, 0, 2.0f}},        // opposite to +y: the shortest arc is undefined
        {{e / len, -1 / len, 0, 1.0f}}, // nearly opposite
        {{0, -0.8f, 0.6f, -1.0f}},
    };
    for (const Case& c : cases) {
        Matrix4f frame;
        planeFrame(c.plane, frame);
        expectRigid(frame);
        const Vec3f n{c.plane.x, c.plane.y, c.plane.z};
        expectVec(row(frame, 1), n);
        expectVec(row(frame, 3), {-c.plane.w * n.x, -c.plane.w * n.y, -c.plane.w * n.z});
    }
}

TEST(SymmetricEigen, TridiagonalEigenpairs)
{
    // The tridiagonal matrix with 2 on the diagonal and 1 beside it.
    SymmetricEigen3 eigen;
    eigen.d[0] = eigen.d[1] = eigen.d[2] = 2.0f;
    eigen.e[0] = eigen.e[1] = 1.0f;
    ASSERT_TRUE(solveSymmetric3(eigen));
    sortEigenDecreasing(eigen);
    const float root2 = std::sqrt(2.0f);
    EXPECT_NEAR(eigen.d[0], 2 + root2, kTol);
    EXPECT_NEAR(eigen.d[1], 2, kTol);
    EXPECT_NEAR(eigen.d[2], 2 - root2, kTol);
    const float a[3][3] = {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const float av = a[r][0] * eigen.v[0][c] + a[r][1] * eigen.v[1][c] +
                             a[r][2] * eigen.v[2][c];
            EXPECT_NEAR(av, eigen.d[c] * eigen.v[r][c], 1e-5f);
        }
}

TEST(BestFitPlane, WeightsLeaveOutAPoint)
{
    // Points on z = 0.5 x + 1, and one far outlier of weight 0.
    std::vector<Vec3f> points;
    for (float x : {-2.0f, 0.0f, 1.0f, 3.0f})
        for (float y : {-1.0f, 2.0f})
            points.push_back({x, y, 0.5f * x + 1.0f});
    points.push_back({0, 0, 50});
    std::vector<float> weights(points.size(), 1.0f);
    weights.back() = 0.0f;

    Vec4f plane;
    ASSERT_TRUE(bestFitPlane(points.size(), firstX(points), sizeof(Vec3f), weights.data(),
                             sizeof(float), plane));
    const float s = plane.z < 0 ? -1.0f : 1.0f; // either side of the plane
    const float len = std::sqrt(1.25f);
    EXPECT_NEAR(s * plane.x, -0.5f / len, kTol);
    EXPECT_NEAR(s * plane.y, 0.0f, kTol);
    EXPECT_NEAR(s * plane.z, 1.0f / len, kTol);
    EXPECT_NEAR(s * plane.w, -1.0f / len, kTol);

    const std::vector<float> none(points.size(), 0.0f);
    EXPECT_FALSE(bestFitPlane(points.size(), firstX(points), sizeof(Vec3f), none.data(),
                              sizeof(float), plane));
    EXPECT_FALSE(bestFitPlane(0, nullptr, sizeof(Vec3f), nullptr, 0, plane));
    EXPECT_TRUE(std::isfinite(plane.x) && std::isfinite(plane.w));
}

TEST(BestFitBox, FourPointsOnAHorizontalPlane)
{
    const std::vector<Vec3f> points{{1, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, {1, 0.5f, -0.5f},
                                    {-1, 0.5f, -0.5f}};
    Vec4f plane;
    bestFitPlane(points.size(), firstX(points), sizeof(Vec3f), nullptr, 0, plane);
    EXPECT_FLOAT_EQ(plane.x, 0.0f);
    EXPECT_FLOAT_EQ(plane.y, 1.0f);
    EXPECT_FLOAT_EQ(plane.z, 0.0f);
    EXPECT_FLOAT_EQ(plane.w, -0.5f);

    for (bool refine : {false, true}) {
        Vec4f size;
        Matrix4f frame;
        bestFitBox(points.size(), firstX(points), sizeof(Vec3f), size, frame, refine);
        expectVec({size.x, size.y, size.z}, {2, 0, 1});
        expectVec(row(frame, 0), {1, 0, 0});
        expectVec(row(frame, 1), {0, 1, 0});
        expectVec(row(frame, 3), {0, 0.5f, 0});
    }
}

TEST(BestFitBox, TurnedBlockIsFoundByTheRefinement)
{
    const std::vector<Vec3f> block = turnedBlock(-30.0f);
    Vec4f size;
    Matrix4f frame;
    bestFitBox(block.size(), firstX(block), sizeof(Vec3f), size, frame, false);
    expectVec(row(frame, 1), {0, 1, 0});
    expectVec({size.x, size.y, size.z}, {2.2320508f, 0.5f, 1.8660254f});
    expectEnclosed(block, size, frame);

    bestFitBox(block.size(), firstX(block), sizeof(Vec3f), size, frame, true);
    expectRigid(frame);
    EXPECT_NEAR(size.x * size.y * size.z, 1.0f, 1e-4f);
    EXPECT_NEAR(size.y, 0.5f, 1e-5f);
    // The 60-degree turn comes first (1 x 0.5 x 2); the 150-degree one (2 x 0.5 x 1)
    // replaces it only when it comes out strictly smaller.
    EXPECT_TRUE(std::fabs(size.x - 1) < 1e-4f || std::fabs(size.x - 2) < 1e-4f) << size.x;
    expectEnclosed(block, size, frame);
    expectVec(row(frame, 3), {0, 0, 0});
}

// Turned the other way, the x and z offsets are anti-correlated and the fitted
// normal comes out as (0, -1, 0): the box must still have a finite frame.
TEST(BestFitBox, UpsideDownNormalGivesAFiniteFrame)
{
    const std::vector<Vec3f> block = turnedBlock(30.0f);
    Vec4f plane;
    bestFitPlane(block.size(), firstX(block), sizeof(Vec3f), nullptr, 0, plane);
    EXPECT_FLOAT_EQ(plane.y, -1.0f);

    for (bool refine : {false, true}) {
        Vec4f size;
        Matrix4f frame;
        bestFitBox(block.size(), firstX(block), sizeof(Vec3f), size, frame, refine);
        expectRigid(frame);
        expectVec(row(frame, 1), {0, -1, 0});
        EXPECT_NEAR(size.y, 0.5f, 1e-5f);
        expectEnclosed(block, size, frame);
        if (refine) {
            EXPECT_NEAR(size.x * size.y * size.z, 1.0f, 1e-4f);
        }
    }
}

TEST(BestFitBox, SinglePointAndEmptySet)
{
    const std::vector<Vec3f> one{{3, -2, 7}};
    Vec4f size;
    Matrix4f frame;
    bestFitBox(1, firstX(one), sizeof(Vec3f), size, frame, true);
    expectVec(row(frame, 1), {0, 0, 1});
    expectVec(row(frame, 3), {3, -2, 7});
    expectVec({size.x, size.y, size.z}, {0, 0, 0});

    Matrix4f moved;
    setTranslation(moved, {1, 2, 3});
    fitExtents(0, nullptr, sizeof(Vec3f), size, moved);
    expectVec({size.x, size.y, size.z}, {-2e9f, -2e9f, -2e9f});
    expectVec(row(moved, 3), {1, 2, 3});

    bestFitBox(0, nullptr, sizeof(Vec3f), size, frame, true);
    expectRigid(frame);
}

TEST(BestFitBox, StridedPoints)
{
    // Points interleaved with other data, as in a vertex record.
    struct Vertex {
        float position[3];
        float extra[2];
    };
    std::vector<Vertex> vertices;
    for (const Vec3f& p : turnedBlock(-30.0f))
        vertices.push_back({{p.x, p.y + 5.0f, p.z}, {99.0f, -99.0f}});
    Vec4f size;
    Matrix4f frame;
    bestFitBox(vertices.size(), vertices.front().position, sizeof(Vertex), size, frame, true);
    EXPECT_NEAR(size.x * size.y * size.z, 1.0f, 1e-4f);
    expectVec(row(frame, 3), {0, 5, 0});
}
