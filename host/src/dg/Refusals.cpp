/*
 * Refusals are counted per call name; refused() spends one and drops the name at zero, so a name
 * absent from the map means the call goes ahead.
 */
#include "dg/Refusals.h"

#include <map>

namespace kx::dg {

namespace {

std::map<std::string, int>& pending()
{
    static std::map<std::string, int> refusals;
    return refusals;
}

} // namespace

void refuseNextCalls(const std::string& call, int count)
{
    // A count of zero or less adds nothing, while repeated requests add up.
    if (count > 0)
        pending()[call] += count;
}

bool refused(const char* call)
{
    auto it = pending().find(call);
    if (it == pending().end())
        return false;
    if (--it->second <= 0)
        pending().erase(it);
    return true;
}

void clearRefusals()
{
    pending().clear();
}

} // namespace kx::dg
