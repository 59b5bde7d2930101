#pragma once
// The "particle" shape: particles that integrate once per time step.
//
// Each evaluation at a new time:
//  - at or before startFrame, at the first evaluation, or when time has gone back to the
//    start, the shape returns to its initial state (position0, velocity0, mass0);
//  - otherwise it takes one step of the time since the last evaluation: it appends what its
//    emitters (newParticles[k]) hand it and what "emit" queued since the last step, publishes
//    fieldData for the fields, sums every inputForce[k] (fields feed those too), integrates
//    semi-implicitly (v += F/m dt, p += v dt), bounces off its collision geometry counting
//    "event" per particle, and publishes its arrays.
// Particles keep their order; they die only when lifespanMode gives them a lifespan. Per-particle dynamic attributes (addAttr -dt
// doubleArray / vectorArray) grow with the particles.
#include "dynamics/Collider.h"
#include "dynamics/Lifespan.h"
#include "dynamics/ParticleState.h"
#include "dynamics/PerParticleAttributes.h"
#include "nodes/DagNode.h"

#include <map>
#include <vector>

namespace kx {
namespace dg {
struct Cell;
}
namespace dynamics {

class ParticleShape : public nodes::DagNode {
public:
    static void* creator() { return new ParticleShape(); }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // Particles for the next step (what MEL "emit" does): they are appended, after what the
    // emitters give, when the shape next steps.
    void queueEmit(ParticleBatch batch);
    // Whether the shape has a per-particle value of this name (built-in or dynamic).
    bool hasPerParticleAttribute(const std::string& name, bool* isVector = nullptr) const;
    const ParticleState& state() const { return state_; }

    // The shape node behind an object (the particle shape or its transform); null otherwise.
    static ParticleShape* fromObject(const MObject& node);

    static MObject position, velocity, mass, particleId, age, worldPosition, worldVelocity, count;
    static MObject position0, velocity0, mass0;
    static MObject currentTime, startFrame, maxCount, inheritFactor, seed;
    static MObject inputForce, newParticles;
    static MObject fieldData, fieldDataPosition, fieldDataVelocity, fieldDataMass, fieldDataDeltaTime;
    static MObject collisionGeometry, collisionResilience, collisionFriction;
    static MObject lifespanMode, lifespan, lifespanRandom;

private:
    void reset(MDataBlock& block, double time);
    void step(MDataBlock& block, double time, double dt);
    unsigned prepareStep(MDataBlock& block, double time, double dt);
    void pullEmitters(double time, double dt, bool append);
    void publishFieldData(MDataBlock& block, double dt);
    void sumForces(std::vector<MVector>& forces, unsigned countBefore);
    bool updateColliders();
    void collide(const MVectorArray& from);
    void publish(MDataBlock& block, double dt);
    unsigned room(int limit) const;
    void warn(const MString& message) const;
    LifespanSettings lifespanSettings() const;

    ParticleState state_;
    std::vector<ParticleBatch> queued_;
    std::map<unsigned, Collider> colliders_;
    PerParticleAttributes attributes_;
    Lifespan lifespans_;
    double lastTime_ = 0.0;
    double startTime_ = 0.0;
    bool evaluated_ = false;
    bool stepping_ = false;
    // A step whose start (new particles, the state published for fields) was made for an
    // earlier read of fieldData; the particle count before it.
    bool prepared_ = false;
    unsigned preparedBefore_ = 0;
};

} // namespace dynamics
} // namespace kx
