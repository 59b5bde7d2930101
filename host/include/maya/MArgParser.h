#pragma once
#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include <string>
#include <vector>

// Parses an argument list against a syntax.
//
// Arguments are read left to right. A flag takes as many arguments as the syntax gives it,
// each converted to its declared type. The parse stops at the first problem (an unknown
// flag, a missing or unconvertible flag argument, a second use of a single-use flag, an
// object where none are allowed) and the status reports the failure. What was parsed before
// the problem stays: flags read before it are set and their arguments readable, objects met
// before it are there; the flag at fault and everything after it are not set. A wrong number
// of objects also fails the status but leaves every flag and object readable.
class OPENMAYA_EXPORT MArgParser {
public:
    MArgParser() = default;
    MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr);
    virtual ~MArgParser() = default;

    bool isFlagSet(const char* flag, MStatus* status = nullptr) const;
    unsigned int numberOfFlagUses(const char* flag) const;
    unsigned int numberOfFlagsUsed() const { return static_cast<unsigned int>(used_.size()); }
    bool isQuery(MStatus* status = nullptr) const { (void)status; return query_; }
    bool isEdit(MStatus* status = nullptr) const { (void)status; return edit_; }

    MStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, MString& result) const;
    // Arguments of the i-th use of a multi-use flag.
    MStatus getFlagArgumentList(const char* flag, unsigned int use, MArgList& result) const;

    MStatus getObjects(MStringArray& result) const;
    MStatus getCommandArgument(unsigned int index, MString& result) const;
    MStatus getCommandArgument(unsigned int index, double& result) const;
    MStatus getCommandArgument(unsigned int index, int& result) const;

    // Host side: why the parse failed (empty when it did not).
    const MString& parseError() const { return error_; }

protected:
    struct Use {
        size_t flag; // index into the syntax's flags
        std::vector<MArgList::Arg> values; // converted to the declared types
    };
    const Use* findUse(const char* flag, unsigned int use = 0) const;
    MStatus argument(const char* flag, unsigned int index, const MArgList::Arg*& out) const;

    MSyntax syntax_;
    std::vector<Use> used_;
    std::vector<MString> objects_;
    bool query_ = false;
    bool edit_ = false;
    MString error_;
};
