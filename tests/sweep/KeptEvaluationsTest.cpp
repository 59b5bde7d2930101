// The sweep's surfaces keep their evaluations and look first at the one after the last found, as
// the rail asks for its samples in the same order every frame. Whatever the order of the
// questions, a kept surface answers what a surface that keeps nothing answers.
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
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface().create(cvs, knotsOf({0, 1}), knotsOf({0, 1}), 1, 1, MFnNurbsSurface::kOpen,
                             MFnNurbsSurface::kOpen, false, data);
    auto model = std::make_unique<Surface>(MDataHandle(), 1);
    model->object = data;
    model->nurbsSurfaceFn.setObject(data);
    return model;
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
