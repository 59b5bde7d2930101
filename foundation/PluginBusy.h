#pragma once

// Set while a command or the delete clean-up rebuilds or deletes parts of a network. While it is
// set the "delete" condition callback stays idle, so the clean-up never reacts to its own
// deletions or to a half-rebuilt set-up, and the Slab node does not compute. A plain flag, not a
// lock: everything that reads or writes it runs on Maya's main thread.
extern bool pluginBusy;

// Sets pluginBusy for the lifetime of the scope and clears it at the end, on every return path.
class PluginBusyScope {
public:
    PluginBusyScope() { pluginBusy = true; }
    ~PluginBusyScope() { pluginBusy = false; }
    PluginBusyScope(const PluginBusyScope&) = delete;
    PluginBusyScope& operator=(const PluginBusyScope&) = delete;
};
