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

    double scale;
};

// Whether every element or component is a finite number.
bool isFinite(const MMatrix& m);
bool isFinite(const MFloatMatrix& m);
bool isFinite(const MVector& v);
bool isFinite(double x, double y, double z);
