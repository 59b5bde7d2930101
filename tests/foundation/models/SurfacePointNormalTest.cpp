// A surface's point and normal found together are the point (with no offset) and the normal
// found one after the other, to the bit, wherever they are asked for.
#include "foundation/Surface.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace {

MDoubleArray knots(std::initializer_list<double> values)
{
    MDoubleArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// Bicubic, bent in z, with its first row of CVs drawn into one point: a pole along u = 0, where
// the surface has no normal of its own.
MObject surfaceWithPole()
{
    MPointArray cvs;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            cvs.append(i == 0 ? MPoint(0.0, 2.0, 0.0) : MPoint(i, j, 0.2 * i * i - 0.1 * j * j + 0.05 * i * j));
    const MDoubleArray k = knots({0, 0, 0, 1, 2, 2, 2});
    MObject data = MFnNurbsSurfaceData().create();
    MStatus st;
    MFnNurbsSurface().create(cvs, k, k, 3, 3, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, false, data, &st);
    EXPECT_TRUE(st);
    return data;
}

std::unique_ptr<Surface> model(const MObject& data)
{
    std::unique_ptr<Surface> s(new Surface(MDataHandle(), 1));
    s->object = data;
    s->nurbsSurfaceFn.setObject(data);
    return s;
}

std::uint64_t bitsOf(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

} // namespace

TEST(SurfacePointNormal, PointAndNormalTogetherAreWhatEachGivesAlone)
{
    const MObject data = surfaceWithPole();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double params[][2] = {{0.7, 1.3}, {0.0, 0.5}, {2.0, 2.0}, {-0.0, 1.0}, {1.0, 0.0}, {3.5, -1.0},
                                {nan, 1.0}, {1.0, nan}};
    for (bool keep : {false, true})
        for (MSpace::Space space : {MSpace::kObject, MSpace::kWorld})
            for (const auto& uv : params) {
                SCOPED_TRACE(testing::Message() << (keep ? "kept" : "fresh") << " evaluations, space " << space
                                                << ", (" << uv[0] << ", " << uv[1] << ")");
                std::unique_ptr<Surface> together = model(data), alone = model(data);
                together->keepEvaluations(keep);
                alone->keepEvaluations(keep);
                // Twice: with kept evaluations the second answer comes from the store.
                for (int pass = 0; pass < 2; ++pass) {
                    MPoint p;
                    MVector n;
                    together->pointAndNormalAt(uv[0], uv[1], space, p, n);
                    const MPoint q = alone->pointAtParam(uv[0], uv[1], 0.0, space);
                    const MVector m = alone->normalAt(uv[0], uv[1], space);
                    EXPECT_EQ(bitsOf(p.x), bitsOf(q.x));
                    EXPECT_EQ(bitsOf(p.y), bitsOf(q.y));
                    EXPECT_EQ(bitsOf(p.z), bitsOf(q.z));
                    EXPECT_EQ(bitsOf(p.w), bitsOf(q.w));
                    EXPECT_EQ(bitsOf(n.x), bitsOf(m.x));
                    EXPECT_EQ(bitsOf(n.y), bitsOf(m.y));
                    EXPECT_EQ(bitsOf(n.z), bitsOf(m.z));
                    EXPECT_EQ(together->status.statusCode(), alone->status.statusCode());
                }
            }
}
