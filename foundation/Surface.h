#pragma once
// The model over one Maya NURBS surface: how the effect engines look at the control surface and
// its deformed targets, frame by frame. Parameters are the surface's own, in its knot domain; only
// normalizeKnots rescales the stored knot vectors used to create an output surface. CV (iu, iv)
// has index iu * numCVsInV + iv.
#include "foundation/SurfaceShape.h"
#include "foundation/ZqModel.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnNurbsSurface.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class Surface : public ZqModel {
public:
    static const short kSurfaceKind = 7;

    // `input` names the node input the handle comes from, for the message of a failed binding.
    Surface(const MDataHandle& handle, int skipInput, const ReadInput& input = ReadInput());
    ~Surface() override = default;

    MObject createOutput() override;
    MStatus copyFrom(ZqModel& source) override;
    // Binds the surface, takes its geometry transform and its CVs in world space.
    MStatus readFromHandle(MDataHandle handle) override;
    // Binds the surface and counts its CVs; reads neither the points nor the transform.
    MStatus readFromPath(MDagPath path) override;
    void normalizeKnots() override;
    // Clamped uniform knots in both directions, taking numPoints as each direction's CV count.
    void buildUniformKnots(double start, double end) override;
    // The surface point at (u, v) moved offset along the normal there.
    MPoint pointAtParam(double u, double v, double offset, MSpace::Space space) override;
    // The closest surface point (tolerance 0.1, trims honoured), its parameters, the spans that
    // hold them and the CV index of the span corner.
    MPoint closestPoint(MPoint query, MSpace::Space space, int* cvIndex, int* spanU, int* spanV, double* u,
                        double* v) override;
    // The precise variant: tolerance 0.001, parameters only.
    MPoint closestParam(MPoint query, MSpace::Space space, double* u, double* v) override;
    int spanIndexAt(double u, double v) override;
    MVector normalAt(double u, double v, MSpace::Space space) override;
    void pointAndNormalAt(double u, double v, MSpace::Space space, MPoint& point, MVector& normal) override;
    MVector normalAtPoint(int index, MSpace::Space space) override;
    MStatus tangentsAt(double u, double v, MSpace::Space space, MVector& uTangent, MVector& vTangent) override;
    MPoint pointAt(int index) override;
    void getPoints(MPointArray& array, MSpace::Space space) override;
    bool isInsideTrim(double u, double v) override;

    // Keeps every point and normal evaluated for as long as the bound surface keeps its shape
    // (CVs, knots, degrees, forms, transform), checked at each readFromHandle: the engines ask
    // for the same parameters frame after frame. A shape that changes (a target deformed at every
    // frame) is evaluated afresh at those parameters, found where they were kept. Off by default.
    void keepEvaluations(bool keep);
    // While evaluations are kept, a number for the shape read, new at every change of shape and
    // never given to another surface; 0 when they are not kept. Under the same number the same
    // parameters give the same point and normal.
    std::uint64_t keptShape() const { return shapeKnown_ ? shapeNumber_ : 0; }
    // The point at (u, v), and the normal there when `normal` is given, evaluated now, neither
    // looked up among nor added to the kept evaluations: for a caller that keeps its own answers
    // under keptShape(). The same values pointAndNormalAt and pointAtParam (no offset) give.
    void evaluateNow(double u, double v, MSpace::Space space, MPoint& point, MVector* normal);

    void getKnotsInU(MDoubleArray& out);
    void getKnotsInV(MDoubleArray& out);

    MFnNurbsSurface nurbsSurfaceFn;
    MDoubleArray knotsU;
    MDoubleArray knotsV;
    int knotCountU = 0;
    int knotCountV = 0;
    int degreeU = 0;
    int degreeV = 0;
    int formU = 0;
    int formV = 0;

private:
    struct Evaluation {
        MVector normal;
        MPoint point;
        MStatus normalStatus;
        bool hasNormal = false; // a point asked for with no offset is evaluated alone
    };
    struct ParamKey {
        std::uint64_t u, v;
        int space;
        bool operator==(const ParamKey& o) const { return u == o.u && v == o.v && space == o.space; }
    };
    struct ParamKeyHash {
        std::size_t operator()(const ParamKey& k) const;
    };
    // The evaluation at (u, v) of the shape bound now, with its normal when `withNormal`.
    const Evaluation& evaluation(double u, double v, MSpace::Space space, bool withNormal);
    void evaluate(double u, double v, MSpace::Space space, bool withNormal, Evaluation& e);
    void forgetEvaluations();
    // Reads the bound surface's shape; a changed shape drops what was kept.
    void noteShape();

    bool keeping_ = false;
    bool shapeKnown_ = false;
    SurfaceShape shape_, readShape_; // as last read; the one read now
    // Counts the shapes read: an evaluation kept for an earlier one is made again where it is.
    std::uint64_t shapeNumber_ = 1;
    struct Kept {
        Evaluation e;
        std::uint64_t shape = 0;
    };
    // Kept evaluations in the order they were made, found by key through keptAt_. Callers ask
    // for the same parameters in the same order frame after frame: the entry after the last one
    // found is tried before the table.
    std::vector<std::pair<ParamKey, Kept>> kept_;
    std::unordered_map<ParamKey, std::size_t, ParamKeyHash> keptAt_;
    std::size_t lastFound_ = 0;
    static constexpr std::size_t kMaxKeptEvaluations = 1u << 16;
    void forgetKept();

    // Index of the knot at which the span holding the parameter starts.
    int spanInU(double u);
    int spanInV(double v);
};
