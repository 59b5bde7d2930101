#pragma once
// A MEL value: int, float, string, vector, matrix, or an array of one of the first four, plus
// "no value".
#include "mel/MelMatrix.h"

#include <string>
#include <variant>
#include <vector>

namespace kx::mel {

struct MelVector {
    double x = 0.0, y = 0.0, z = 0.0;
    bool operator==(const MelVector& o) const { return x == o.x && y == o.y && z == o.z; }
};

enum class MelType { Void, Int, Float, String, Vector, Matrix, IntArray, FloatArray, StringArray, VectorArray };

// Name of a type as MEL spells it ("int", "string[]", ...).
const char* melTypeName(MelType type);
bool melIsArray(MelType type);
MelType melElementType(MelType arrayType);
MelType melArrayOf(MelType elementType);

class MelValue {
public:
    using IntArray = std::vector<int>;
    using FloatArray = std::vector<double>;
    using StringArray = std::vector<std::string>;
    using VectorArray = std::vector<MelVector>;

    MelValue() = default;
    MelValue(int v) : v_(v) {}
    MelValue(bool v) : v_(v ? 1 : 0) {}
    MelValue(double v) : v_(v) {}
    MelValue(const char* v) : v_(std::string(v)) {}
    MelValue(std::string v) : v_(std::move(v)) {}
    MelValue(MelVector v) : v_(v) {}
    MelValue(MelMatrix v) : v_(std::move(v)) {}
    MelValue(IntArray v) : v_(std::move(v)) {}
    MelValue(FloatArray v) : v_(std::move(v)) {}
    MelValue(StringArray v) : v_(std::move(v)) {}
    MelValue(VectorArray v) : v_(std::move(v)) {}

    // The default value of a type: 0, 0.0, "", <<0,0,0>>, an empty array or a matrix without cells.
    static MelValue defaultOf(MelType type);

    MelType type() const { return static_cast<MelType>(v_.index()); }
    bool isVoid() const { return type() == MelType::Void; }
    bool isArray() const { return melIsArray(type()); }
    bool isNumber() const { return type() == MelType::Int || type() == MelType::Float; }

    // MEL's conversions. Strings read their leading number ("12abc" is 12, "abc" is 0);
    // numbers are written as decimal text (floats in the shortest form that reads back);
    // a vector is "x y z"; an array converts through its first element. A matrix has no
    // number (0) and writes itself as a literal, "<<1, 2; 3, 4>>".
    int asInt() const;
    double asFloat() const;
    std::string asString() const;
    MelVector asVector() const;
    // Non-zero number, or a non-empty string / array.
    bool truthy() const;

    // Converts to another type as an assignment to a variable of that type does.
    // Returns false when MEL refuses the conversion (e.g. an array into a scalar).
    bool convertTo(MelType target, MelValue& out) const;

    // Typed access; the caller has checked type().
    int& i() { return std::get<int>(v_); }
    int i() const { return std::get<int>(v_); }
    double f() const { return std::get<double>(v_); }
    const std::string& s() const { return std::get<std::string>(v_); }
    std::string& s() { return std::get<std::string>(v_); }
    const MelVector& vec() const { return std::get<MelVector>(v_); }
    const MelMatrix& mat() const { return std::get<MelMatrix>(v_); }
    MelMatrix& mat() { return std::get<MelMatrix>(v_); }
    const IntArray& ia() const { return std::get<IntArray>(v_); }
    IntArray& ia() { return std::get<IntArray>(v_); }
    const FloatArray& fa() const { return std::get<FloatArray>(v_); }
    FloatArray& fa() { return std::get<FloatArray>(v_); }
    const StringArray& sa() const { return std::get<StringArray>(v_); }
    StringArray& sa() { return std::get<StringArray>(v_); }
    const VectorArray& va() const { return std::get<VectorArray>(v_); }
    VectorArray& va() { return std::get<VectorArray>(v_); }

    // Array access by element, whatever the element type.
    size_t arraySize() const;
    MelValue element(size_t index) const;
    // Sets element `index`, growing the array with default elements; converts the value.
    bool setElement(size_t index, const MelValue& value);
    void clearArray();
    // Every element as text (a scalar gives one entry).
    StringArray asStringArray() const;

    bool operator==(const MelValue& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, int, double, std::string, MelVector, MelMatrix, IntArray, FloatArray, StringArray,
                 VectorArray>
        v_;
};

// Decimal text of a float as MEL writes it in conversions and print.
std::string melFormatFloat(double value);
// Leading number of a text, 0 when there is none.
double melParseNumber(const std::string& text);

} // namespace kx::mel
