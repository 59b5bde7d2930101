#include "SolverFixture.h"

MObject KxRigidSource::time;
MObject KxRigidSource::body;
MObject KxRigidSource::debris;
MObject KxRigidSource::constraint;
MObject KxRigidSource::inBody;
MObject KxRigidSource::inDebris;
