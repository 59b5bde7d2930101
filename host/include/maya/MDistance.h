#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>

// A length with its unit. Internally the host works in centimetres; the UI unit is what users type.
class OPENMAYA_EXPORT MDistance {
public:
    enum Unit {
        kInvalid = 0,
        kInches,
        kFeet,
        kYards,
        kMiles,
        kMillimeters,
        kCentimeters,
        kKilometers,
        kMeters,
        kLast,
    };

    MDistance() : value_(0.0), unit_(kCentimeters) {}
    MDistance(double value, Unit unit = kCentimeters) : value_(value), unit_(unit) {}

    double value() const { return value_; }
    Unit unit() const { return unit_; }
    MStatus setValue(double value) { value_ = value; return MS::kSuccess; }
    MStatus setUnit(Unit unit);
    // This length expressed in another unit (0 for an invalid unit).
    double as(Unit unit) const;
    double asInches() const { return as(kInches); }
    double asFeet() const { return as(kFeet); }
    double asYards() const { return as(kYards); }
    double asMiles() const { return as(kMiles); }
    double asMillimeters() const { return as(kMillimeters); }
    double asCentimeters() const { return as(kCentimeters); }
    double asKilometers() const { return as(kKilometers); }
    double asMeters() const { return as(kMeters); }

    static Unit uiUnit();
    static MStatus setUIUnit(Unit unit);
    static Unit internalUnit() { return kCentimeters; }
    static double uiToInternal(double value);
    static double internalToUI(double value);
    // Centimetres in one of the unit; 0 for an invalid unit.
    static double centimetersPerUnit(Unit unit);

private:
    double value_;
    Unit unit_;
};
