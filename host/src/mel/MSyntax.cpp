/*
 * Holds the flags and object rules a command declares. bare() strips the leading dash before names
 * are stored or compared, so findFlag() and makeFlagMultiUse() accept "-t" and "t" alike.
 */
#include <maya/MSyntax.h>

#include <cstring>

namespace {

std::string bare(const char* name)
{
    if (!name) return std::string();
    return std::string(name[0] == '-' ? name + 1 : name);
}

} // namespace

MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType t1, MArgType t2, MArgType t3,
                         MArgType t4, MArgType t5, MArgType t6)
{
    Flag f;
    f.shortName = bare(shortName);
    f.longName = bare(longName);
    if (f.shortName.empty() && f.longName.empty()) return MS::kInvalidParameter;
    // One of the names may be empty, but neither may clash with a short or long name already
    // taken.
    if ((!f.shortName.empty() && findFlag(f.shortName.c_str())) || (!f.longName.empty() && findFlag(f.longName.c_str())))
        return MS::kFailure;
    for (MArgType t : {t1, t2, t3, t4, t5, t6}) {
        // Arguments end at the first kNoArg: kLong, kNoArg, kDouble declares a single integer.
        if (t == kNoArg) break;
        if (t <= kNoArg || t >= kLastArgType) return MS::kInvalidParameter;
        f.args.push_back(t);
    }
    // Added last, so a refused call leaves flags_ unchanged. Growing the vector can make pointers
    // from findFlag() stale.
    flags_.push_back(std::move(f));
    return MS::kSuccess;
}

MStatus MSyntax::makeFlagMultiUse(const char* flag)
{
    for (auto& f : flags_)
        if (f.shortName == bare(flag) || f.longName == bare(flag)) {
            f.multiUse = true;
            return MS::kSuccess;
        }
    return MS::kFailure;
}

MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimumObjects)
{
    if (format <= kInvalidObjectFormat || format >= kLastObjectFormat) return MS::kInvalidParameter;
    objectFormat_ = format;
    minObjects_ = minimumObjects;
    return MS::kSuccess;
}

MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimumObjects, unsigned int maximumObjects)
{
    MStatus st = setObjectType(format, minimumObjects);
    if (st) setMaxObjects(maximumObjects);
    return st;
}

void MSyntax::clear() { *this = MSyntax(); }

const MSyntax::Flag* MSyntax::findFlag(const char* name) const
{
    const std::string b = bare(name);
    // Without this test an empty name would match a flag that has only one name.
    if (b.empty()) return nullptr;
    for (const auto& f : flags_)
        if (f.shortName == b || f.longName == b) return &f;
    return nullptr;
}
