// The surface model over host surfaces: reading, CV order, span search, points, normals and
// closest points, knots and output creation.
#include "ModelProbe.h"

#include "explosives/SurfaceReader.h"
#include "explosives/SurfaceWriter.h"
#include "foundation/SameBits.h"
#include "foundation/Surface.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

MDoubleArray knots(std::initializer_list<double> values)
{
    MDoubleArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// A bicubic surface bent in z, so that normals and closest points are not trivial.
MObject bentSurface(int cvsU, int cvsV, const MDoubleArray& ku, const MDoubleArray& kv)
{
    MPointArray cvs;
    for (int i = 0; i < cvsU; ++i)
        for (int j = 0; j < cvsV; ++j)
            cvs.append(MPoint(i, j, 0.1 * i * i - 0.05 * j * j));
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface fn;
    MStatus st;
    fn.create(cvs, ku, kv, 3, 3, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, false, data, &st);
    EXPECT_TRUE(st);
    return data;
}

class SurfaceModel : public ModelScene {
protected:
    void feed(MObject data) { ASSERT_TRUE(plug(KxModelProbe::inSurface).setValue(data)); }
};

TEST_F(SurfaceModel, ReadsCvsInMayaOrderWithKindSeven)
{
    feed(bentSurface(4, 6, knots({0, 0, 0, 1, 1, 1}), knots({0, 0, 0, 1, 2, 3, 3, 3})));
    inCompute([](MDataBlock& block) {
        Surface s(block.inputValue(KxModelProbe::inSurface), 0);
        EXPECT_EQ(s.kind, 7);
        EXPECT_EQ(s.numPoints, 24);
        EXPECT_EQ(s.pointCount(), 24);
        ASSERT_EQ(s.points.length(), 24u);
        // Index 7 is CV (1, 1): u index times the CVs in v, plus the v index.
        EXPECT_EQ(s.pointAt(7), MPoint(1, 1, 0.1 - 0.05));
        EXPECT_EQ(s.points[7], s.pointAt(7));
        MPointArray all;
        s.getPoints(all, MSpace::kObject);
        EXPECT_EQ(all[7], s.pointAt(7));
        EXPECT_TRUE(s.geometryMatrix.isEquivalent(MMatrix::identity));
    });
}

struct SpanCase {
    double u, v;
    int spanU, spanV;
};

TEST_F(SurfaceModel, SpanSearchFindsTheKnotThatStartsTheSpan)
{
    // Six CVs in u over knots 0 0 0 1 2 3 3 3, four in v over 0 0 0 1 1 1.
    feed(bentSurface(6, 4, knots({0, 0, 0, 1, 2, 3, 3, 3}), knots({0, 0, 0, 1, 1, 1})));
    const SpanCase cases[] = {
        {1.5, 0.5, 3, 2}, // knot 1 starts the span holding 1.5
        {0.2, 0.5, 2, 2},
        {1.0, 0.5, 2, 2}, // on an interior knot: the span that ends there
        {3.0, 1.0, 4, 2}, // the far corner
    };
    inCompute([&](MDataBlock& block) {
        Surface s(block.inputValue(KxModelProbe::inSurface), 0);
        for (const SpanCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "u " << c.u << " v " << c.v);
            EXPECT_EQ(s.spanIndexAt(c.u, c.v), c.spanU * 4 + c.spanV);
        }
        // The closest-point query reports the same spans for points near the surface.
        for (const SpanCase& c : {cases[0], cases[1]}) {
            const MPoint near = s.pointAtParam(c.u, c.v, 0.05, MSpace::kObject);
            int cv = -1, su = -1, sv = -1;
            double u = -1, v = -1;
            s.closestPoint(near, MSpace::kObject, &cv, &su, &sv, &u, &v);
            EXPECT_NEAR(u, c.u, 0.1);
            EXPECT_NEAR(v, c.v, 0.1);
            EXPECT_EQ(su, c.spanU);
            EXPECT_EQ(sv, c.spanV);
            EXPECT_EQ(cv, c.spanU * 4 + c.spanV);
        }
    });
}

TEST_F(SurfaceModel, PointsNormalsAndClosestParameters)
{
    feed(bentSurface(6, 4, knots({0, 0, 0, 1, 2, 3, 3, 3}), knots({0, 0, 0, 1, 1, 1})));
    inCompute([](MDataBlock& block) {
        Surface s(block.inputValue(KxModelProbe::inSurface), 0);
        MFnNurbsSurface fn(block.inputValue(KxModelProbe::inSurface).asNurbsSurface());
        const double u = 1.3, v = 0.4;
        MPoint onSurface;
        fn.getPointAtParam(u, v, onSurface, MSpace::kObject);
        const MVector n = s.normalAt(u, v, MSpace::kObject);
        EXPECT_NEAR(n.length(), 1.0, 1e-9);
        EXPECT_TRUE(s.pointAtParam(u, v, 0.0, MSpace::kObject).isEquivalent(onSurface, 1e-12));
        const MPoint lifted = s.pointAtParam(u, v, 0.25, MSpace::kObject);
        EXPECT_TRUE(lifted.isEquivalent(onSurface + 0.25 * n, 1e-12));
        EXPECT_EQ(lifted.w, 1.0);

        // The precise query recovers the parameters of a point lifted off the surface.
        double cu = 0, cv = 0;
        const MPoint closest = s.closestParam(lifted, MSpace::kObject, &cu, &cv);
        EXPECT_NEAR(cu, u, 1e-3);
        EXPECT_NEAR(cv, v, 1e-3);
        EXPECT_LT(closest.distanceTo(onSurface), 1e-3);

        // The normal at a CV is the normal at the surface point closest to it.
        const int cvIndex = 9; // CV (2, 1)
        double pu = 0, pv = 0;
        fn.closestPoint(s.points[cvIndex], &pu, &pv, false, 0.1, MSpace::kObject);
        EXPECT_TRUE(s.normalAtPoint(cvIndex, MSpace::kObject).isEquivalent(fn.normal(pu, pv), 1e-9));

        MVector du, dv;
        EXPECT_TRUE(s.tangentsAt(u, v, MSpace::kObject, du, dv));
        EXPECT_NEAR(du * n, 0.0, 1e-9);
        EXPECT_TRUE(s.isInsideTrim(u, v));
    });
}

TEST_F(SurfaceModel, WorldSpaceComesFromTheShapesTransform)
{
    ok("nurbsPlane -w 2 -d 3 -u 2 -v 2 -ax 0 1 0 -n plate");
    ok("setAttr plate.translateY 5");
    ok("connectAttr plateShape.worldSpace[0] probe.inSurface");
    inCompute([](MDataBlock& block) {
        Surface s(block.inputValue(KxModelProbe::inSurface), 0);
        ASSERT_GT(s.numPoints, 0);
        for (unsigned i = 0; i < s.points.length(); ++i)
            EXPECT_NEAR(s.points[i].y, 5.0, 1e-9);
        EXPECT_NEAR(s.geometryMatrix(3, 1), 5.0, 1e-12);
    });
}

TEST_F(SurfaceModel, CopiedAndRescaledSurfaceIsCreatedOnTheOutput)
{
    // v runs over [2, 3]: rescaled, it starts at 0 as well.
    feed(bentSurface(6, 4, knots({0, 0, 0, 1, 2, 3, 3, 3}), knots({2, 2, 2, 3, 3, 3})));
    inCompute([](MDataBlock& block) {
        Surface source(block.inputValue(KxModelProbe::inSurface), 0);
        Surface out(block.outputValue(KxModelProbe::outSurface), 1);
        EXPECT_EQ(out.numPoints, 0); // an output model reads nothing
        ASSERT_TRUE(out.copyFrom(source));
        EXPECT_EQ(out.numPoints, 24);
        EXPECT_EQ(out.degreeU, 3);
        EXPECT_EQ(out.formU, MFnNurbsSurface::kOpen);
        out.normalizeKnots();
        const double expected[] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1};
        ASSERT_EQ(out.knotsU.length(), 8u);
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_NEAR(out.knotsU[i], expected[i], 1e-15);
        EXPECT_EQ(out.knotsV[0], 0.0);
        EXPECT_EQ(out.knotsV[3], 1.0);
        EXPECT_FALSE(out.createOutput().isNull());
    });
    MObject created;
    ASSERT_TRUE(plug(KxModelProbe::outSurface).getValue(created));
    MFnNurbsSurface fn(created);
    EXPECT_EQ(fn.numCVsInU(), 6);
    EXPECT_EQ(fn.numCVsInV(), 4);
    EXPECT_EQ(fn.knotInU(3), 1.0 / 3);
}

// CVs the host refuses are said by the writer, which hands on the copy as the source was.
TEST_F(SurfaceModel, AWriterWhoseCvsTheHostRefusesSaysSo)
{
    const MObject source = bentSurface(4, 4, knots({0, 0, 0, 1, 1, 1}), knots({0, 0, 0, 1, 1, 1}));
    feed(source);
    inCompute([&](MDataBlock& block) {
        SurfaceReader reader(block.inputValue(KxModelProbe::inSurface));
        SurfaceWriter writer(block.outputValue(KxModelProbe::outSurface));
        writer.copyStructure(reader);
        ASSERT_EQ(writer.cvs.length(), 16u);
        writer.cvs[5].y = NAN;
        testing::internal::CaptureStderr();
        const MObject made = writer.create(reader.object);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Error in setting the surface's CVs: "), std::string::npos) << said;
        EXPECT_FALSE(made.isNull());
    });
    MObject created;
    ASSERT_TRUE(plug(KxModelProbe::outSurface).getValue(created));
    MPointArray out, in;
    MFnNurbsSurface(created).getCVs(out);
    MFnNurbsSurface(source).getCVs(in);
    ASSERT_EQ(out.length(), in.length());
    for (unsigned i = 0; i < in.length(); ++i)
        EXPECT_EQ(out[i], in[i]) << i;
}

TEST_F(SurfaceModel, UniformKnotsTakeThePointCountInEachDirection)
{
    inCompute([](MDataBlock& block) {
        Surface s(block.outputValue(KxModelProbe::outSurface), 1);
        s.numPoints = 5;
        s.degreeU = 3;
        s.degreeV = 1;
        s.buildUniformKnots(0.0, 1.0);
        EXPECT_EQ(s.knotCountU, 7);
        EXPECT_EQ(s.knotCountV, 5);
        const double u[] = {0, 0, 0, 0.5, 1, 1, 1};
        const double v[] = {0, 0.25, 0.5, 0.75, 1};
        ASSERT_EQ(s.knotsU.length(), 7u);
        ASSERT_EQ(s.knotsV.length(), 5u);
        for (unsigned i = 0; i < 7; ++i)
            EXPECT_DOUBLE_EQ(s.knotsU[i], u[i]);
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(s.knotsV[i], v[i]);
    });
}

TEST_F(SurfaceModel, ReadingFromAPathNamesTheSurfaceOnce)
{
    ok("nurbsPlane -w 2 -n plate");
    MDagPath path;
    ASSERT_TRUE(MDagPath::getAPathTo(kx::dg::Graph::instance().findNode("plateShape"), path));
    inCompute([&](MDataBlock& block) {
        Surface s(block.outputValue(KxModelProbe::outSurface), 0);
        testing::internal::CaptureStdout();
        s.readFromPath(path);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "plateShape\n");
        EXPECT_GT(s.numPoints, 0);
        EXPECT_EQ(s.points.length(), 0u); // a path read counts the CVs but keeps no points
    });
}

} // namespace

// A model that keeps its evaluations answers, after each change of its input, exactly what a
// fresh model over the changed input answers, and what it kept while nothing changed.
TEST_F(SurfaceModel, KeptEvaluationsFollowTheInputsShape)
{
    const MDoubleArray ku = knots({0, 0, 0, 1, 2, 3, 3, 3});
    const MDoubleArray kv = knots({0, 0, 0, 1, 1, 1});
    MObject data = bentSurface(6, 4, ku, kv);
    feed(data);
    ok("nurbsPlane -w 2 -d 3 -u 2 -v 2 -ax 0 1 0 -n plate");

    struct Change {
        const char* what;
        std::function<void()> apply;
        MSpace::Space space;
    };
    const std::vector<Change> changes = {
        {"first read", [] {}, MSpace::kObject},
        {"nothing", [&] { feed(data); }, MSpace::kObject},
        {"a CV moved in place",
         [&] {
             MFnNurbsSurface(data).setCV(2, 1, MPoint(2.0, 1.0, 0.9));
             feed(data);
         },
         MSpace::kObject},
        {"another knot vector, same CVs", [&] { feed(bentSurface(6, 4, knots({0, 0, 0, 1, 2.5, 3, 3, 3}), kv)); },
         MSpace::kObject},
        {"a shape with a transform", [&] { ok("connectAttr -f plateShape.worldSpace[0] probe.inSurface"); },
         MSpace::kWorld},
        {"the transform moved", [&] { ok("setAttr plate.translateY 5"); }, MSpace::kWorld},
    };

    std::unique_ptr<Surface> kept;
    const double u = 0.45, v = 0.3;
    // Other parameters, asked for in turns with and without their normals: after each change
    // some come first as a point alone, then with a normal; others the other way round.
    const double others[][2] = {{0.1, 0.9}, {0.7, 0.2}, {0.95, 0.55}};
    MPoint before;
    int step = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        inCompute([&](MDataBlock& block) {
            if (!kept) {
                kept = std::make_unique<Surface>(block.inputValue(KxModelProbe::inSurface), 0);
                kept->keepEvaluations(true);
            } else {
                kept->readFromHandle(block.inputValue(KxModelProbe::inSurface));
            }
            Surface fresh(block.inputValue(KxModelProbe::inSurface), 0);
            for (double offset : {0.0, 0.3}) {
                // Twice: the second answer comes from what was kept.
                for (int pass = 0; pass < 2; ++pass) {
                    const MPoint p = kept->pointAtParam(u, v, offset, change.space);
                    const MPoint q = fresh.pointAtParam(u, v, offset, change.space);
                    EXPECT_EQ(p.x, q.x);
                    EXPECT_EQ(p.y, q.y);
                    EXPECT_EQ(p.z, q.z);
                }
            }
            const MVector n = kept->normalAt(u, v, change.space);
            const MVector m = fresh.normalAt(u, v, change.space);
            EXPECT_EQ(n.x, m.x);
            EXPECT_EQ(n.y, m.y);
            EXPECT_EQ(n.z, m.z);
            for (int k = 0; k < 3; ++k) {
                const double a = others[k][0], b = others[k][1];
                const bool pointFirst = (k + step) % 2 == 0;
                MPoint p, q;
                MVector nk, mk;
                if (pointFirst) {
                    p = kept->pointAtParam(a, b, 0.0, change.space);
                    nk = kept->normalAt(a, b, change.space);
                } else {
                    nk = kept->normalAt(a, b, change.space);
                    p = kept->pointAtParam(a, b, 0.0, change.space);
                }
                fresh.pointAndNormalAt(a, b, change.space, q, mk);
                EXPECT_TRUE(p == q && nk == mk) << "(" << a << ", " << b << ")" << (pointFirst ? ", point first" : "");
            }
            ++step;
            const MPoint now = fresh.pointAtParam(u, v, 0.0, change.space);
            const std::string what = change.what;
            if (what == "nothing") {
                EXPECT_EQ(now, before);
            } else if (what != "first read") {
                EXPECT_NE(now, before) << "the change does not move the surface point";
            }
            before = now;
        });
    }
}

// A point and its normal asked for together are the point (with no offset) and the normal asked
// for one after the other, to the bit and with the same status: on a surface with a pole, where
// there is no normal of its own, outside the domain, at a NaN parameter, and on a moved and
// turned shape in world space; from fresh evaluations and from kept ones.
TEST_F(SurfaceModel, PointAndNormalTogetherAreWhatEachGivesAlone)
{
    MPointArray cvs;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            cvs.append(i == 0 ? MPoint(0.0, 2.0, 0.0) : MPoint(i, j, 0.2 * i * i - 0.1 * j * j + 0.05 * i * j));
    const MDoubleArray k = knots({0, 0, 0, 1, 2, 2, 2});
    MObject pole = MFnNurbsSurfaceData().create();
    MFnNurbsSurface().create(cvs, k, k, 3, 3, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, false, pole);
    ok("nurbsPlane -w 2 -d 3 -u 2 -v 2 -ax 0 1 0 -n plate");
    ok("setAttr plate.translateY 5");
    ok("setAttr plate.rotateX 30");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double params[][2] = {{0.7, 1.3}, {0.0, 0.5}, {2.0, 2.0}, {-0.0, 1.0}, {1.0, 0.0}, {3.5, -1.0},
                                {nan, 1.0}, {1.0, nan}};
    for (bool shape : {false, true}) {
        SCOPED_TRACE(shape ? "moved and turned shape" : "surface with a pole");
        if (shape)
            ok("connectAttr -f plateShape.worldSpace[0] probe.inSurface");
        else
            feed(pole);
        inCompute([&](MDataBlock& block) {
            for (bool keep : {false, true})
                for (MSpace::Space space : {MSpace::kObject, MSpace::kWorld})
                    for (const auto& uv : params) {
                        SCOPED_TRACE(testing::Message() << (keep ? "kept" : "fresh") << " evaluations, space " << space
                                                        << ", (" << uv[0] << ", " << uv[1] << ")");
                        Surface together(block.inputValue(KxModelProbe::inSurface), 0);
                        Surface alone(block.inputValue(KxModelProbe::inSurface), 0);
                        together.keepEvaluations(keep);
                        alone.keepEvaluations(keep);
                        // Twice: with kept evaluations the second answer comes from the store.
                        for (int pass = 0; pass < 2; ++pass) {
                            MPoint p;
                            MVector n;
                            together.pointAndNormalAt(uv[0], uv[1], space, p, n);
                            const MPoint q = alone.pointAtParam(uv[0], uv[1], 0.0, space);
                            const MVector m = alone.normalAt(uv[0], uv[1], space);
                            const double got[7] = {p.x, p.y, p.z, p.w, n.x, n.y, n.z};
                            const double want[7] = {q.x, q.y, q.z, q.w, m.x, m.y, m.z};
                            for (int c = 0; c < 7; ++c)
                                EXPECT_EQ(bitsOf(got[c]), bitsOf(want[c])) << "component " << c;
                            EXPECT_EQ(together.status.statusCode(), alone.status.statusCode());
                        }
                    }
        });
    }
}
