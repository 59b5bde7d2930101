#pragma once
// Calls of the platform that a real session can see refused but that never fail in the host on
// their own (registering menu procedures, installing message callbacks). A test names such a
// call to have its next uses refused, to see how the caller copes.
#include <string>

namespace kx::dg {

// The next `count` uses of the named call ("MFnPlugin::registerUI",
// "MSceneMessage::addCallback", "MConditionMessage::addConditionCallback") fail.
void refuseNextCalls(const std::string& call, int count = 1);
// Whether this use of the call is refused; uses up one refusal.
bool refused(const char* call);
void clearRefusals();

} // namespace kx::dg
