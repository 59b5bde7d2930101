#pragma once
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MTime.h>

class MAnimCurveChange;
class MDGModifier;

// Function set on an animation curve node (animCurveTL, animCurveTA, animCurveTU, animCurveUU).
// Values are in internal units: centimetres for TL curves, radians for TA curves. Tangents and
// evaluation are described in the host's anim/AnimCurve.h; in short, linear, smooth (spline),
// clamped, flat and step tangents, constant before the first and after the last key.
class OPENMAYA_EXPORT MFnAnimCurve : public MFnDependencyNode {
public:
    enum AnimCurveType {
        kAnimCurveTA = 0, kAnimCurveTL, kAnimCurveTT, kAnimCurveTU,
        kAnimCurveUA, kAnimCurveUL, kAnimCurveUT, kAnimCurveUU, kAnimCurveUnknown
    };
    enum TangentType {
        kTangentGlobal = 0, kTangentFixed, kTangentLinear, kTangentFlat, kTangentSmooth, kTangentStep,
        kTangentSlow, kTangentFast, kTangentClamped, kTangentPlateau, kTangentStepNext, kTangentAuto
    };

    MFnAnimCurve() = default;
    MFnAnimCurve(const MObject& node, MStatus* ReturnStatus = nullptr);
    // The curve that drives the plug (its source node); fails when no curve feeds it.
    MFnAnimCurve(const MPlug& plug, MStatus* ReturnStatus = nullptr);
    MFn::Type type() const override { return MFn::kAnimCurve; }

    // A new curve of the given type, in the scene at once, through the modifier when one is given.
    MObject create(AnimCurveType animCurveType, MDGModifier* modifier = nullptr, MStatus* ReturnStatus = nullptr);
    // A new curve whose output drives the plug: TL for a distance, TA for an angle, TU otherwise.
    MObject create(const MPlug& plug, MDGModifier* modifier = nullptr, MStatus* ReturnStatus = nullptr);

    AnimCurveType animCurveType(MStatus* ReturnStatus = nullptr) const;
    bool isTimeInput(MStatus* ReturnStatus = nullptr) const;
    bool isUnitlessInput(MStatus* ReturnStatus = nullptr) const;

    unsigned int numKeys(MStatus* ReturnStatus = nullptr) const;
    unsigned int numKeyframes(MStatus* ReturnStatus = nullptr) const { return numKeys(ReturnStatus); }

    // Adds a key (a key already at that input takes the new value) and returns its index.
    // Keys added in increasing input order are appended in constant time.
    unsigned int addKey(const MTime& time, double value, TangentType tangentInType = kTangentGlobal,
                        TangentType tangentOutType = kTangentGlobal, MAnimCurveChange* change = nullptr,
                        MStatus* ReturnStatus = nullptr);
    unsigned int addKey(double unitlessInput, double value, TangentType tangentInType = kTangentGlobal,
                        TangentType tangentOutType = kTangentGlobal, MAnimCurveChange* change = nullptr,
                        MStatus* ReturnStatus = nullptr);
    MStatus addKeyframe(const MTime& time, double value, MAnimCurveChange* change = nullptr);
    MStatus addKeyframe(const MTime& time, double value, TangentType tangentInType, TangentType tangentOutType,
                        MAnimCurveChange* change = nullptr);
    MStatus remove(unsigned int index, MAnimCurveChange* change = nullptr);

    // Value at a time (time-input curves) or at an input value (unitless-input curves).
    double evaluate(const MTime& atTime, MStatus* ReturnStatus = nullptr) const;
    MStatus evaluate(const MTime& atTime, double& value, MAnimCurveChange* change = nullptr) const;
    MStatus evaluate(const double& atUnitlessInput, double& value, MAnimCurveChange* change = nullptr) const;

    MTime time(unsigned int index, MStatus* ReturnStatus = nullptr) const;
    double unitlessInput(unsigned int index, MStatus* ReturnStatus = nullptr) const;
    double value(unsigned int index, MStatus* ReturnStatus = nullptr) const;
    MStatus setValue(unsigned int index, double value, MAnimCurveChange* change = nullptr);
    bool find(const MTime& time, unsigned int& index, MStatus* ReturnStatus = nullptr) const;
    bool find(double unitlessInput, unsigned int& index, MStatus* ReturnStatus = nullptr) const;

protected:
    bool accepts(const MObject& object) const override;
};
