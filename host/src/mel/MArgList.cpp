/*
 * Holds command arguments as tagged values and converts them on request. The numeric addArg
 * overloads store a number and its text together, so a reader can answer from whichever form fits.
 * A failed read gives false, 0 or an empty string, and only the optional status tells that from a
 * real value.
 */
#include <maya/MArgList.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool textToNumber(const MString& text, double& out)
{
    const char* p = text.asChar();
    // With empty text strtod stops at the terminator at once, which the check below would take for
    // a complete number.
    if (!*p) return false;
    char* end = nullptr;
    out = std::strtod(p, &end);
    // The whole text must be used: "12abc" stops at the a and fails, and "1e999" overflows to
    // infinity and fails too.
    return *end == '\0' && std::isfinite(out);
}

// One leading dash is dropped on either side, so "-x" and "x" match; a null or empty name matches
// nothing.
bool sameFlag(const MString& arg, const char* name)
{
    if (!name || !*name) return false;
    const char* a = arg.asChar();
    if (*a == '-') ++a;
    if (*name == '-') ++name;
    return std::strcmp(a, name) == 0;
}

} // namespace

unsigned int MArgList::length(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return static_cast<unsigned int>(args_.size());
}

bool MArgList::asBool(unsigned int index, MStatus* status) const
{
    const Arg* a = at(index);
    MStatus st = MS::kSuccess;
    bool v = false;
    if (!a) {
        st = MS::kFailure;
    } else if (a->kind == Kind::Int || a->kind == Kind::Double) {
        v = a->number != 0.0;
    } else {
        const std::string& t = a->text.str();
        if (t == "true" || t == "on" || t == "yes" || t == "1") v = true;
        else if (t == "false" || t == "off" || t == "no" || t == "0") v = false;
        else st = MS::kFailure;
    }
    if (status) *status = st;
    return v;
}

int MArgList::asInt(unsigned int index, MStatus* status) const
{
    const Arg* a = at(index);
    double d = 0.0;
    bool ok = a && (a->kind == Kind::Int || a->kind == Kind::Double ? (d = a->number, true)
                                                                     : a->kind == Kind::String && textToNumber(a->text, d));
    // Fractions and values outside the range of int are refused before the cast: "3.0" gives 3,
    // 2.5 fails.
    ok = ok && d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0;
    if (status) *status = ok ? MS::kSuccess : MS::kFailure;
    return ok ? static_cast<int>(d) : 0;
}

double MArgList::asDouble(unsigned int index, MStatus* status) const
{
    const Arg* a = at(index);
    double d = 0.0;
    bool ok = a && (a->kind == Kind::Int || a->kind == Kind::Double ? (d = a->number, true)
                                                                     : a->kind == Kind::String && textToNumber(a->text, d));
    if (status) *status = ok ? MS::kSuccess : MS::kFailure;
    return ok ? d : 0.0;
}

MString MArgList::asString(unsigned int index, MStatus* status) const
{
    const Arg* a = at(index);
    if (status) *status = a ? MS::kSuccess : MS::kFailure;
    return a ? a->text : MString();
}

unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const
{
    // A string argument that merely looks like a flag is passed over; the first match wins.
    for (unsigned int k = 0; k < args_.size(); ++k)
        if (args_[k].kind == Kind::Flag && (sameFlag(args_[k].text, shortFlag) || sameFlag(args_[k].text, longFlag)))
            return k;
    return kInvalidArgIndex;
}

MArgList& MArgList::addArg(bool value) { return addArg(value ? 1 : 0); }

MArgList& MArgList::addArg(int value)
{
    Arg a;
    a.kind = Kind::Int;
    a.number = value;
    a.text = MString(std::to_string(value));
    args_.push_back(a);
    return *this;
}

MArgList& MArgList::addArg(double value)
{
    Arg a;
    a.kind = Kind::Double;
    a.number = value;
    a.text = MString(kxFormatDouble(value));
    args_.push_back(a);
    return *this;
}

MArgList& MArgList::addArg(const MString& value)
{
    Arg a;
    a.kind = Kind::String;
    a.text = value;
    // A local takes the result because textToNumber writes to it even on failure: "12abc" leaves
    // 12 here, and a.number stays untouched.
    double d;
    if (textToNumber(value, d)) a.number = d;
    args_.push_back(a);
    return *this;
}
