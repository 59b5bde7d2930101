#pragma once
// Host-side reporting and the points where the host raises API messages.
#include <maya/MSceneMessage.h>
#include <maya/MString.h>

namespace kx::dg {

// Prints an error the way the script editor shows it ("// Error: ...") to stderr, or hands
// it to the reporter the MEL layer installs.
void reportError(const MString& message);
void reportWarning(const MString& message);
using Reporter = void (*)(const MString& message, bool isError);
void setReporter(Reporter reporter); // null restores the default

// Runs the MSceneMessage callbacks registered for a message.
void raiseSceneMessage(MSceneMessage::Message message);
// Runs the MConditionMessage callbacks of a condition with its new state.
void raiseCondition(const MString& condition, bool state);
bool conditionState(const MString& condition);

// Raises "delete" true on construction and false on destruction.
class DeleteCondition {
public:
    DeleteCondition() { raiseCondition("delete", true); }
    ~DeleteCondition() { raiseCondition("delete", false); }
    DeleteCondition(const DeleteCondition&) = delete;
    DeleteCondition& operator=(const DeleteCondition&) = delete;
};

} // namespace kx::dg
