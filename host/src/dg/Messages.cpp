/*
 * Routes error and warning text to a reporter or to stderr, and keeps the callbacks for scene
 * messages and conditions. Both kinds of callback share one table and one id sequence, which is
 * why MMessage can remove either by id alone. The raise functions pick the matching entries and
 * call them in registration order. The last state raised for each condition is kept as well, so it
 * can be queried between raises.
 */
#include "dg/Messages.h"
#include "dg/Refusals.h"

#include <maya/MCallbackIdArray.h>
#include <maya/MConditionMessage.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kx::dg {

namespace {

struct CallbackEntry {
    // Selects which fields count: true means conditionName and cond, false means message and
    // scene.
    bool condition = false;
    int message = 0;
    std::string conditionName;
    MSceneMessage::Callback scene = nullptr;
    MConditionMessage::Callback cond = nullptr;
    void* clientData = nullptr;
};

struct CallbackTable {
    std::map<MCallbackId, CallbackEntry> entries; // ids grow, so this is registration order
    // Starts at 1 because the add functions return 0 for failure.
    MCallbackId next = 1;
    std::map<std::string, bool> states;
};

CallbackTable& table()
{
    static CallbackTable t;
    return t;
}

Reporter g_reporter = nullptr;

} // namespace

void reportError(const MString& message)
{
    if (g_reporter)
        g_reporter(message, true);
    else
        std::fprintf(stderr, "// Error: %s\n", message.asChar());
}

void reportWarning(const MString& message)
{
    if (g_reporter)
        g_reporter(message, false);
    else
        std::fprintf(stderr, "// Warning: %s\n", message.asChar());
}

void setReporter(Reporter reporter)
{
    g_reporter = reporter;
}

void raiseSceneMessage(MSceneMessage::Message message)
{
    // The ids are copied first because a callback may add or remove entries, and erasing the
    // current one would invalidate a live iterator. Callbacks added during the raise wait for the
    // next one.
    std::vector<MCallbackId> ids;
    for (const auto& e : table().entries)
        if (!e.second.condition && e.second.message == message)
            ids.push_back(e.first);
    for (MCallbackId id : ids) {
        auto it = table().entries.find(id);
        if (it != table().entries.end()) // a callback may have removed another
            it->second.scene(it->second.clientData);
    }
}

void raiseCondition(const MString& condition, bool state)
{
    const std::string name = condition.asChar();
    // Stored before any callback runs, so one that asks for the condition's state already sees the
    // new value. Callbacks run even when the state did not change.
    table().states[name] = state;
    std::vector<MCallbackId> ids;
    for (const auto& e : table().entries)
        if (e.second.condition && e.second.conditionName == name)
            ids.push_back(e.first);
    for (MCallbackId id : ids) {
        auto it = table().entries.find(id);
        if (it != table().entries.end())
            it->second.cond(state, it->second.clientData);
    }
}

bool conditionState(const MString& condition)
{
    auto it = table().states.find(condition.asChar());
    // A condition that was never raised counts as false.
    return it != table().states.end() && it->second;
}

} // namespace kx::dg

using kx::dg::CallbackEntry;
using kx::dg::table;

MCallbackId MSceneMessage::addCallback(Message message, Callback callback, void* clientData, MStatus* status)
{
    if (!callback || message < kSceneUpdate || message >= kLast || kx::dg::refused("MSceneMessage::addCallback")) {
        if (status)
            *status = MS::kInvalidParameter;
        return 0;
    }
    CallbackEntry e;
    e.message = message;
    e.scene = callback;
    e.clientData = clientData;
    MCallbackId id = table().next++;
    table().entries[id] = e;
    if (status)
        *status = MS::kSuccess;
    return id;
}

MCallbackId MConditionMessage::addConditionCallback(const MString& condition, Callback callback,
                                                    void* clientData, MStatus* status)
{
    if (!callback || condition.length() == 0 || kx::dg::refused("MConditionMessage::addConditionCallback")) {
        if (status)
            *status = MS::kInvalidParameter;
        return 0;
    }
    CallbackEntry e;
    e.condition = true;
    e.conditionName = condition.asChar();
    e.cond = callback;
    e.clientData = clientData;
    MCallbackId id = table().next++;
    table().entries[id] = e;
    if (status)
        *status = MS::kSuccess;
    return id;
}

bool MConditionMessage::getConditionState(const MString& condition, MStatus* status)
{
    if (status)
        *status = MS::kSuccess;
    return kx::dg::conditionState(condition);
}

MStatus MMessage::removeCallback(MCallbackId id)
{
    // Erasing an unknown or already removed id removes nothing and gives kFailure.
    return table().entries.erase(id) ? MS::kSuccess : MS::kFailure;
}

MStatus MMessage::removeCallbacks(MCallbackIdArray& ids)
{
    MStatus st;
    // A failed id does not stop the loop: the remaining callbacks are still removed, and the
    // failure shows only in the final status.
    for (unsigned i = 0; i < ids.length(); ++i)
        if (!removeCallback(ids[i]))
            st = MS::kFailure;
    return st;
}
