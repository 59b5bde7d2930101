#pragma once
// "rbhook": manages rigid-body simulation. It creates and chooses the current ZqSolver, hands
// debris solvers, glued pieces and collider geometry to it, bridges Maya fields to it, builds
// glue networks and glued pieces, writes the per-face type attribute and freezes the plug-in's
// nodes. Node creation and wiring go on the modifiers below and are taken back by undo; plug
// values written directly (solver flags, reset, block, face types) and MEL run at once are not.
#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MObject.h>
#include <maya/MObjectArray.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

struct GlueLayer;

class ZqRigidHook : public MPxCommand {
public:
    ~ZqRigidHook() override = default;
    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override { return true; }

    static void* creator();
    static MSyntax newSyntax();

    MStatus parseArgs(const MArgList& args);

    // The current solver: the one ZqSolver whose CurrentSolverFlag is set, mirrored in the
    // MEL global $QK_CURRENTRIGIDSOLVER.
    MObject createSolver();
    MObject currentSolver();
    void setCurrentSolver(const MString& name);
    static MObject findSolverDownstream(const MObject& node);
    // Flags the solver as the only current one and, when a text is given, names it in the global.
    static void makeCurrent(const MObject& solver, const MString& globalText);

    // Debris solvers and glued pieces wired into the current solver.
    MObject attachSolver();
    MObject attachObjectsToSolver(const MStringArray& names);

    // Selected geometry as collider bodies of the current solver; ResetFlag on every body.
    void makeExternal();
    void createExternalBodies(const MObject& solver, const MObjectArray& transforms);
    void setResetFlag(bool value);

    // A body joins or leaves the bridge between a Maya field and its solver.
    void attachField(const MString& bodyName, const MString& fieldName, bool attach);
    MObject createFieldBridge(const MString& fieldName, const MObject& solver);

    // Glue networks of a layer and the pieces glued to it.
    MObject buildGlueNetwork(const MString& layerName, const MObject& parent);
    void setGlueSolverOption(const MString& layerName, int value);
    MObject createGlue(const MString& layerName);

    void createFaceType();

private:
    // The solver the global or the flags name, without creating one; null when there is none.
    MObject findCurrentSolver() const;
    void queueGeometryShapes(const MObject& body, const MObject& root);
    // The glue network's particle objects and wiring, once the layer's surfaces are known.
    MObject wireGlueNetwork(const GlueLayer& layer, const MObject& parent);
    void queueGluePieceLinks(const MObject& glueSolver, unsigned int element, const MObject& solver,
                             unsigned int& running);

    MStatus status;
    MDGModifier dgModA;   // queued MEL lines
    MDGModifier dgModB;   // dependency nodes, connections and disconnections
    MDagModifier dagModC; // transforms, shapes and queued "parent" lines
    MDGModifier dgModD;   // unused; kept so undo and redo replay the same six modifiers
    MDGModifier dgModE;   // unused
    MDagModifier dagModF; // unused
    bool hasObjectName = false;
    MString objectName;
};
