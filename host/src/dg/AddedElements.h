#pragma once
// Undo of a connection gives back the array elements as they were: an element that only the
// connection added (the next free slot of an array) goes again with it.
#include <maya/MPlug.h>

namespace kx::dg {

// The outermost array element on the way from a plug up to its attribute that the scene does not
// hold yet (a connection to or from the plug would add it); a null plug when all are there.
MPlug missingElement(const MPlug& plug);
// Removes an element that missingElement named before a connection, unless something below it
// is still connected.
void dropAddedElement(const MPlug& element);

} // namespace kx::dg
