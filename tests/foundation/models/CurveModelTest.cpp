// The curve model: clamped uniform knots, span counts and searches, and output creation.
#include "ModelProbe.h"

#include "foundation/Curve.h"

#include <maya/MFnNurbsCurve.h>
#include <maya/MFnNurbsCurveData.h>

#include <vector>

namespace {

// Turns a Maya array into a std::vector, which EXPECT_EQ can compare whole and print when it
// fails.
std::vector<double> toVector(const MDoubleArray& a)
{
    std::vector<double> v;
    for (unsigned i = 0; i < a.length(); ++i)
        v.push_back(a[i]);
    return v;
}

// points and degree go in, the rest is expected back. knotCount follows Maya's rule of points +
// degree - 1, using the lowered degree: 7 + 3 - 1 = 9, but 2 + 1 - 1 = 2.
struct KnotCase {
    int points, degree;
    int degreeAfter, knotCount;
    std::vector<double> knots;
};

// The degree is capped at points - 1, so three points asked for degree 3 get degree 2. The end
// knots are repeated degree times and the spans between divide the range evenly: seven cubic
// points give 7 - 3 = 4 spans of 0.25.
TEST(CurveModel, UniformKnotsAreClampedAndLowerTheDegreeForFewPoints)
{
    const KnotCase cases[] = {
        {4, 3, 3, 6, {0, 0, 0, 1, 1, 1}},
        {7, 3, 3, 9, {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1}},
        {2, 3, 1, 2, {0, 1}}, // too few points: degree 1, one span
        {3, 3, 2, 4, {0, 0, 1, 1}},
    };
    for (const KnotCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, degree " << c.degree);
        Curve curve(1);
        curve.numPoints = c.points;
        curve.degree = c.degree;
        curve.buildUniformKnots(0.0, 1.0);
        EXPECT_EQ(curve.degree, c.degreeAfter);
        EXPECT_EQ(curve.knotCount, c.knotCount);
        EXPECT_EQ(toVector(curve.knots), c.knots);
    }
}

// The curve goes in through a plug and is read inside inCompute, because an MDataBlock is valid
// only while a node computes.
class CurveScene : public ModelScene {
protected:
    // Degree 3, seven CVs along x, knots 0 0 0 .25 .5 .75 1 1 1.
    void feedCurve()
    {
        MPointArray cvs;
        for (int i = 0; i < 7; ++i)
            cvs.append(MPoint(i, (i % 2) * 0.5, 0));
        MDoubleArray k;
        for (double x : {0.0, 0.0, 0.0, 0.25, 0.5, 0.75, 1.0, 1.0, 1.0})
            k.append(x);
        MObject data = MFnNurbsCurveData().create();
        MStatus st;
        MFnNurbsCurve().create(cvs, k, 3, MFnNurbsCurve::kOpen, false, false, data, &st);
        ASSERT_TRUE(st);
        ASSERT_TRUE(plug(KxModelProbe::inCurve).setValue(data));
    }
};

TEST_F(CurveScene, SpansOfARealCurve)
{
    feedCurve();
    inCompute([](MDataBlock& block) {
        Curve source(block.inputValue(KxModelProbe::inCurve), 0);
        EXPECT_EQ(source.numPoints, 7);
        EXPECT_EQ(source.degree, 3);
        // The count is of distinct knot values, 0, 0.25, 0.5, 0.75 and 1, so it is 5 although the
        // curve has four segments. Index 4 therefore names the end knot 1.0.
        EXPECT_EQ(source.spanCountLive(), 5);
        EXPECT_EQ(source.knotAtSpanLive(2), 0.5);

        Curve copy(1);
        // The copy was built without a data handle, so the calls on it that lack Live have just
        // the copied knots to work from.
        copy.copyFrom(source);
        EXPECT_EQ(copy.knotCount, 9);
        EXPECT_EQ(copy.spanCount(), 5);
        EXPECT_EQ(copy.knotAtSpan(0), 0.0);
        EXPECT_EQ(copy.knotAtSpan(4), 1.0);
        EXPECT_EQ(copy.knotAtSpan(9), 0.0); // past the knots: nothing read

        // Beyond the end: the end point, t = 1 and the last span's start knot index; v untouched.
        int cv = -1, su = -1, sv = 42;
        double u = -1, v = 7.5;
        const MPoint end = source.closestPoint(MPoint(20, 0, 0), MSpace::kObject, &cv, &su, &sv, &u, &v);
        EXPECT_DOUBLE_EQ(u, 1.0);
        // The last span with any length runs from knot index 5 (0.75) to index 6 (1.0), hence 5
        // even though u is 1.
        EXPECT_EQ(su, 5);
        EXPECT_EQ(cv, 5);
        EXPECT_EQ(sv, 42);
        EXPECT_EQ(v, 7.5);
        EXPECT_TRUE(end.isEquivalent(MPoint(6, 0, 0), 1e-9));
        // Outputs are optional.
        source.closestPoint(MPoint(2, 0, 0), MSpace::kObject, nullptr, nullptr, nullptr, nullptr, nullptr);
        const MPoint onCurve = source.pointAtParam(0.6, 0.0, 0.0, MSpace::kObject);
        EXPECT_NEAR(source.closestParamOnCurve(onCurve, MSpace::kObject), 0.6, 1e-3);
    });
}

TEST_F(CurveScene, AnOutputCurveIsBuiltFromCopiedPointsAndUniformKnots)
{
    feedCurve();
    inCompute([](MDataBlock& block) {
        Curve source(block.inputValue(KxModelProbe::inCurve), 0);
        Curve out(block.outputValue(KxModelProbe::outCurve), 1);
        EXPECT_EQ(out.numPoints, 0);
        out.copyFrom(source);
        // Replaces the knots copied from the source. Over 0 to 2 they become 0 0 0 0.5 1 1.5 2 2
        // 2, so knot 3 is 0.5 where the source has 0.25.
        out.buildUniformKnots(0.0, 2.0);
        EXPECT_FALSE(out.createOutput().isNull());
    });
    MObject created;
    ASSERT_TRUE(plug(KxModelProbe::outCurve).getValue(created));
    MFnNurbsCurve fn(created);
    EXPECT_EQ(fn.numCVs(), 7);
    EXPECT_EQ(fn.degree(), 3);
    EXPECT_EQ(fn.knot(3), 0.5);
    MPoint p;
    fn.getCV(3, p);
    EXPECT_EQ(p, MPoint(3, 0.5, 0));
}

TEST_F(CurveScene, RefusedCurveLeavesTheOutputUnsetAndSaysSo)
{
    inCompute([](MDataBlock& block) {
        Curve out(block.outputValue(KxModelProbe::outCurve), 1);
        out.points.append(MPoint(0, 0, 0));
        out.degree = 3; // one point cannot carry a cubic, and no knots were built
        testing::internal::CaptureStderr();
        // A refused curve comes back as a null object, whereas Mesh::createOutput returns an
        // object with an empty mesh.
        EXPECT_TRUE(out.createOutput().isNull());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in creating curve(jjj): "), std::string::npos);
    });
}

} // namespace
