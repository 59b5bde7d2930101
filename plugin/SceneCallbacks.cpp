#include "plugin/SceneCallbacks.h"

#include "foundation/PluginBusy.h"
#include "plugin/OrphanCleanup.h"

#include <maya/MGlobal.h>

void updateWindowCallback(void*)
{
    // The window script is external; when it is missing the MEL error is all that happens.
    MGlobal::executeCommand("UpdateQuarbWindow", false, false);
}

void deleteConditionCallback(bool state, void* clientData)
{
    if (pluginBusy || state)
        return;
    if (const auto* tables = static_cast<const OrphanPassTables*>(clientData))
        cleanOrphanNodes(tables->passes, tables->linkPasses);
    else
        cleanOrphanNodes();
}
