#pragma once
// "rbhook": manages rigid-body simulation. It creates and chooses the current ZqSolver, hands
// debris solvers, glued pieces and collider geometry to it, bridges Maya fields to it, builds
// glue networks and glued pieces, writes the per-face type attribute and freezes the plug-in's
// nodes. Every change it makes to the scene, plug values included, goes on the call's steps, so
// undo gives back what was there and redo repeats it; the MEL global naming the current solver
// is given back with them. A flag whose target is missing says so and the command fails.
#include "commands/UndoableCommand.h"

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

class ZqRigidHook : public kx::commands::UndoableCommand {
public:
    ZqRigidHook() : UndoableCommand("rbhook") {}
    ~ZqRigidHook() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax newSyntax();

    MStatus parseArgs(const MArgList& args);

    // The current solver: the one ZqSolver whose CurrentSolverFlag is set, mirrored in the
    // MEL global $QK_CURRENTRIGIDSOLVER.
    MObject createSolver();
    MObject currentSolver();
    void setCurrentSolver(const MString& name);
    static MObject findSolverDownstream(const MObject& node);
    // Flags the solver as the only current one, on the given modifier, and, when a text is given,
    // names it in the global.
    static void makeCurrent(MDGModifier& values, const MObject& solver, const MString& globalText);
    // The MEL global naming the current solver.
    static constexpr const char* currentSolverGlobal = "$QK_CURRENTRIGIDSOLVER";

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
    void queueGeometryShapes(MDGModifier& wiring, const MObject& body, const MObject& root);
    // The glue network's particle objects and wiring, once the layer's surfaces are known.
    MObject wireGlueNetwork(const GlueLayer& layer, const MObject& parent);
    static void queueGluePieceLinks(MDGModifier& wiring, const MObject& glueSolver, unsigned int element,
                                    const MObject& solver, unsigned int& running);

    bool hasObjectName = false;
    MString objectName;
};
