#pragma once
// Node attributes made from a table, one row each: kind, default, limits, flags and the message
// printed when the host refuses it. A node's initialize creates its rows in one order, adds
// them in another and relates them itself.
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <utility>

namespace attributes {

enum class Kind {
    Bool, Short, Int, Float, Double, Double3, Enum, Time, Surface, Curve, Mesh, ComponentList, IntArray,
    DoubleArray, String, Debris, Bake, Record, Matrix, Message, Compound,
};

enum Flags : unsigned {
    kPlain = 0,
    kKeyable = 1,
    kNotStorable = 2,
    kNotReadable = 4,
    kArray = 8,
    kWritable = 16,     // writable again (applied last)
    kNotWritable = 32,
    kHidden = 64,
    kBuilder = 128,     // uses an array data builder
};

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

struct Spec {
    MObject* handle;
    const char* longName;
    const char* shortName;
    Kind kind;
    double value;
    unsigned flags;
    double min = kUnset, max = kUnset, softMin = kUnset, softMax = kUnset;
    const char* message = nullptr; // null: "ERROR creating <node class> data attribute (<long name>)"
};

// The fields of an enum attribute, and the children of a compound one (created before it).
struct EnumFields {
    const MObject* handle;
    std::initializer_list<std::pair<const char*, short>> fields;
};
struct CompoundChildren {
    const MObject* handle;
    std::initializer_list<const MObject*> children;
};

struct Extras {
    const EnumFields* enums = nullptr;
    std::size_t enumCount = 0;
    const CompoundChildren* compounds = nullptr;
    std::size_t compoundCount = 0;
};

// Creates one attribute into *spec.handle with its limits, fields or children and flags. Only
// the creation's status decides; a refusal is printed with the row's message.
MStatus create(const Spec& spec, const char* nodeClass, const Extras& extras = {});

} // namespace attributes
