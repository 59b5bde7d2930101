#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>

// An angle with its unit. Internally the host works in radians; the UI unit defaults to degrees.
class OPENMAYA_EXPORT MAngle {
public:
    enum Unit {
        kInvalid = 0,
        kRadians,
        kDegrees,
        kAngMinutes,
        kAngSeconds,
        kLast,
    };

    MAngle() : value_(0.0), unit_(kRadians) {}
    MAngle(double value, Unit unit = kRadians) : value_(value), unit_(unit) {}

    double value() const { return value_; }
    Unit unit() const { return unit_; }
    MStatus setValue(double value) { value_ = value; return MS::kSuccess; }
    MStatus setUnit(Unit unit);
    // This angle expressed in another unit (0 for an invalid unit).
    double as(Unit unit) const;
    double asRadians() const { return as(kRadians); }
    double asDegrees() const { return as(kDegrees); }
    double asAngMinutes() const { return as(kAngMinutes); }
    double asAngSeconds() const { return as(kAngSeconds); }

    static Unit uiUnit();
    static MStatus setUIUnit(Unit unit);
    static Unit internalUnit() { return kRadians; }
    static double uiToInternal(double value);
    static double internalToUI(double value);
    // Radians in one of the unit; 0 for an invalid unit.
    static double radiansPerUnit(Unit unit);

private:
    double value_;
    Unit unit_;
};
