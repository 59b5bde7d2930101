/*
 * Checks attribute names and builds attributes from those that pass.
 */
#include "dg/AttrFn.h"

#include "dg/Messages.h"

#include <cctype>

namespace kx::dg {

bool validAttributeName(const std::string& s)
{
    if (s.empty())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Digits are refused in first place only, so "a1" passes and "1a" fails. Bytes above 127
        // fail even if the locale calls them letters.
        if (!(std::isalpha(c) || c == '_' || (i > 0 && std::isdigit(c))) || c > 127)
            return false;
    }
    return true;
}

std::shared_ptr<Attribute> newAttribute(AttrKind kind, const MString& longName, const MString& shortName,
                                        MStatus* status)
{
    std::string ln = longName.asChar(), sn = shortName.asChar();
    // An empty short name is accepted because the Attribute constructor then uses the long name.
    if (!validAttributeName(ln) || (!sn.empty() && !validAttributeName(sn))) {
        reportError(MString("invalid attribute name \"") + longName + "\"");
        if (status)
            *status = MS::kInvalidParameter;
        return nullptr;
    }
    if (status)
        *status = MS::kSuccess;
    return std::make_shared<Attribute>(kind, ln, sn);
}

} // namespace kx::dg
