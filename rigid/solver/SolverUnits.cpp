#include "rigid/solver/SolverUnits.h"

#include <cmath>
#include <initializer_list>
#include <limits>

Zq::ZqMatrix<float> SolverUnits::toZqMatrix(const MFloatMatrix& m)
{
    Zq::ZqMatrix<float> out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.at(r, c) = m(static_cast<unsigned>(r), static_cast<unsigned>(c));
    return out;
}

Zq::ZqMatrix<float> SolverUnits::toZqMatrix(const MMatrix& m)
{
    Zq::ZqMatrix<float> out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.at(r, c) = static_cast<float>(m(static_cast<unsigned>(r), static_cast<unsigned>(c)));
    return out;
}

MFloatMatrix SolverUnits::toFloatMatrix(const Zq::ZqBaseMatrix<float>& m)
{
    MFloatMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(static_cast<unsigned>(r), static_cast<unsigned>(c)) = m.at(r, c);
    return out;
}

MMatrix SolverUnits::toMatrix(const Zq::ZqBaseMatrix<float>& m)
{
    MMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(static_cast<unsigned>(r), static_cast<unsigned>(c)) = m.at(r, c);
    return out;
}

Zq::ZqVector<float> SolverUnits::toEngineVector(const Zq::ZqBaseVector<float>& v) const
{
    const float s = factor();
    return Zq::ZqVector<float>(v.x() * s, v.y() * s, v.z() * s, v.w());
}

Zq::ZqVector<float> SolverUnits::fromEngineVector(const Zq::ZqBaseVector<float>& v) const
{
    const float s = factor();
    return Zq::ZqVector<float>(v.x() / s, v.y() / s, v.z() / s, v.w());
}

Zq::ZqMatrix<float> SolverUnits::toEnginePose(const Zq::ZqBaseMatrix<float>& m) const
{
    Zq::ZqMatrix<float> out;
    out.assign(m);
    const float s = factor();
    for (int c = 0; c < 3; ++c)
        out.at(3, c) *= s;
    return out;
}

MMatrix SolverUnits::mayaPose(const Zq::ZqBaseMatrix<float>& m) const
{
    MMatrix out = toMatrix(m);
    for (unsigned c = 0; c < 3; ++c)
        out(3, c) /= scale;
    return out;
}

bool SolverUnits::usable(double scale)
{
    if (!fitsFloat(scale))
        return false;
    const float s = static_cast<float>(scale);
    return s > 0.0f && std::isfinite(1.0f / s);
}

bool SolverUnits::lengthFits(double x, double y, double z) const
{
    return fitsFloat(x * scale, y * scale, z * scale);
}

bool SolverUnits::withinReach(double x, double y, double z) const
{
    for (double v : {x, y, z})
        if (!(std::fabs(v * scale) <= kReach))
            return false;
    return true;
}

bool SolverUnits::poseFits(const MMatrix& m) const
{
    return fitsFloat(m) && lengthFits(m(3, 0), m(3, 1), m(3, 2));
}

bool SolverUnits::poseFits(const MFloatMatrix& m) const
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    return lengthFits(m(3, 0), m(3, 1), m(3, 2));
}

bool fitsFloat(double v)
{
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool fitsFloat(double x, double y, double z)
{
    return fitsFloat(x) && fitsFloat(y) && fitsFloat(z);
}

bool fitsFloat(const MVector& v)
{
    return fitsFloat(v.x, v.y, v.z);
}

bool fitsFloat(const MMatrix& m)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!fitsFloat(m(r, c)))
                return false;
    return true;
}
