/*
 * Checks a command's arguments against its MSyntax once, in the constructor, and answers later
 * questions from what was stored. The constructor sorts the list into mode flags, flag uses and
 * objects, and passes each flag value through convert(), so the getters see values that already
 * fit the declared type. A use is stored as an index into the flags of syntax_, which findUse()
 * matches against a name. The first bad argument stops the walk; its message goes to error_, and
 * getObjects() reports failure from then on.
 */
#include <maya/MArgDatabase.h>
#include <maya/MArgParser.h>
#include <maya/MSelectionList.h>

#include <cmath>
#include <cstdlib>

namespace {

using Kind = MArgList::Kind;

const char* typeName(MSyntax::MArgType t)
{
    switch (t) {
    case MSyntax::kBoolean: return "a boolean";
    case MSyntax::kLong: return "an integer";
    case MSyntax::kUnsigned: return "an unsigned integer";
    case MSyntax::kString:
    case MSyntax::kSelectionItem: return "a string";
    default: return "a number";
    }
}

// Converts one argument to the declared type; false when it does not convert.
bool convert(const MArgList::Arg& in, MSyntax::MArgType type, MArgList::Arg& out)
{
    // A flag is never taken as a value, so a flag that lacks its argument fails instead of
    // swallowing the next flag.
    if (in.kind == Kind::Flag) return false;
    out = in;
    double d = in.number;
    const bool numeric = in.kind == Kind::Int || in.kind == Kind::Double;
    bool textNumber = false;
    if (!numeric) {
        const char* p = in.text.asChar();
        char* end = nullptr;
        d = std::strtod(p, &end);
        // The whole text has to be one finite number: "12" passes, while "", "12cm", "inf" and
        // "nan" do not.
        textNumber = *p && *end == '\0' && std::isfinite(d);
    }
    switch (type) {
    case MSyntax::kString:
    case MSyntax::kSelectionItem:
        out.kind = Kind::String;
        return true;
    case MSyntax::kBoolean: {
        // Words are tried before numbers, and text that is neither, such as "maybe", is refused.
        if (!numeric) {
            const std::string& t = in.text.str();
            if (t == "true" || t == "on" || t == "yes") d = 1;
            else if (t == "false" || t == "off" || t == "no") d = 0;
            else if (!textNumber) return false;
        }
        out.kind = Kind::Int;
        out.number = d != 0.0 ? 1 : 0;
        // The text is rewritten too, so reading "yes" back as a string gives "1".
        out.text = out.number ? "1" : "0";
        return true;
    }
    case MSyntax::kLong:
    case MSyntax::kUnsigned:
        if (!numeric && !textNumber) return false;
        // Only whole numbers pass: "3.0" is stored as 3, 2.5 is refused, and so is -1 for an
        // unsigned flag.
        if (d != std::floor(d) || d < (type == MSyntax::kUnsigned ? 0.0 : -2147483648.0) || d > 4294967295.0) return false;
        out.kind = Kind::Int;
        out.number = d;
        return true;
    default:
        if (!numeric && !textNumber) return false;
        out.kind = Kind::Double;
        out.number = d;
        return true;
    }
}

} // namespace

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status) : syntax_(syntax)
{
    auto failWith = [&](const std::string& message) {
        error_ = MString(message);
        if (status) *status = MS::kFailure;
    };
    if (status) *status = MS::kSuccess;
    const unsigned n = args.length();
    for (unsigned k = 0; k < n; ++k) {
        const MArgList::Arg& a = *args.at(k);
        if (a.kind != Kind::Flag) {
            if (syntax.objectType() == MSyntax::kNone) {
                failWith("Unexpected argument: " + a.text.str());
                return;
            }
            objects_.push_back(a.text);
            continue;
        }
        const std::string name = a.text.str();
        // A flag of this name in the syntax wins over the built-in query mode, hence the
        // findFlag() test. The mode acts from this point on: flags read earlier have already taken
        // their arguments.
        if ((name == "-q" || name == "-query") && syntax_.queryEnabled() && !syntax_.findFlag(name.c_str())) {
            query_ = true;
            continue;
        }
        if ((name == "-e" || name == "-edit") && syntax_.editEnabled() && !syntax_.findFlag(name.c_str())) {
            edit_ = true;
            continue;
        }
        const MSyntax::Flag* flag = syntax_.findFlag(name.c_str());
        if (!flag) {
            failWith("Invalid flag: " + name);
            return;
        }
        // findUse() compares flag indices, so the short and the long name count as the same flag
        // here.
        if (!flag->multiUse && findUse(name.c_str())) {
            failWith("Flag " + name + " can be used only once");
            return;
        }
        // The flag pointer has to come from the flags of syntax_ itself, because subtracting
        // pointers is only valid within one array.
        Use use{static_cast<size_t>(flag - syntax_.flags().data()), {}};
        // In query mode a flag names what to query and takes no arguments.
        const size_t wanted = query_ ? 0 : flag->args.size();
        for (size_t j = 0; j < wanted; ++j) {
            // A null v means the list ended before the flag had all its arguments; the message
            // then leaves out the "not" part.
            const MArgList::Arg* v = args.at(k + 1 + static_cast<unsigned>(j));
            MArgList::Arg converted;
            if (!v || !convert(*v, flag->args[j], converted)) {
                failWith("Flag " + name + " needs " + typeName(flag->args[j]) + " as argument " +
                         std::to_string(j + 1) + (v ? ", not \"" + v->text.str() + "\"" : ""));
                return;
            }
            use.values.push_back(converted);
        }
        // Steps over the values just taken; the loop's own ++k then moves on. With "-r 1 5 x" and
        // two declared arguments, k goes from 0 to 2 and then to 3, the object x.
        k += static_cast<unsigned>(wanted);
        used_.push_back(std::move(use));
    }
    const unsigned count = static_cast<unsigned>(objects_.size());
    if (count < syntax.minObjects())
        failWith("Too few objects: " + std::to_string(syntax.minObjects()) + " needed, " + std::to_string(count) + " given");
    else if (count > syntax.maxObjects())
        failWith("Too many objects: at most " + std::to_string(syntax.maxObjects()) + ", " + std::to_string(count) + " given");
}

// Finds one use of a flag, counted from 0, or gives null if the flag is unknown or was used less
// often.
const MArgParser::Use* MArgParser::findUse(const char* flag, unsigned int use) const
{
    const MSyntax::Flag* f = syntax_.findFlag(flag);
    if (!f) return nullptr;
    const size_t index = static_cast<size_t>(f - syntax_.flags().data());
    // The && lowers use only on a matching entry: with use 1 the first match brings it to 0 and
    // the second is returned.
    for (const auto& u : used_)
        if (u.flag == index && use-- == 0) return &u;
    return nullptr;
}

// The status tells whether the syntax knows the flag, the result whether it was given; a known but
// absent flag yields success and false.
bool MArgParser::isFlagSet(const char* flag, MStatus* status) const
{
    if (status) *status = syntax_.findFlag(flag) ? MS::kSuccess : MS::kInvalidParameter;
    return findUse(flag) != nullptr;
}

unsigned int MArgParser::numberOfFlagUses(const char* flag) const
{
    unsigned n = 0;
    while (findUse(flag, n))
        ++n;
    return n;
}

// Shared lookup behind the getFlagArgument() overloads. It reads the first use only; later ones
// are reached through getFlagArgumentList(). out is set only on success and points into used_, so
// callers test the status before reading it.
MStatus MArgParser::argument(const char* flag, unsigned int index, const MArgList::Arg*& out) const
{
    const Use* u = findUse(flag);
    if (!u || index >= u->values.size()) return MS::kFailure;
    out = &u->values[index];
    return MS::kSuccess;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, bool& result) const
{
    const MArgList::Arg* a;
    MStatus st = argument(flag, index, a);
    if (!st) return st;
    if (a->kind == Kind::String) {
        const std::string& t = a->text.str();
        if (t == "true" || t == "on" || t == "yes" || t == "1") result = true;
        else if (t == "false" || t == "off" || t == "no" || t == "0") result = false;
        else return MS::kFailure;
        return MS::kSuccess;
    }
    result = a->number != 0.0;
    return MS::kSuccess;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, int& result) const
{
    const MArgList::Arg* a;
    MStatus st = argument(flag, index, a);
    if (!st) return st;
    // Text is not parsed here, and a fraction or a value beyond the limit fails instead of being
    // cut. The test comes before the cast because casting an out-of-range double to int is
    // undefined.
    if (a->kind == Kind::String || a->number != std::floor(a->number) || std::fabs(a->number) > 2147483647.0)
        return MS::kFailure;
    result = static_cast<int>(a->number);
    return MS::kSuccess;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const
{
    int v = 0;
    MStatus st = getFlagArgument(flag, index, v);
    // Reading through the int overload lets a negative value be refused; the cast would wrap it to
    // a large number.
    if (!st || v < 0) return MS::kFailure;
    result = static_cast<unsigned int>(v);
    return MS::kSuccess;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, double& result) const
{
    const MArgList::Arg* a;
    MStatus st = argument(flag, index, a);
    if (!st) return st;
    if (a->kind == Kind::String) return MS::kFailure;
    result = a->number;
    return MS::kSuccess;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MString& result) const
{
    const MArgList::Arg* a;
    MStatus st = argument(flag, index, a);
    if (!st) return st;
    result = a->text;
    return MS::kSuccess;
}

MStatus MArgParser::getFlagArgumentList(const char* flag, unsigned int use, MArgList& result) const
{
    const Use* u = findUse(flag, use);
    if (!u) return MS::kFailure;
    result = MArgList();
    for (const auto& v : u->values)
        result.append(v);
    return MS::kSuccess;
}

MStatus MArgParser::getObjects(MStringArray& result) const
{
    result.clear();
    for (const auto& o : objects_)
        result.append(o);
    // After a parse error the objects read so far are not the whole object list.
    return error_.length() > 0 ? MS::kFailure : MS::kSuccess;
}

MStatus MArgParser::getCommandArgument(unsigned int index, MString& result) const
{
    if (index >= objects_.size()) return MS::kFailure;
    result = objects_[index];
    return MS::kSuccess;
}

MStatus MArgParser::getCommandArgument(unsigned int index, double& result) const
{
    if (index >= objects_.size()) return MS::kFailure;
    const char* p = objects_[index].asChar();
    char* end = nullptr;
    double d = std::strtod(p, &end);
    if (!*p || *end) return MS::kFailure;
    result = d;
    return MS::kSuccess;
}

MStatus MArgParser::getCommandArgument(unsigned int index, int& result) const
{
    double d;
    MStatus st = getCommandArgument(index, d);
    // Accepts "3.0" as 3 and refuses "3.5"; NaN fails too, since it compares unequal to its own
    // floor.
    if (!st || d != std::floor(d) || std::fabs(d) > 2147483647.0) return MS::kFailure;
    result = static_cast<int>(d);
    return MS::kSuccess;
}

MStatus MArgDatabase::getObjects(MSelectionList& result) const
{
    MStatus st = MS::kSuccess;
    // A name that cannot be added makes the call fail, but the others are still added, after the
    // entries already in result.
    for (const auto& o : objects_)
        if (!result.add(o)) st = MS::kFailure;
    return st;
}
