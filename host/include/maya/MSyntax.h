#pragma once
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

#include <string>
#include <vector>

// What a command accepts: flags with up to six typed arguments, and the objects that follow.
class OPENMAYA_EXPORT MSyntax {
public:
    enum MArgType {
        kInvalidArgType,
        kNoArg,
        kBoolean,
        kLong,
        kDouble,
        kString,
        kUnsigned,
        kDistance,
        kAngle,
        kTime,
        kSelectionItem,
        kLastArgType
    };
    enum MObjectFormat { kInvalidObjectFormat, kNone, kStringObjects, kSelectionList, kLastObjectFormat };

    MSyntax() = default;

    MStatus addFlag(const char* shortName, const char* longName, MArgType t1 = kNoArg, MArgType t2 = kNoArg,
                    MArgType t3 = kNoArg, MArgType t4 = kNoArg, MArgType t5 = kNoArg, MArgType t6 = kNoArg);
    MStatus makeFlagMultiUse(const char* flag);
    MStatus setObjectType(MObjectFormat format, unsigned int minimumObjects = 0);
    MStatus setObjectType(MObjectFormat format, unsigned int minimumObjects, unsigned int maximumObjects);
    void setMinObjects(unsigned int count) { minObjects_ = count; }
    void setMaxObjects(unsigned int count) { maxObjects_ = count; hasMax_ = true; }
    unsigned int minObjects() const { return minObjects_; }
    unsigned int maxObjects() const { return hasMax_ ? maxObjects_ : 0xffffffffu; }
    MObjectFormat objectType() const { return objectFormat_; }
    void useSelectionAsDefault(bool useSelection) { useSelection_ = useSelection; }
    void enableQuery(bool supportsQuery = true) { query_ = supportsQuery; }
    void enableEdit(bool supportsEdit = true) { edit_ = supportsEdit; }
    void clear();

    // Host side: the flags as declared.
    struct Flag {
        std::string shortName; // without '-'
        std::string longName;
        std::vector<MArgType> args;
        bool multiUse = false;
    };
    const std::vector<Flag>& flags() const { return flags_; }
    // The declared flag for "-x", "x", "-long" or "long"; null when there is none.
    const Flag* findFlag(const char* name) const;
    bool queryEnabled() const { return query_; }
    bool editEnabled() const { return edit_; }

private:
    std::vector<Flag> flags_;
    MObjectFormat objectFormat_ = kNone;
    unsigned int minObjects_ = 0;
    unsigned int maxObjects_ = 0;
    bool hasMax_ = false;
    bool useSelection_ = false;
    bool query_ = false;
    bool edit_ = false;
};
