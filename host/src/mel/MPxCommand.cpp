/*
 * Gives commands their default behaviour and collects the result they report. setResult() and
 * appendToResult() write to currentResult(), the top of a stack, so a command run from inside
 * another can have a result of its own. A result is kept as numbers or as texts, with type telling
 * which; setting starts from a fresh Result, while appending builds on what is there.
 */
#include <maya/MPxCommand.h>

#include "mel/MelHost.h"

namespace {

// Takes what is set while the stack is empty, so currentResult() has something to refer to in
// every case. It is shared and keeps its content between calls.
MPxCommand::Result& fallbackResult()
{
    static MPxCommand::Result r;
    return r;
}

} // namespace

// The result of the command being run; commands can run MEL that runs other commands, so
// the dispatcher keeps a stack of them (see MelPluginCommand).
std::vector<MPxCommand::Result*>& kxResultStack()
{
    // Holds plain pointers and frees nothing: whoever pushes a result must keep it alive until it
    // is popped.
    static std::vector<MPxCommand::Result*> stack;
    return stack;
}

MPxCommand::Result& MPxCommand::currentResult()
{
    auto& stack = kxResultStack();
    return stack.empty() ? fallbackResult() : *stack.back();
}

MStatus MPxCommand::doIt(const MArgList&) { return MS::kSuccess; }
MStatus MPxCommand::undoIt() { return MS::kSuccess; }
MStatus MPxCommand::redoIt() { return MS::kSuccess; }
bool MPxCommand::isUndoable() const { return false; }
bool MPxCommand::hasSyntax() const { return true; }

void MPxCommand::clearResult() { currentResult() = Result(); }

static void setNumber(MPxCommand::MResultType type, double v)
{
    auto& r = MPxCommand::currentResult();
    r = MPxCommand::Result();
    r.type = type;
    r.numbers.push_back(v);
}

void MPxCommand::setResult(bool value) { setNumber(kLong, value ? 1 : 0); }
void MPxCommand::setResult(int value) { setNumber(kLong, value); }
void MPxCommand::setResult(double value) { setNumber(kDouble, value); }
void MPxCommand::setResult(const char* value) { setResult(MString(value)); }

void MPxCommand::setResult(const MString& value)
{
    auto& r = currentResult();
    r = Result();
    r.type = kString;
    r.texts.push_back(value);
}

void MPxCommand::setResult(const MStringArray& value)
{
    auto& r = currentResult();
    r = Result();
    r.type = kString;
    r.isArray = true;
    for (unsigned k = 0; k < value.length(); ++k)
        r.texts.push_back(value[k]);
}

void MPxCommand::setResult(const MIntArray& value)
{
    auto& r = currentResult();
    r = Result();
    r.type = kLong;
    r.isArray = true;
    for (unsigned k = 0; k < value.length(); ++k)
        r.numbers.push_back(value[k]);
}

void MPxCommand::setResult(const MDoubleArray& value)
{
    auto& r = currentResult();
    r = Result();
    r.type = kDouble;
    r.isArray = true;
    for (unsigned k = 0; k < value.length(); ++k)
        r.numbers.push_back(value[k]);
}

// Appending makes the result an array of the appended type; a text appended to a numeric
// result turns it into texts (the numbers written out), as a mixed list can only be texts.
static void appendNumber(MPxCommand::MResultType type, double v)
{
    auto& r = MPxCommand::currentResult();
    // Only a result without a type takes the new one; an existing result keeps its own and is
    // adapted below.
    if (r.type == MPxCommand::kNoArg) r.type = type;
    r.isArray = true;
    if (r.type == MPxCommand::kString) r.texts.push_back(MString(type == MPxCommand::kLong ? std::to_string(static_cast<long long>(v)) : kxFormatDouble(v)));
    else {
        // One double makes the whole list doubles: a long 1 with 2.5 appended becomes 1, 2.5 as
        // kDouble, and appending 4 afterwards leaves it kDouble.
        if (type == MPxCommand::kDouble) r.type = MPxCommand::kDouble;
        r.numbers.push_back(v);
    }
}

void MPxCommand::appendToResult(int value) { appendNumber(kLong, value); }
void MPxCommand::appendToResult(double value) { appendNumber(kDouble, value); }
void MPxCommand::appendToResult(const char* value) { appendToResult(MString(value)); }

void MPxCommand::appendToResult(const MString& value)
{
    auto& r = currentResult();
    if (r.type != kString) {
        // Has to run before type changes, since type decides how the numbers are written: longs 3
        // and 4 with "a" appended become "3", "4", "a".
        for (double n : r.numbers)
            r.texts.push_back(MString(r.type == kLong ? std::to_string(static_cast<long long>(n)) : kxFormatDouble(n)));
        r.numbers.clear();
        r.type = kString;
    }
    r.isArray = true;
    r.texts.push_back(value);
}

void MPxCommand::appendToResult(const MStringArray& value)
{
    // The first text converts any earlier numbers; an empty array changes nothing, not even the
    // type.
    for (unsigned k = 0; k < value.length(); ++k)
        appendToResult(value[k]);
}

void MPxCommand::displayInfo(const MString& text) { kx::mel::MelHost::instance().interp().info(text.str()); }
void MPxCommand::displayWarning(const MString& text) { kx::mel::MelHost::instance().interp().warning(text.str()); }
void MPxCommand::displayError(const MString& text) { kx::mel::MelHost::instance().interp().error(text.str()); }
