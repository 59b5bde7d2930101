/*
 * Particle data is copied out of the node's data block into member arrays, and the spring solver
 * works from those copies. The owner calls bind first, because the particle count and the size of
 * the force array both follow from the bound positions. Springs sit in three parallel arrays, one
 * entry per addSpring call, and stay until clearSprings. New particles travel the other way, as a
 * MEL command, so they show up here only through a later bind.
 */
#include "debris/ZqParticle.h"

#include <maya/MGlobal.h>

ZqParticle::ZqParticle() : QuarbObject(MDataHandle(), 0)
{
    springFirst.setSizeIncrement(100);
    springSecond.setSizeIncrement(100);
    restLengths.setSizeIncrement(100);
    forces.setSizeIncrement(100);
}

ZqParticle::~ZqParticle() = default;

MStatus ZqParticle::bind(MString name, MDataHandle position, MDataHandle velocity, MDataHandle eventCount)
{
    objectName = name;
    // With skipInput set the name is still updated, but the arrays keep the particles of the
    // previous bind.
    if (skipInput)
        return MS::kSuccess;
    positionData.setObject(position.data());
    velocityData.setObject(velocity.data());
    eventData.setObject(eventCount.data());
    // Copied into the arrays of the last evaluation, whose blocks are reused; a handle without
    // data reads as no particles.
    if (!positionData.copyTo(positions))
        positions.clear();
    if (!velocityData.copyTo(velocities))
        velocities.clear();
    if (!eventData.copyTo(events))
        events.clear();
    return MS::kSuccess;
}

unsigned ZqParticle::emitParticle(MPoint position, MVector velocity, int debrisType, int rigidID)
{
    // Without a shape there is nothing to emit into; an empty -object would not name one.
    if (objectName.length() == 0)
        return positions.length();
    auto appendTriple = [](MString& text, double x, double y, double z) {
        text += x;
        text += " ";
        text += y;
        text += " ";
        text += z;
    };
    MString line = "emit -object ";
    line += objectName;
    line += " -position ";
    appendTriple(line, position.x, position.y, position.z);
    line += " -attribute velocity -vectorValue ";
    appendTriple(line, velocity.x, velocity.y, velocity.z);
    line += " -attribute debrisType -floatValue ";
    line += static_cast<double>(debrisType);
    line += " -attribute rigidID -floatValue ";
    line += static_cast<double>(rigidID);
    // The two flags turn off echoing and undo recording for this command.
    MGlobal::executeCommand(line, false, false);
    return positions.length();
}

void ZqParticle::addSpring(int i, MVector positionI, MVector, int j, MVector positionJ, MVector)
{
    springFirst.append(i);
    springSecond.append(j);
    restLengths.append((positionI - positionJ).length());
}

void ZqParticle::computeSpringForces(double stiffness, double damping)
{
    const unsigned n = positions.length();
    // Sized before the early return, so forces matches the bound particle count even when no
    // spring is evaluated.
    forces.setLength(n);
    for (unsigned p = 0; p < n; ++p)
        forces[p] = MVector(0.0, 0.0, 0.0);
    const unsigned springs = springFirst.length();
    if (n < springs)
        return;
    for (unsigned k = 0; k < springs; ++k) {
        const int i = springFirst[k];
        const int j = springSecond[k];
        // Particles that died, or that the shape has not taken in yet, have no spring force.
        if (i < 0 || j < 0 || static_cast<unsigned>(i) >= n || static_cast<unsigned>(j) >= n)
            continue;
        const MVector d = positions[static_cast<unsigned>(i)] - positions[static_cast<unsigned>(j)];
        double l = d.length();
        // Particles at the same spot would otherwise divide by zero in the damping term.
        if (l == 0.0)
            l = 0.0001;
        const double stretch = (l - restLengths[k]) * stiffness;
        const MVector dv = copyVectorAt(i) - copyVectorAt(j);
        // dv * d is a dot product, so dividing by l leaves the speed at which the pair separates;
        // sideways motion is not damped.
        const double damp = (dv * d) * damping / l;
        // With rest length 2, current length 3, stiffness 10 and no relative motion, stretch is
        // 10: i is pulled towards j with force 10, and j towards i equally. A compressed spring
        // changes the sign and pushes them apart.
        const MVector f = d.normal() * -(damp + stretch);
        forces[static_cast<unsigned>(i)] += f;
        forces[static_cast<unsigned>(j)] -= f;
    }
}

void ZqParticle::clearSprings()
{
    springFirst.clear();
    springSecond.clear();
    restLengths.clear();
    forces.clear();
}
