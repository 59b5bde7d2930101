// A solver node wired the way the debris and glue solvers are: it reads the shape's fieldData
// and event, emits through MEL, and sends spring-like forces back on inputForce one evaluation
// late. The loop must run each node once per frame and keep particle indices stable.
#include "DynamicsTestSupport.h"

#include "dag/Hierarchy.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MGlobal.h>
#include <maya/MPxNode.h>

namespace {

// Runs a small solver node in a loop with a particle shape to check how often each is evaluated
// and when its results arrive. In each frame the shape publishes fieldData and event, and the
// solver reads them, emits one particle through MEL and hands out the forces it stored the
// evaluation before. The shape takes those forces in on inputForce, which closes the cycle; the
// delay lets the solver answer without needing the shape's new state first. The attribute handles
// and the path are static, so the type must be registered and the path set before the first frame.
class LoopSolver : public MPxNode {
public:
    static void* creator() { return new LoopSolver(); }
    static MStatus initialize()
    {
        MFnUnitAttribute unit;
        time = unit.create("Time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute typed;
        pos = typed.create("ParticlePos", "ppos", MFnData::kVectorArray);
        vel = typed.create("ParticleVel", "pvel", MFnData::kVectorArray);
        mass = typed.create("ParticleMass", "pmas", MFnData::kDoubleArray);
        MObject dt = unit.create("ParticleDeltaTime", "ptim", MFnUnitAttribute::kTime, 0.0);
        MFnCompoundAttribute compound;
        data = compound.create("ParticleData", "pdat");
        // The compound is connected as a whole to the shape's fieldData, so its children follow
        // that layout: positions, velocities, masses and time step.
        compound.addChild(pos);
        compound.addChild(vel);
        compound.addChild(mass);
        compound.addChild(dt);
        event = typed.create("ParticleEvent", "pevt", MFnData::kDoubleArray);
        force = typed.create("OutParticleForce", "opf", MFnData::kVectorArray);
        // Applies to the attribute this function set created last, so only the force becomes
        // read-only.
        typed.setWritable(false);
        for (const MObject& a : {time, data, event, force})
            addAttribute(a);
        // Only time is declared to affect the force; the particle inputs are pulled inside
        // compute.
        return attributeAffects(time, force);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != force)
            return MS::kUnknownParameter;
        ++computes;
        // Last evaluation's forces go out first, as the solvers do.
        block.outputValue(force).set(MFnVectorArrayData().create(previous));
        // Must come before the particle inputs are read. Reading them evaluates the shape, which
        // asks for this very force again; a clean plug answers with the value just set instead of
        // entering compute a second time.
        block.setClean(force);
        // The value itself is not used; asking for it evaluates the time input.
        block.inputValue(time);
        MFnDoubleArrayData events(block.inputValue(event).data());
        MFnVectorArrayData positions(block.inputValue(data).child(pos).data());
        eventSeen = events.length();
        bound = positions.length();
        // The height is the number of this evaluation, so the y values later tell in which order
        // the particles were emitted.
        MGlobal::executeCommand(MString("emit -object ") + path + " -position 0 " + double(computes) + " 0");
        // Sized to the particles bound now and kept for the next evaluation, since this one's
        // output has already been set.
        previous.setLength(bound);
        for (unsigned i = 0; i < bound; ++i)
            previous[i] = MVector(24.0, 0, 0);
        return MS::kSuccess;
    }
    static MObject time, data, pos, vel, mass, event, force;
    static MString path;
    int computes = 0;
    unsigned bound = 0, eventSeen = 0;
    MVectorArray previous;
};
MObject LoopSolver::time, LoopSolver::data, LoopSolver::pos, LoopSolver::vel, LoopSolver::mass, LoopSolver::event,
    LoopSolver::force;
MString LoopSolver::path;

class SolverLoop : public DynamicsTest {};

TEST_F(SolverLoop, EachNodeRunsOncePerFrameAndEmitsArriveOneFrameLate)
{
    auto& reg = kx::dg::Registry::instance();
    // The registry is shared by the whole process, so the type may still be there when the test is
    // repeated.
    if (!reg.findType("loopSolver")) {
        ASSERT_TRUE(reg.registerNodeType("loopSolver", 0x7e57e2, &LoopSolver::creator, &LoopSolver::initialize,
                                         MPxNode::kDependNode, "dynamicsTests"));
    }
    // Starts empty, so each particle seen below comes from the solver.
    const MObject shape = makeParticles(MVectorArray());
    addPerParticle(shape, "event");
    LoopSolver::path = MString("|") + nameOf(kx::dag::Hierarchy::instance().parents(shape).at(0)).c_str() + "|" +
                       nameOf(shape).c_str();
    const MObject solverNode = graph().createNode("loopSolver", "solver1");
    // px leads from the graph's node to the LoopSolver behind it, whose counters the loop reads.
    auto* solver = static_cast<LoopSolver*>(kx::dg::nodeOf(solverNode)->px);
    connect("time1.outTime", "solver1.Time");
    connect("particleShape1.fieldData", "solver1.ParticleData");
    connect("particleShape1.event", "solver1.ParticleEvent");
    connect("solver1.OutParticleForce", "particleShape1.inputForce[0]");

    for (int f = 1; f <= 6; ++f) {
        frame(f);
        // A re-entry through the cycle would raise the count above the frame number.
        EXPECT_EQ(solver->computes, f) << "frame " << f;
        // The shape appends the solver's emits of earlier frames; the solver binds what the
        // shape publishes for the fields, after that step's new particles.
        EXPECT_EQ(solver->bound, static_cast<unsigned>(f - 1)) << "frame " << f;
        EXPECT_EQ(solver->eventSeen, solver->bound) << "frame " << f;
        // The emit made in frame 1 arrives in frame 2, so frame f shows f - 1 particles.
        EXPECT_EQ(plug("particleShape1.count").asInt(), f - 1) << "frame " << f;
    }
    const MVectorArray p = vectors("particleShape1.position");
    // Six emits but five arrivals: the one made in frame 6 is still waiting.
    ASSERT_EQ(p.length(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(p[i].y, i + 1.0) << "in the order emitted";
    // The emits give no velocity, so movement along x can only come from inputForce.
    EXPECT_GT(p[0].x, 0.0) << "the solver's forces reach the shape";
    EXPECT_TRUE(messages().empty()) << messages();
}

} // namespace
