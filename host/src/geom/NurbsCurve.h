#pragma once
// A non-rational NURBS curve in the platform's conventions (see KnotVector.h). Periodic curves carry
// their wrapped CVs: the last `degree` CVs repeat the first ones, and the knots start below the domain.
#include "geom/KnotVector.h"
#include "geom/Vec3.h"

#include <string>
#include <vector>

namespace kx {
namespace geom {

class NurbsCurve {
public:
    NurbsCurve() = default;

    // Replaces the curve. On bad input the curve is left unchanged, `error` says why, and false returns.
    bool create(std::vector<Vec3> cvs, std::vector<double> knots, int degree, Form form,
                std::string* error = nullptr);

    bool isValid() const { return degree_ > 0; }
    int numCVs() const { return static_cast<int>(cvs_.size()); }
    int numKnots() const { return static_cast<int>(knots_.size()); }
    int numSpans() const { return numCVs() - degree_; }
    int degree() const { return degree_; }
    Form form() const { return form_; }
    const std::vector<Vec3>& cvs() const { return cvs_; }
    const std::vector<double>& knots() const { return knots_; }
    double knot(int i) const { return knots_[i]; }

    // Moves CVs without changing the topology; a periodic curve's wrapped CVs must still repeat.
    bool setCVs(const std::vector<Vec3>& cvs, std::string* error = nullptr);

    double domainMin() const { return knots_[degree_ - 1]; }
    double domainMax() const { return knots_[numCVs() - 1]; }
    // Parameters outside the domain are clamped (wrapped on periodic curves).
    double toDomain(double t) const;

    Vec3 point(double t) const;
    // Point and the first two derivatives with respect to the parameter; any output may be null.
    void derivatives(double t, Vec3* p, Vec3* d1, Vec3* d2) const;

    // Arc length of the whole curve and of [domainMin, t].
    double length() const;
    double lengthTo(double t) const;
    // Parameter where the arc length from the start reaches `len`, clamped to the domain.
    double paramAtLength(double len) const;

    // Parameter of the curve point nearest `p`, found to within `tolerance` of distance.
    // Points beyond an end of an open curve map to that end.
    double closestParam(const Vec3& p, double tolerance, Vec3* closest = nullptr) const;

    // A degree-1 or cubic curve through or controlled by `points`; used by the creation commands.
    static NurbsCurve uniform(const std::vector<Vec3>& cvs, int degree);

private:
    double spanLength(int span, double t0, double t1) const;

    std::vector<Vec3> cvs_;
    std::vector<double> knots_;
    int degree_ = 0;
    Form form_ = Form::kInvalid;
};

} // namespace geom
} // namespace kx
