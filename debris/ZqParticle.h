#pragma once
// A solver node's handle on one particle shape: the shape's per-particle positions, velocities
// and collision-event counts as they arrive in the node's data block, particle creation through
// MEL "emit", and damped springs between particle pairs whose forces the node sends back to the
// shape as its input force (one evaluation late, since the node writes the forces before it
// computes new ones).
//
// Particle indices are positions in the shape's per-particle arrays, in the order the shape
// holds them. The bound arrays are views of data the node is handed for one evaluation only:
// the owner binds again at every evaluation before anything reads them.
#include "foundation/QuarbObject.h"

#include <maya/MDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

class ZqParticle : public QuarbObject {
public:
    ZqParticle();
    virtual ~ZqParticle();
    ZqParticle(const ZqParticle&) = delete;
    ZqParticle& operator=(const ZqParticle&) = delete;

    virtual MStatus reservedA() { return MS::kSuccess; }
    virtual MStatus reservedB() { return MS::kSuccess; }
    virtual MStatus reservedC() { return MS::kSuccess; }

    // Keeps the shape's name and attaches the three function sets to the handles' data. An
    // unconnected handle reads as zero particles. Springs and forces are untouched.
    MStatus bind(MString name, MDataHandle position, MDataHandle velocity, MDataHandle eventCount);

    // Number of particles in the bound position array.
    unsigned particleCount() const { return positions.length(); }
    // Bound position and velocity of particle i; i must be below particleCount().
    MVector copyDataVectorAt(int i) const { return positions[static_cast<unsigned>(i)]; }
    MVector copyVectorAt(int i) const
    {
        return static_cast<unsigned>(i) < velocities.length() ? velocities[static_cast<unsigned>(i)] : MVector();
    }
    // Collision events of particle i so far; 0 when the shape reports none for it.
    double eventCountAt(int i) const
    {
        return static_cast<unsigned>(i) < events.length() ? events[static_cast<unsigned>(i)] : 0.0;
    }

    // Asks the shape for one new particle through MEL; the shape appends it at its next
    // evaluation. Returns the number of particles bound now, not counting it.
    unsigned emitParticle(MPoint position, MVector velocity, int debrisType, int rigidID);

    // Joins particles i and j with a spring whose rest length is the distance of the two given
    // positions. The velocities are not kept.
    void addSpring(int i, MVector positionI, MVector velocityI, int j, MVector positionJ, MVector velocityJ);

    // Recomputes `forces`: one vector per bound particle, the sum of the damped spring forces
    // acting on it. All zero while fewer particles are bound than there are springs.
    void computeSpringForces(double stiffness, double damping);

    void clearSprings();

    MFnVectorArrayData positionData;
    MFnVectorArrayData velocityData;
    MFnDoubleArrayData eventData;
    MString objectName;
    MIntArray springFirst;
    MIntArray springSecond;
    MDoubleArray restLengths;
    MVectorArray forces;

private:
    // The bound arrays, read once per bind so that per-particle reads cost nothing.
    MVectorArray positions;
    MVectorArray velocities;
    MDoubleArray events;
};
