#include "mel/MelValue.h"

#include <maya/MString.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kx::mel {

const char* melTypeName(MelType type)
{
    switch (type) {
    case MelType::Void: return "void";
    case MelType::Int: return "int";
    case MelType::Float: return "float";
    case MelType::String: return "string";
    case MelType::Vector: return "vector";
    case MelType::Matrix: return "matrix";
    case MelType::IntArray: return "int[]";
    case MelType::FloatArray: return "float[]";
    case MelType::StringArray: return "string[]";
    case MelType::VectorArray: return "vector[]";
    }
    return "?";
}

bool melIsArray(MelType type) { return type >= MelType::IntArray; }

MelType melElementType(MelType t)
{
    switch (t) {
    case MelType::IntArray: return MelType::Int;
    case MelType::FloatArray: return MelType::Float;
    case MelType::StringArray: return MelType::String;
    case MelType::VectorArray: return MelType::Vector;
    default: return t;
    }
}

MelType melArrayOf(MelType t)
{
    switch (t) {
    case MelType::Int: return MelType::IntArray;
    case MelType::Float: return MelType::FloatArray;
    case MelType::String: return MelType::StringArray;
    case MelType::Vector: return MelType::VectorArray;
    default: return t;
    }
}

std::string melFormatFloat(double value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return kxFormatDouble(value);
}

double melParseNumber(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) return 0.0;
    // strtod also reads "inf", "nan" and hex; MEL only reads decimal numbers.
    if (!std::isfinite(v)) {
        char c = *p == '-' || *p == '+' ? p[1] : p[0];
        if (c != '.' && (c < '0' || c > '9')) return 0.0;
    }
    return v;
}

static int clampToInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

MelValue MelValue::defaultOf(MelType type)
{
    switch (type) {
    case MelType::Void: return MelValue();
    case MelType::Int: return MelValue(0);
    case MelType::Float: return MelValue(0.0);
    case MelType::String: return MelValue(std::string());
    case MelType::Vector: return MelValue(MelVector{});
    case MelType::Matrix: return MelValue(MelMatrix{});
    case MelType::IntArray: return MelValue(IntArray{});
    case MelType::FloatArray: return MelValue(FloatArray{});
    case MelType::StringArray: return MelValue(StringArray{});
    case MelType::VectorArray: return MelValue(VectorArray{});
    }
    return MelValue();
}

int MelValue::asInt() const
{
    switch (type()) {
    case MelType::Int: return i();
    case MelType::Float: return clampToInt(f());
    case MelType::String: return clampToInt(melParseNumber(s()));
    case MelType::Vector: return clampToInt(std::sqrt(vec().x * vec().x + vec().y * vec().y + vec().z * vec().z));
    default: return arraySize() ? element(0).asInt() : 0;
    }
}

double MelValue::asFloat() const
{
    switch (type()) {
    case MelType::Int: return i();
    case MelType::Float: return f();
    case MelType::String: return melParseNumber(s());
    case MelType::Vector: return std::sqrt(vec().x * vec().x + vec().y * vec().y + vec().z * vec().z);
    default: return arraySize() ? element(0).asFloat() : 0.0;
    }
}

std::string MelValue::asString() const
{
    switch (type()) {
    case MelType::Void: return std::string();
    case MelType::Int: return std::to_string(i());
    case MelType::Float: return melFormatFloat(f());
    case MelType::String: return s();
    case MelType::Vector:
        return melFormatFloat(vec().x) + " " + melFormatFloat(vec().y) + " " + melFormatFloat(vec().z);
    case MelType::Matrix: return melFormatMatrix(mat(), false);
    default: return arraySize() ? element(0).asString() : std::string();
    }
}

MelVector MelValue::asVector() const
{
    switch (type()) {
    case MelType::Vector: return vec();
    case MelType::Matrix: {
        const MelMatrix& m = mat();
        if (m.rows == 1 && m.columns == 3) return MelVector{m.cells[0], m.cells[1], m.cells[2]};
        return MelVector{};
    }
    case MelType::String: {
        // "1 2 3" reads as a vector, as MEL's string-to-vector conversion does.
        MelVector v;
        const char* p = s().c_str();
        char* end = nullptr;
        double* dst[3] = {&v.x, &v.y, &v.z};
        for (double* d : dst) {
            // Also the "<<1, 2, 3>>" form a vector prints as.
            while (*p == ' ' || *p == '\t' || *p == '<' || *p == ',')
                ++p;
            double x = std::strtod(p, &end);
            if (end == p) break;
            *d = x;
            p = end;
        }
        return v;
    }
    case MelType::FloatArray:
    case MelType::IntArray: {
        MelVector v;
        size_t n = arraySize();
        if (n > 0) v.x = element(0).asFloat();
        if (n > 1) v.y = element(1).asFloat();
        if (n > 2) v.z = element(2).asFloat();
        return v;
    }
    default: {
        double d = asFloat();
        return MelVector{d, d, d};
    }
    }
}

bool MelValue::truthy() const
{
    switch (type()) {
    case MelType::Void: return false;
    case MelType::Int: return i() != 0;
    case MelType::Float: return f() != 0.0;
    case MelType::String: return !s().empty();
    case MelType::Vector: return vec().x != 0.0 || vec().y != 0.0 || vec().z != 0.0;
    case MelType::Matrix:
        for (double x : mat().cells)
            if (x != 0.0) return true;
        return false;
    default: return arraySize() != 0;
    }
}

bool MelValue::convertTo(MelType target, MelValue& out) const
{
    const MelType from = type();
    if (from == target) {
        out = *this;
        return true;
    }
    if (from == MelType::Void) return false;
    if (from == MelType::Matrix || target == MelType::Matrix) {
        // A vector and a 1x3 matrix are the two forms of one row; nothing else converts.
        if (from == MelType::Vector) {
            MelMatrix m(1, 3);
            m.cells = {vec().x, vec().y, vec().z};
            out = MelValue(std::move(m));
            return true;
        }
        if (from != MelType::Matrix || target != MelType::Vector || mat().rows != 1 || mat().columns != 3)
            return false;
        out = MelValue(asVector());
        return true;
    }
    if (melIsArray(target)) {
        if (!melIsArray(from)) return false;
        MelValue r = defaultOf(target);
        const size_t n = arraySize();
        for (size_t k = 0; k < n; ++k)
            r.setElement(k, element(k));
        out = std::move(r);
        return true;
    }
    if (melIsArray(from)) return false;
    switch (target) {
    case MelType::Int: out = MelValue(asInt()); return true;
    case MelType::Float: out = MelValue(asFloat()); return true;
    case MelType::String: out = MelValue(asString()); return true;
    case MelType::Vector: out = MelValue(asVector()); return true;
    default: return false;
    }
}

size_t MelValue::arraySize() const
{
    switch (type()) {
    case MelType::IntArray: return ia().size();
    case MelType::FloatArray: return fa().size();
    case MelType::StringArray: return sa().size();
    case MelType::VectorArray: return va().size();
    default: return 0;
    }
}

MelValue MelValue::element(size_t k) const
{
    switch (type()) {
    case MelType::IntArray: return k < ia().size() ? MelValue(ia()[k]) : MelValue(0);
    case MelType::FloatArray: return k < fa().size() ? MelValue(fa()[k]) : MelValue(0.0);
    case MelType::StringArray: return k < sa().size() ? MelValue(sa()[k]) : MelValue(std::string());
    case MelType::VectorArray: return k < va().size() ? MelValue(va()[k]) : MelValue(MelVector{});
    default: return *this;
    }
}

bool MelValue::setElement(size_t k, const MelValue& value)
{
    if (value.isArray() || value.isVoid()) return false;
    switch (type()) {
    case MelType::IntArray:
        if (k >= ia().size()) ia().resize(k + 1, 0);
        ia()[k] = value.asInt();
        return true;
    case MelType::FloatArray:
        if (k >= fa().size()) fa().resize(k + 1, 0.0);
        fa()[k] = value.asFloat();
        return true;
    case MelType::StringArray:
        if (k >= sa().size()) sa().resize(k + 1);
        sa()[k] = value.asString();
        return true;
    case MelType::VectorArray:
        if (k >= va().size()) va().resize(k + 1);
        va()[k] = value.asVector();
        return true;
    default: return false;
    }
}

void MelValue::clearArray()
{
    switch (type()) {
    case MelType::IntArray: ia().clear(); break;
    case MelType::FloatArray: fa().clear(); break;
    case MelType::StringArray: sa().clear(); break;
    case MelType::VectorArray: va().clear(); break;
    default: break;
    }
}

MelValue::StringArray MelValue::asStringArray() const
{
    if (type() == MelType::StringArray) return sa();
    StringArray out;
    if (isArray()) {
        const size_t n = arraySize();
        out.reserve(n);
        for (size_t k = 0; k < n; ++k)
            out.push_back(element(k).asString());
    } else if (!isVoid()) {
        out.push_back(asString());
    }
    return out;
}

} // namespace kx::mel
