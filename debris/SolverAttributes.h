#pragma once
// Attributes that the DebrisSolver and the GlueSolver share: the particle shape's inputs, the
// spring forces sent back to it, and the per-piece translate and rotate outputs. Each creator
// stops at the first attribute the host refuses, prints the node's message for it and returns
// that status.
#include <maya/MObject.h>
#include <maya/MStatus.h>

struct ParticleAttributes {
    MObject event;     // ParticleEvent: the shape's per-particle collision counts
    MObject position;  // ParticlePos, child of ParticleData
    MObject velocity;  // ParticleVel
    MObject mass;      // ParticleMass, not read
    MObject deltaTime; // ParticleDeltaTime, not read
    MObject data;      // ParticleData: the shape's fieldData
    MObject force;     // OutParticleForce: spring forces, one per particle
};

struct PieceTransformAttributes {
    MObject translate, translateX, translateY, translateZ;
    MObject rotate, rotateX, rotateY, rotateZ;
};

// `nodeClass` names the node in the messages; `eventName` is how the ParticleEvent message
// names it.
MStatus createParticleAttributes(const char* nodeClass, const char* eventName, ParticleAttributes& out);

// Both compounds are arrays whose elements go with their connections. `usesBuilder` marks them
// as filled through an array data builder.
MStatus createPieceTransformAttributes(const char* nodeClass, bool usesBuilder, PieceTransformAttributes& out);
