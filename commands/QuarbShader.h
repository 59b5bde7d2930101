#pragma once
// "quarbshader K": gives face group K of the meshes that debris and damage nodes drive to the
// selected shading group (or the shading group of the selected material), with the wiring a
// per-face shading assignment uses: a groupId node that numbers both the node's PolyGrpId[K]
// and an object-group entry of the mesh instance, the entry and the group node's message going
// into the shading group's dagSetMembers and groupNodes.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

class QuarbShader : public kx::commands::UndoableCommand {
public:
    QuarbShader() : UndoableCommand("quarbshader") {}
    ~QuarbShader() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();

private:
    void shadeFaceGroups(const MArgList& args);
    // Moves face group K of one mesh, driven by owner, into the shading group.
    void assignFaceGroup(const MObject& mesh, const MObject& owner, int faceGroup, const MObject& shadingGroup);
    // The group node that numbers the owner's face group, made when there is none yet (on the
    // first step); sets entry to the mesh's object-group entry that carries its id, and queues
    // the lines that number them on the second.
    static MObject groupNodeFor(MDGModifier& first, MDGModifier& lines, const MObject& mesh, const MObject& owner,
                                int faceGroup, unsigned int& entry);
};
