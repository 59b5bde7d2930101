#pragma once
// Dispatch of the commands plug-ins register with MFnPlugin::registerCommand.
#include "mel/MelCommandTable.h"

#include <maya/MArgList.h>

namespace kx::mel {

// The command-table entry for a registered plug-in command (added on first use); null
// when no plug-in registered the name.
const MelCommand* resolvePluginCommand(const std::string& name);

// The MEL arguments as the command's MArgList.
MArgList melToArgList(const MelArgList& args);

} // namespace kx::mel
