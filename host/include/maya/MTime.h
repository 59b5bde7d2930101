#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <iosfwd>

// A time value with its unit. The value is kept in the unit it was given in, so value() returns exactly
// what was set; conversions and comparisons go through a common tick of 1/6000 second, in which every
// unit below is a whole number.
class OPENMAYA_EXPORT MTime {
public:
    enum Unit {
        kInvalid = 0,
        kHours,
        kMinutes,
        kSeconds,
        kMilliseconds,
        kGames,       // 15 fps
        kFilm,        // 24 fps
        kPALFrame,    // 25 fps
        kNTSCFrame,   // 30 fps
        kShowScan,    // 48 fps
        kPALField,    // 50 fps
        kNTSCField,   // 60 fps
        k2FPS,
        k3FPS,
        k4FPS,
        k5FPS,
        k6FPS,
        k8FPS,
        k10FPS,
        k12FPS,
        k16FPS,
        k20FPS,
        k40FPS,
        k75FPS,
        k80FPS,
        k100FPS,
        k120FPS,
        k125FPS,
        k150FPS,
        k200FPS,
        k240FPS,
        k250FPS,
        k300FPS,
        k375FPS,
        k400FPS,
        k500FPS,
        k600FPS,
        k750FPS,
        k1200FPS,
        k1500FPS,
        k2000FPS,
        k3000FPS,
        k6000FPS,
        kLast,
    };

    MTime() : value_(0.0), unit_(uiUnit()) {}
    // A time in the given unit; an invalid unit stands for the UI unit.
    MTime(double value, Unit unit = uiUnit());

    double value() const { return value_; }
    Unit unit() const { return unit_; }
    // This time expressed in another unit (0 for an invalid unit).
    double as(Unit unit) const;
    MStatus setValue(double value) { value_ = value; return MS::kSuccess; }
    // Keeps the value, reinterprets it in the new unit.
    MStatus setUnit(Unit unit);

    // Arithmetic happens in the left operand's unit; a plain number is in that unit too.
    MTime operator+(const MTime& o) const { return MTime(value_ + o.as(unit_), unit_); }
    MTime operator-(const MTime& o) const { return MTime(value_ - o.as(unit_), unit_); }
    MTime operator+(double d) const { return MTime(value_ + d, unit_); }
    MTime operator-(double d) const { return MTime(value_ - d, unit_); }
    MTime operator*(double d) const { return MTime(value_ * d, unit_); }
    MTime operator/(double d) const { return MTime(value_ / d, unit_); }
    MTime& operator+=(const MTime& o) { value_ += o.as(unit_); return *this; }
    MTime& operator-=(const MTime& o) { value_ -= o.as(unit_); return *this; }
    MTime& operator+=(double d) { value_ += d; return *this; }
    MTime& operator-=(double d) { value_ -= d; return *this; }
    MTime& operator*=(double d) { value_ *= d; return *this; }
    MTime& operator/=(double d) { value_ /= d; return *this; }

    bool operator==(const MTime& o) const { return ticks() == o.ticks(); }
    bool operator!=(const MTime& o) const { return ticks() != o.ticks(); }
    bool operator<(const MTime& o) const { return ticks() < o.ticks(); }
    bool operator>(const MTime& o) const { return ticks() > o.ticks(); }
    bool operator<=(const MTime& o) const { return ticks() <= o.ticks(); }
    bool operator>=(const MTime& o) const { return ticks() >= o.ticks(); }

    // The unit times are shown in (film unless changed with currentUnit -t).
    static Unit uiUnit();
    static MStatus setUIUnit(Unit unit);
    // Ticks (1/6000 s) in one of the unit; 0 for an invalid unit.
    static double ticksPerUnit(Unit unit);

private:
    double ticks() const { return value_ * ticksPerUnit(unit_); }

    double value_;
    Unit unit_;
};

inline MTime operator+(double d, const MTime& t) { return t + d; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MTime& t);
