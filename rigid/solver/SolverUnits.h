#pragma once
// Conversions between the solver node's Maya values and the engine layer. Lengths and positions
// enter the engine multiplied by the node's SolverScale and leave it divided by it; matrices
// keep Maya's row-vector layout element for element (translation in row 3).
#include "foundation/zq/ZqMatrix.h"
#include "foundation/zq/ZqVector.h"

#include <maya/MFloatMatrix.h>
#include <maya/MMatrix.h>
#include <maya/MVector.h>

class SolverUnits
{
public:
    explicit SolverUnits(double scale = 1.0) : scale(scale) {}

    static Zq::ZqMatrix<float> toZqMatrix(const MFloatMatrix& m);
    static Zq::ZqMatrix<float> toZqMatrix(const MMatrix& m);
    static MFloatMatrix toFloatMatrix(const Zq::ZqBaseMatrix<float>& m);
    static MMatrix toMatrix(const Zq::ZqBaseMatrix<float>& m);

    // x, y and z times (or divided by) the scale; w kept.
    Zq::ZqVector<float> toEngineVector(const Zq::ZqBaseVector<float>& v) const;
    Zq::ZqVector<float> fromEngineVector(const Zq::ZqBaseVector<float>& v) const;
    // A copy whose translation row is multiplied by the scale; the rotation rows stay.
    Zq::ZqMatrix<float> toEnginePose(const Zq::ZqBaseMatrix<float>& m) const;
    // A Maya pose in engine units: toEnginePose of the matrix in float.
    Zq::ZqMatrix<float> enginePose(const MMatrix& m) const { return toEnginePose(toZqMatrix(m)); }
    // The engine pose back in Maya units, in double.
    MMatrix mayaPose(const Zq::ZqBaseMatrix<float>& m) const;

    float factor() const { return static_cast<float>(scale); }

    // Whether a scale can carry lengths both ways: positive, and it and its inverse are floats.
    static bool usable(double scale);
    // Whether lengths still fit a float once multiplied by the scale.
    bool lengthFits(double x, double y, double z) const;
    bool lengthFits(const MVector& v) const { return lengthFits(v.x, v.y, v.z); }
    // Whether a Maya pose fits the engine: every element a float, the translation row once scaled.
    bool poseFits(const MMatrix& m) const;
    bool poseFits(const MFloatMatrix& m) const;

    // The farthest from the origin a position may lie, and the longest a length may be, in the
    // engine's units, on either engine. Both keep positions in floats: up to 1e5 a float still
    // tells apart 1/128 of a unit, finer than the contact margins the engines keep (a few
    // hundredths), so contacts hold; beyond it bodies sink into or pass through what they land
    // on, and from 1e6 Bullet's broadphase gives up on a body's bounds. One bound for both
    // engines, so that a scene that runs on one runs alike on the other.
    static constexpr double kReach = 1e5;
    // Whether lengths, once multiplied by the scale, are finite and within kReach.
    bool withinReach(double x, double y, double z) const;
    bool withinReach(const MVector& v) const { return withinReach(v.x, v.y, v.z); }

    double scale;
};

// Whether a value can go to the engine as a float: finite, and within the float range. Checked
// before the value is narrowed, which would turn a large double into an infinity.
bool fitsFloat(double v);
bool fitsFloat(double x, double y, double z);
bool fitsFloat(const MVector& v);
bool fitsFloat(const MMatrix& m);
