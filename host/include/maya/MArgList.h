#pragma once
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

#include <vector>

class MIntArray;
class MDoubleArray;

// The arguments a command was called with, in order: flags (with their '-'), numbers and
// texts as MEL passed them.
class OPENMAYA_EXPORT MArgList {
public:
    static const unsigned int kInvalidArgIndex = 0xffffffffu;

    MArgList() = default;

    unsigned int length(MStatus* status = nullptr) const;
    bool asBool(unsigned int index, MStatus* status = nullptr) const;
    int asInt(unsigned int index, MStatus* status = nullptr) const;
    double asDouble(unsigned int index, MStatus* status = nullptr) const;
    MString asString(unsigned int index, MStatus* status = nullptr) const;
    // Index of a flag given by its short or long name (with or without '-'), or kInvalidArgIndex.
    unsigned int flagIndex(const char* shortFlag, const char* longFlag = nullptr) const;

    MArgList& addArg(bool value);
    MArgList& addArg(int value);
    MArgList& addArg(double value);
    MArgList& addArg(const MString& value);

    // Host side: the kind of each argument.
    enum class Kind { Int, Double, String, Flag };
    struct Arg {
        Kind kind = Kind::String;
        double number = 0.0;
        MString text;
    };
    void append(const Arg& arg) { args_.push_back(arg); }
    const Arg* at(unsigned int index) const { return index < args_.size() ? &args_[index] : nullptr; }

private:
    std::vector<Arg> args_;
};
