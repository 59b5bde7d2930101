// The sweep's surfaces keep their evaluations and look first at the one after the last found, as
// the rail asks for its samples in the same order every frame; the crack lines keep the draws of
// their seeds. Whatever the order of the questions, a kept surface answers what a surface that
// keeps nothing answers, and a crack line is what a freshly seeded stream makes.
#include "SweepFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace sweeptest;

namespace {

// A bilinear patch with one corner lifted: points and normals differ at every parameter.
std::unique_ptr<Surface> twistedPatch()
{
    MPointArray cvs;
    for (int iu = 0; iu < 2; ++iu)
        for (int iv = 0; iv < 2; ++iv)
            cvs.append(MPoint(10.0 * iv, iu == 1 && iv == 1 ? 4.0 : 0.0, 10.0 * iu));
    return patch(cvs);
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(KeptEvaluations, AnyOrderOfQuestionsGetsTheSurfacesOwnAnswers)
{
    std::unique_ptr<Surface> kept = twistedPatch();
    kept->keepEvaluations(true);
    std::unique_ptr<Surface> plain = twistedPatch();

    std::vector<std::pair<double, double>> params;
    for (int i = 0; i < 8; ++i)
        params.push_back({0.1 + 0.1 * i, 0.8 - 0.07 * i});
    const auto at = [&](std::initializer_list<int> order) {
        std::vector<std::pair<double, double>> out;
        for (int i : order)
            out.push_back(params[static_cast<size_t>(i)]);
        return out;
    };
    const std::vector<std::vector<std::pair<double, double>>> rounds = {
        at({0, 1, 2, 3, 4, 5, 6, 7}), // first evaluations
        at({0, 1, 2, 3, 4, 5, 6, 7}), // the same order again
        at({7, 6, 5, 4, 3, 2, 1, 0}), // backwards
        at({0, 2, 4, 6, 1, 3, 5, 7}), // every other
        at({3, 3, 3, 4, 4, 0}),       // the same question again
        at({0, 1, 2, 3, 4, 5, 6, 7}),
    };
    for (size_t round = 0; round < rounds.size(); ++round) {
        for (const auto& uv : rounds[round]) {
            SCOPED_TRACE("round " + std::to_string(round) + " at (" + std::to_string(uv.first) + ", " +
                         std::to_string(uv.second) + ")");
            for (MSpace::Space space : {MSpace::kObject, MSpace::kWorld}) {
                const MPoint p = kept->pointAtParam(uv.first, uv.second, 0.25, space);
                const MPoint q = plain->pointAtParam(uv.first, uv.second, 0.25, space);
                EXPECT_TRUE(sameBits(p.x, q.x) && sameBits(p.y, q.y) && sameBits(p.z, q.z));
                const MVector n = kept->normalAt(uv.first, uv.second, space);
                const MVector m = plain->normalAt(uv.first, uv.second, space);
                EXPECT_TRUE(sameBits(n.x, m.x) && sameBits(n.y, m.y) && sameBits(n.z, m.z));
            }
        }
    }
}

TEST(KeptCrackDraws, EachLineIsWhatAFreshlySeededStreamMakes)
{
    const auto counts = [](std::initializer_list<int> values) {
        MIntArray a;
        for (int c : values)
            a.append(c);
        return a;
    };
    struct Line {
        const char* what;
        int seed;
        MIntArray cracks;
        bool closed;
        double depth = 0.7;
        double ringShift = 0.0; // moves ring A's second point along x
        float uvShift = 0.0f;   // moves ring A's UVs along v
        double ringBShift = 0.0;
        float uvBShift = 0.0f;
    };
    const Line lines[] = {
        {"first line of a seed", 11, counts({0, 0, 0, 0}), true},
        {"the seed again, more points", 11, counts({2, 1, 3, 0}), true},
        {"the same line again", 11, counts({2, 1, 3, 0}), true},
        {"a ring point moved", 11, counts({2, 1, 3, 0}), true, 0.7, 0.25},
        {"the UVs moved", 11, counts({2, 1, 3, 0}), true, 0.7, 0.25, 0.125f},
        {"deeper", 11, counts({2, 1, 3, 0}), true, 0.9, 0.25, 0.125f},
        {"open", 11, counts({2, 1, 3, 0}), false, 0.9, 0.25, 0.125f},
        {"ring B moved", 11, counts({2, 1, 3, 0}), false, 0.9, 0.25, 0.125f, 0.5},
        {"ring B's UVs moved", 11, counts({2, 1, 3, 0}), false, 0.9, 0.25, 0.125f, 0.5, 0.25f},
        {"another seed", 12, counts({1, 1, 1, 1}), true},
        {"the first seed, fewer points", 11, counts({1, 0, 0, 0}), false},
        {"the first seed, most points", 11, counts({3, 3, 3, 3}), true},
    };
    ZqSweep kept;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        MPointArray ringA, ringB;
        MFloatVectorArray uvsA, uvsB;
        for (int j = 0; j < 4; ++j) {
            ringA.append(MPoint(j + (j == 1 ? line.ringShift : 0.0), 0.5 * (j % 2), 0));
            ringB.append(MPoint(j + (j == 2 ? line.ringBShift : 0.0), 0.5 * (j % 2), 2));
        }
        for (int j = 0; j <= 4; ++j) {
            uvsA.append(MFloatVector(0.0f, 0.25f * j + line.uvShift, 0));
            uvsB.append(MFloatVector(1.0f, 0.25f * j + line.uvBShift, 0));
        }
        MPointArray points, expected;
        MFloatVectorArray uvs, expectedUVs;
        kept.buildCrackLine(line.closed, line.cracks, line.depth, line.seed, ringA, ringB, uvsA, uvsB, points, uvs);
        ZqSweep fresh;
        fresh.buildCrackLine(line.closed, line.cracks, line.depth, line.seed, ringA, ringB, uvsA, uvsB, expected,
                             expectedUVs);
        ASSERT_EQ(points.length(), expected.length());
        ASSERT_EQ(uvs.length(), expectedUVs.length());
        for (unsigned k = 0; k < points.length(); ++k)
            EXPECT_TRUE(sameBits(points[k].x, expected[k].x) && sameBits(points[k].y, expected[k].y) &&
                        sameBits(points[k].z, expected[k].z))
                << "point " << k;
        for (unsigned k = 0; k < uvs.length(); ++k)
            EXPECT_TRUE(uvs[k].x == expectedUVs[k].x && uvs[k].y == expectedUVs[k].y) << "uv " << k;
        // Between rings at U 0 and 1, point k of the line sits at U 0.5 + depth (r - 1/2) for the
        // k-th value of a stream seeded with the line's seed (a closed line's centre repeats the
        // first).
        RandomStream stream;
        stream.seed(line.seed);
        const unsigned drawn = line.closed ? uvs.length() - 1 : uvs.length();
        for (unsigned k = 0; k < drawn; ++k)
            EXPECT_FLOAT_EQ(uvs[k].x, static_cast<float>(0.5 + line.depth * (stream.next() - 0.5))) << "uv " << k;
    }
}

TEST(KeptEvaluations, TheRailFollowsKeptSurfacesThatChange)
{
    // The rail keeps what a kept surface gave its samples while that surface keeps its shape: a
    // new surface in its place (made where the old one was, with the same count of shapes read)
    // and a changed shape of the same surface are both evaluated afresh. Without a bend the
    // samples sit on the target, lifted from the source.
    struct Case {
        const char* name;
        std::unique_ptr<Surface> Rig::*surface;
        bool onTarget;
    };
    const Case cases[] = {
        {"source", &Rig::source, false},
        {"target", &Rig::target, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        std::unique_ptr<Surface>& surface = rig.*c.surface;
        rig.source->keepEvaluations(true);
        rig.target->keepEvaluations(true);
        rig.start();
        const auto expectHeight = [&](double y) {
            const MPointArray& positions = c.onTarget ? rig.engine.targetPositions : rig.engine.sourcePositions;
            ASSERT_GT(positions.length(), 1u);
            for (unsigned i = 0; i < positions.length(); ++i)
                EXPECT_NEAR(positions[i].y, y, 1e-12) << "sample " << i;
        };
        expectHeight(0.0);
        rig.step(2.0);
        expectHeight(0.0);

        surface.reset();
        surface = plane(3.0);
        surface->keepEvaluations(true);
        rig.step(3.0);
        expectHeight(3.0);

        std::unique_ptr<Surface> lifted = plane(-1.5);
        surface->object = lifted->object;
        surface->nurbsSurfaceFn.setObject(lifted->object);
        surface->keepEvaluations(true);
        rig.step(4.0);
        expectHeight(-1.5);
    }
}

TEST(KeptEvaluations, TheTargetsNormalsAreFoundOnceTheRingsAskForThem)
{
    // A bent rail without height asks the target for points alone; once the bend is off, the
    // rings stand on the target's normals. A kept target gives the rings what one that keeps
    // nothing gives them, at every frame.
    Rig kept, plain;
    kept.target = twistedPatch();
    kept.target->keepEvaluations(true);
    plain.target = twistedPatch();
    for (Rig* rig : {&kept, &plain}) {
        rig->engine.BendFlag = true;
        rig->start();
    }
    for (double t : {2.0, 3.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "frame " << t);
        for (Rig* rig : {&kept, &plain}) {
            rig->engine.BendFlag = t < 3.0;
            rig->step(t);
            rig->engine.sweepVertices();
        }
        const MPointArray& a = kept.mesh.record(0).points;
        const MPointArray& b = plain.mesh.record(0).points;
        ASSERT_EQ(a.length(), b.length());
        ASSERT_GT(a.length(), 0u);
        for (unsigned i = 0; i < a.length(); ++i)
            ASSERT_TRUE(sameBits(a[i].x, b[i].x) && sameBits(a[i].y, b[i].y) && sameBits(a[i].z, b[i].z))
                << "ring point " << i;
    }
}
