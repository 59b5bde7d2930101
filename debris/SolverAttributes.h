#pragma once
// Attributes that the DebrisSolver and the GlueSolver share: the particle shape's inputs, the
// spring forces sent back to it, and the per-piece translate and rotate outputs. Each creator
// stops at the first attribute the host refuses, prints the node's message for it and returns
// that status.
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <initializer_list>

// The node's own static handles, which the creators below fill.
struct ParticleAttributes {
    MObject& event;     // ParticleEvent: the shape's per-particle collision counts
    MObject& position;  // ParticlePos, child of ParticleData
    MObject& velocity;  // ParticleVel
    MObject& mass;      // ParticleMass, not read
    MObject& deltaTime; // ParticleDeltaTime, not read
    MObject& data;      // ParticleData: the shape's fieldData
    MObject& force;     // OutParticleForce: spring forces, one per particle
};

struct PieceTransformAttributes {
    MObject &translateX, &translateY, &translateZ, &translate;
    MObject &rotateX, &rotateY, &rotateZ, &rotate;
};

// An attribute with the tag its node prints when adding it fails.
struct TaggedAttribute {
    const MObject& attribute;
    const char* tag;
};

// Adds the attributes in order through the node's `add` (its MPxNode::addAttribute); stops at
// the first failure, prints its tag and returns that status.
MStatus addTaggedAttributes(MStatus (*add)(const MObject&), std::initializer_list<TaggedAttribute> attributes);

// `nodeClass` names the node in the messages; `eventName` is how the ParticleEvent message
// names it.
MStatus createParticleAttributes(const char* nodeClass, const char* eventName, const ParticleAttributes& out);

// Both compounds are arrays whose elements go with their connections. `usesBuilder` marks them
// as filled through an array data builder.
MStatus createPieceTransformAttributes(const char* nodeClass, bool usesBuilder, const PieceTransformAttributes& out);
