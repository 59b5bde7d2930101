#pragma once
// "damagehook": turns QuarbSurface set-ups into slab and sweep damage networks, manages sweep
// profiles and recoil curves, hooks the damage nodes' component outputs into downstream nodes and
// adjusts the sub and primary meshes that debris and damage nodes drive. Every change it makes to
// the scene goes on the call's steps, so undo gives back what was there and redo repeats it;
// names leave and come back with their nodes. A flag that finds nothing to work on says what it
// needed and the command fails.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>
#include <maya/MTypeId.h>

#include <utility>
#include <vector>

class ZqDamageHook : public kx::commands::UndoableCommand {
public:
    ZqDamageHook() : UndoableCommand("damagehook") {}
    ~ZqDamageHook() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax newSyntax();

    // The recording nodes of damaged meshes, known to this command by their type ids.
    static const MTypeId damageEmitId;
    static const MTypeId damageObjectId;

    MStatus parseArgs(const MArgList& args);

    // What a damage network is built from, resolved from the surface S under the transform T.
    struct Setup {
        MObject S, T;
        MObject quarbSurface; // Q
        MObject control;      // C
        MObject deform;       // D, null when C is S itself
        MObject targets[3];   // pressure, secondary and cracks surfaces, each may be null
        MObject debrisSolver; // DS
        MObject dataHandler;  // H
    };
    // The sweep-only inputs of a network; all null for a slab.
    struct SweepInputs {
        MObject path, profile, recoilCurve;
    };

    // Slab and sweep damage networks on the selection.
    void createSlabs();
    void createSweeps(const MString& profileName, int profileKind);
    MObject buildSlabNetwork(const Setup& setup);
    MObject buildSweepNetwork(const Setup& setup, const SweepInputs& sweep);

    // Lookups the network builders share.
    static bool resolveSetup(const MObject& surface, const MObject& transform, Setup& setup);
    // What a set-up that has a QuarbSurface lacks for a damage network, as a message.
    static MString whatSetupLacks(const Setup& setup);
    static void findQuarbSurface(const MObject& surface, MObject& quarbSurface, MObject& control);
    static MObject findTargetShape(const MObject& quarbSurface, unsigned int index);
    static MObject findDataHandler(const MObject& quarbSurface);
    static MObject findPrimaryDebrisSolver(const MObject& transform);

    // Profiles and the recoil curve. A usable curve is a NURBS curve shape with at least one span.
    static bool isUsableCurve(const MObject& shape, MStatus& status);
    MObject createDefaultProfile(int kind);
    MObject profilesGroup();
    MObject createRecoilCurve();
    std::vector<MObject> findSweeps(const MSelectionList& selection);
    void modifyProfile(const MString& curveName);
    void findProfile();

    // Component outputs of debris and damage nodes into the nodes downstream of their meshes.
    void hookComponents(bool edges, MString attributeName);
    std::vector<MObject> collectEmitters(MSelectionList selection);
    // The primary mesh output of such a node: element 0 of a DebrisEmit's array, the single
    // output of a damage node.
    static MPlug primaryMeshPlug(const MObject& node, const char* attribute);

    // Sub and primary mesh pairs of the selected debris and damage nodes.
    void adjustSubMeshes(int count);
    void adjustPrimaryMeshes(int value);

private:
    MObject buildNetwork(const MTypeId& fractureType, const char* role, const Setup& setup,
                         const SweepInputs& sweep);
    // Mesh pairs (a mesh and its templated reference) under a node's group transform, fed by the
    // given (output, reference output) plugs; and the deletion of the pairs outputs feed.
    void createMeshPairs(const MObject& node, const MObject& group,
                         const std::vector<std::pair<MPlug, MPlug>>& outputs, bool sub);
    void deleteMeshPairs(const std::vector<MPlug>& outputs);
    // The nodes the adjusters work on; none refuses the flag.
    std::vector<MObject> selectedEmitters(const char* flag);
    void redone() override;
    void clearResult() override;

    MStatus status;
    MString recoilCurveName;
    bool hasObjectName = false;
    MString objectName;
    // A default profile's MEL selects the curve; redo gives the selection back as doIt left it.
    bool profileMade = false;
    MSelectionList selectionAfter;
};
