#pragma once
// "ParticleDyn": finds the child of a named DAG object whose name begins with "DParticle" and
// selects it or returns its full DAG path. It changes nothing else in the scene; a name it cannot
// find a child of says so and the command fails.
#include "commands/UndoableCommand.h"

#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

class ParticleDyn : public kx::commands::UndoableCommand {
public:
    ParticleDyn() : UndoableCommand("ParticleDyn") {}
    ~ParticleDyn() override = default;
    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax newSyntax();

    MStatus parseArgs(const MArgList& args);
    void findParticleChild(const MString& objectName, bool select);
};
