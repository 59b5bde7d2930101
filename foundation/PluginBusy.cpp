#include "foundation/PluginBusy.h"

bool pluginBusy = false;
