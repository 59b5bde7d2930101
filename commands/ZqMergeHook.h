#pragma once
// "rbmerge": folds every rigid-body solver of the scene into the first one. The debris
// solvers, glued pieces, field bridges and collider bodies of the others move to it, and the
// others are deleted. The plug-in's nodes are frozen while the network is rewired.
#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

class ZqMergeHook : public MPxCommand {
public:
    ~ZqMergeHook() override = default;
    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override { return false; }

    static void* creator();

    void mergeSolvers();

private:
    MStatus status;
    MDGModifier dgModA;   // suspend and resume lines
    MDGModifier dgModB;   // every disconnection and connection of the merge
    MDagModifier dagModC; // deletion of the merged solvers
};
