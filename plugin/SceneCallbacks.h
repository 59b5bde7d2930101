#pragma once
// The callbacks the plug-in keeps installed while it is loaded.

// Asks the effect window to refresh itself after a scene update, a new scene or an import.
void updateWindowCallback(void* clientData);

// The "delete" condition's callback: when a deletion ends (state false) and no command or
// clean-up is busy, removes the plug-in nodes the deletion orphaned. The plug-in installs it
// without client data and cleans with its own passes; client data, when given, points to the
// OrphanPassTables to clean with instead.
void deleteConditionCallback(bool state, void* clientData);
