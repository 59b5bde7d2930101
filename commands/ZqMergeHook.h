#pragma once
// "rbmerge": folds every rigid-body solver of the scene into the first one. The debris
// solvers, glued pieces, field bridges and collider bodies of the others move to it, and the
// others are deleted. The plug-in's nodes are frozen while the network is rewired. Every step
// is on a modifier, so the merge is undone as a whole and redone as it ran: the undo queue keeps
// the commands before it, and they must find the scene they were made in.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MStatus.h>

class ZqMergeHook : public kx::commands::UndoableCommand {
public:
    ZqMergeHook() : UndoableCommand("rbmerge") {}
    ~ZqMergeHook() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();

    void mergeSolvers();
};
