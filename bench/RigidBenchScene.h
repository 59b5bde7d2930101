#pragma once
// Shared start of the rigid-body benches: the plug-in and the test source node loaded once, MEL
// that must succeed, and a new scene holding a ZqSolver fed by time1.
#include "../tests/rigid/RigidSourceNode.h"

#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <stdexcept>
#include <string>

extern "C" MStatus initializePlugin(MObject obj);

inline void runMel(const std::string& mel)
{
    if (!kx::mel::MelHost::instance().run(mel, false).ok)
        throw std::runtime_error("MEL failed: " + mel);
}

inline void startSolverScene()
{
    static bool loaded = false;
    if (!loaded) {
        kx::mel::MelHost::instance().interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
        initializePlugin(kx::dg::Registry::pluginObject("kolvex"));
        kx::dg::Registry::instance().registerNodeType("kxRigidSource", 0x7f0101, &KxRigidSource::creator,
                                                      &KxRigidSource::initialize, MPxNode::kDependNode, "kxBench");
        loaded = true;
    }
    runMel("file -f -new");
    runMel("playbackOptions -min 1 -max 1000 -ast 1 -aet 1000");
    runMel("currentTime 1");
    runMel("createNode ZqSolver -n solver");
    runMel("connectAttr time1.outTime solver.Time");
}
