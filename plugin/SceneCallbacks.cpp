#include "plugin/SceneCallbacks.h"

#include "foundation/PluginBusy.h"
#include "plugin/OrphanCleanup.h"

#include <maya/MGlobal.h>

void updateWindowCallback(void*)
{
    // The window script is external; when it is missing the MEL error is all that happens.
    MGlobal::executeCommand("UpdateQuarbWindow", false, false);
}

void deleteConditionCallback(bool state, void*)
{
    if (!pluginBusy && !state)
        cleanOrphanNodes();
}
