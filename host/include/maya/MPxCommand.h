#pragma once
#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

#include <vector>

// Base class of commands. The host creates one object per call, runs doIt with the call's
// arguments, and keeps the object on the undo queue when isUndoable says so (undoIt and
// redoIt then take the change back and do it again).
class OPENMAYA_EXPORT MPxCommand {
public:
    enum MResultType { kLong, kDouble, kString, kNoArg };

    MPxCommand() = default;
    virtual ~MPxCommand() = default;

    virtual MStatus doIt(const MArgList& args);
    virtual MStatus undoIt();
    virtual MStatus redoIt();
    virtual bool isUndoable() const;
    virtual bool hasSyntax() const;

    static void clearResult();
    static void setResult(bool value);
    static void setResult(int value);
    static void setResult(double value);
    static void setResult(const char* value);
    static void setResult(const MString& value);
    static void setResult(const MStringArray& value);
    static void setResult(const MIntArray& value);
    static void setResult(const MDoubleArray& value);
    static void appendToResult(int value);
    static void appendToResult(double value);
    static void appendToResult(const char* value);
    static void appendToResult(const MString& value);
    static void appendToResult(const MStringArray& value);

    static void displayInfo(const MString& text);
    static void displayWarning(const MString& text);
    static void displayError(const MString& text);

    MString commandString() const { return commandString_; }
    void setCommandString(const MString& text) { commandString_ = text; }

    // Host side: the result being built by the running command.
    struct Result {
        MResultType type = kNoArg;
        bool isArray = false;
        std::vector<double> numbers;
        std::vector<MString> texts;
    };
    static Result& currentResult();

private:
    MString commandString_;
};
