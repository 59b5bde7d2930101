// The built-in procedures scripts lean on: strings, arrays, maths and randomness, plus the
// language-level commands print, eval, source and exists.
#include "mel/MelCommandTable.h"
#include "mel/MelError.h"
#include "mel/MelInterpreter.h"
#include "mel/MelRegex.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace kx::mel {

namespace {

void needArgs(const MelCall& c, size_t lo, size_t hi)
{
    if (c.args.size() < lo || c.args.size() > hi) {
        std::string count = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
        throw MelError(c.name + " takes " + count + " argument" + (hi == 1 ? "" : "s") + ", not " +
                       std::to_string(c.args.size()));
    }
}

const MelValue& arg(const MelCall& c, size_t k) { return c.args[k].value; }

void needNumber(const MelCall& c, size_t k)
{
    const MelValue& v = arg(c, k);
    if (!v.isNumber() && v.type() != MelType::String)
        throw MelError(c.name + ": argument " + std::to_string(k + 1) + " must be a number");
}

MelValue numeric1(MelCall& c, double (*fn)(double))
{
    needArgs(c, 1, 1);
    needNumber(c, 0);
    return MelValue(fn(arg(c, 0).asFloat()));
}

MelCommand builtin(const char* name, MelHandler fn, unsigned outArgs = 0)
{
    MelCommand cmd;
    cmd.name = name;
    cmd.handler = std::move(fn);
    cmd.flattenArrays = false;
    cmd.outArgs = outArgs;
    return cmd;
}

MelValue sizeOf(MelCall& c)
{
    needArgs(c, 1, 1);
    const MelValue& v = arg(c, 0);
    if (v.isArray()) return MelValue(static_cast<int>(v.arraySize()));
    if (v.type() == MelType::String) return MelValue(static_cast<int>(v.s().size()));
    throw MelError("size needs a string or an array");
}

MelValue clearArray(MelCall& c)
{
    needArgs(c, 1, 1);
    if (!arg(c, 0).isArray()) throw MelError("clear needs an array");
    c.args[0].value.clearArray();
    return MelValue(0);
}

MelValue tokenize(MelCall& c)
{
    needArgs(c, 2, 3);
    const std::string text = arg(c, 0).asString();
    std::string delims = " ";
    size_t outIndex = 1;
    if (c.args.size() == 3) {
        delims = arg(c, 1).asString();
        outIndex = 2;
    }
    if (arg(c, outIndex).type() != MelType::StringArray) throw MelError("tokenize stores its pieces in a string array");
    MelValue::StringArray pieces;
    std::string cur;
    for (char ch : text) {
        if (delims.find(ch) != std::string::npos) {
            if (!cur.empty()) pieces.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) pieces.push_back(std::move(cur));
    const int n = static_cast<int>(pieces.size());
    c.args[outIndex].value = MelValue(std::move(pieces));
    return MelValue(n);
}

MelValue substring(MelCall& c)
{
    needArgs(c, 3, 3);
    const std::string s = arg(c, 0).asString();
    int start = arg(c, 1).asInt(), end = arg(c, 2).asInt();
    // 1-based and inclusive; a range that does not fit is clipped.
    if (start < 1) start = 1;
    if (end > static_cast<int>(s.size())) end = static_cast<int>(s.size());
    if (start > end) return MelValue(std::string());
    return MelValue(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)));
}

MelValue match(MelCall& c)
{
    needArgs(c, 2, 2);
    MelRegex re(arg(c, 0).asString());
    size_t pos, len;
    const std::string s = arg(c, 1).asString();
    if (!re.search(s, pos, len)) return MelValue(std::string());
    return MelValue(s.substr(pos, len));
}

MelValue substitute(MelCall& c)
{
    needArgs(c, 3, 3);
    MelRegex re(arg(c, 0).asString());
    const std::string s = arg(c, 1).asString();
    size_t pos, len;
    if (!re.search(s, pos, len)) return MelValue(s);
    return MelValue(s.substr(0, pos) + arg(c, 2).asString() + s.substr(pos + len));
}

MelValue gmatch(MelCall& c)
{
    needArgs(c, 2, 2);
    return MelValue(melGlobMatch(arg(c, 0).asString(), arg(c, 1).asString()) ? 1 : 0);
}

MelValue strip(MelCall& c)
{
    needArgs(c, 1, 1);
    const std::string s = arg(c, 0).asString();
    const char* ws = " \t\n\r\f\v";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return MelValue(std::string());
    size_t b = s.find_last_not_of(ws);
    return MelValue(s.substr(a, b - a + 1));
}

MelValue changeCase(MelCall& c, bool upper)
{
    needArgs(c, 1, 1);
    std::string s = arg(c, 0).asString();
    for (char& ch : s)
        ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch)) : std::tolower(static_cast<unsigned char>(ch)));
    return MelValue(std::move(s));
}

MelValue absOf(MelCall& c)
{
    needArgs(c, 1, 1);
    const MelValue& v = arg(c, 0);
    if (v.type() == MelType::Int) return MelValue(v.i() == std::numeric_limits<int>::min() ? v.i() : std::abs(v.i()));
    if (v.type() == MelType::Vector) return MelValue(MelVector{std::fabs(v.vec().x), std::fabs(v.vec().y), std::fabs(v.vec().z)});
    needNumber(c, 0);
    return MelValue(std::fabs(v.asFloat()));
}

MelValue minMax(MelCall& c, bool isMax)
{
    needArgs(c, 2, 2);
    needNumber(c, 0);
    needNumber(c, 1);
    const MelValue &a = arg(c, 0), &b = arg(c, 1);
    if (a.type() == MelType::Int && b.type() == MelType::Int)
        return MelValue(isMax ? std::max(a.i(), b.i()) : std::min(a.i(), b.i()));
    return MelValue(isMax ? std::max(a.asFloat(), b.asFloat()) : std::min(a.asFloat(), b.asFloat()));
}

MelValue clampOf(MelCall& c)
{
    needArgs(c, 3, 3);
    for (size_t k = 0; k < 3; ++k)
        needNumber(c, k);
    const double lo = arg(c, 0).asFloat(), hi = arg(c, 1).asFloat(), v = arg(c, 2).asFloat();
    return MelValue(v < lo ? lo : v > hi ? hi : v);
}

MelValue randOf(MelCall& c)
{
    needArgs(c, 1, 2);
    if (c.args.size() == 1 && arg(c, 0).type() == MelType::Vector) {
        const MelVector m = arg(c, 0).vec();
        double x = c.interp.randomUnit() * m.x, y = c.interp.randomUnit() * m.y, z = c.interp.randomUnit() * m.z;
        return MelValue(MelVector{x, y, z});
    }
    double lo = 0.0, hi = arg(c, 0).asFloat();
    if (c.args.size() == 2) {
        lo = hi;
        hi = arg(c, 1).asFloat();
    }
    return MelValue(lo + (hi - lo) * c.interp.randomUnit());
}

MelValue seedOf(MelCall& c)
{
    needArgs(c, 1, 1);
    c.interp.seedRandom(arg(c, 0).asInt());
    return MelValue(0);
}

MelValue existsOf(MelCall& c)
{
    needArgs(c, 1, 1);
    const std::string name = arg(c, 0).asString();
    bool found = c.interp.procExists(name) ||
                 (name.find('/') == std::string::npos && !c.interp.findScript(name).empty());
    return MelValue(found ? 1 : 0);
}

MelValue stringArrayContains(MelCall& c)
{
    needArgs(c, 2, 2);
    const std::string s = arg(c, 0).asString();
    const auto list = arg(c, 1).asStringArray();
    return MelValue(std::find(list.begin(), list.end(), s) != list.end() ? 1 : 0);
}

// print writes its argument (an array one element per line) and returns the text it wrote.
MelValue printOf(MelCall& c)
{
    std::string text;
    for (const auto& a : c.args) {
        if (a.value.type() == MelType::Matrix) {
            text += melFormatMatrix(a.value.mat(), true);
        } else if (a.value.isArray()) {
            const size_t n = a.value.arraySize();
            for (size_t k = 0; k < n; ++k)
                text += a.value.element(k).asString() + "\n";
        } else {
            text += a.value.asString();
        }
    }
    c.interp.print(text);
    return MelValue(std::move(text));
}

MelValue evalOf(MelCall& c)
{
    std::string text;
    for (size_t k = 0; k < c.args.size(); ++k) {
        if (k) text += ' ';
        text += c.args[k].value.asString();
    }
    return c.interp.evaluate(text);
}

MelValue sourceOf(MelCall& c)
{
    needArgs(c, 1, 1);
    c.interp.sourceScript(arg(c, 0).asString());
    return MelValue();
}

const MelCommandRegistration registrations[] = {
    MelCommandRegistration(builtin("size", sizeOf)),
    MelCommandRegistration(builtin("clear", clearArray, 1u)),
    MelCommandRegistration(builtin("tokenize", tokenize, 0x6u)),
    MelCommandRegistration(builtin("substring", substring)),
    MelCommandRegistration(builtin("match", match)),
    MelCommandRegistration(builtin("gmatch", gmatch)),
    MelCommandRegistration(builtin("substitute", substitute)),
    MelCommandRegistration(builtin("strip", strip)),
    MelCommandRegistration(builtin("tolower", [](MelCall& c) { return changeCase(c, false); })),
    MelCommandRegistration(builtin("toupper", [](MelCall& c) { return changeCase(c, true); })),
    MelCommandRegistration(builtin("abs", absOf)),
    MelCommandRegistration(builtin("floor", [](MelCall& c) { return numeric1(c, [](double x) { return std::floor(x); }); })),
    MelCommandRegistration(builtin("ceil", [](MelCall& c) { return numeric1(c, [](double x) { return std::ceil(x); }); })),
    MelCommandRegistration(builtin("sqrt", [](MelCall& c) { return numeric1(c, [](double x) { return std::sqrt(x); }); })),
    MelCommandRegistration(builtin("sin", [](MelCall& c) { return numeric1(c, [](double x) { return std::sin(x); }); })),
    MelCommandRegistration(builtin("cos", [](MelCall& c) { return numeric1(c, [](double x) { return std::cos(x); }); })),
    MelCommandRegistration(builtin("pow", [](MelCall& c) {
        needArgs(c, 2, 2);
        needNumber(c, 0);
        needNumber(c, 1);
        return MelValue(std::pow(arg(c, 0).asFloat(), arg(c, 1).asFloat()));
    })),
    MelCommandRegistration(builtin("min", [](MelCall& c) { return minMax(c, false); })),
    MelCommandRegistration(builtin("max", [](MelCall& c) { return minMax(c, true); })),
    MelCommandRegistration(builtin("clamp", clampOf)),
    MelCommandRegistration(builtin("rand", randOf)),
    MelCommandRegistration(builtin("seed", seedOf)),
    MelCommandRegistration(builtin("exists", existsOf)),
    MelCommandRegistration(builtin("stringArrayContains", stringArrayContains)),
    MelCommandRegistration([] {
        MelCommand print = builtin("print", printOf);
        print.takesMatrices = true;
        return print;
    }()),
    MelCommandRegistration(builtin("eval", evalOf)),
    MelCommandRegistration(builtin("source", sourceOf)),
};

} // namespace

} // namespace kx::mel
