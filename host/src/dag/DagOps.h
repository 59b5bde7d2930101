#pragma once
// DAG operations shared by the function sets, the modifier and the MEL commands.
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace kx {
namespace dag {

// Creates a DAG node of the given type under `parent` (null: the world). A shape without a
// parent gets a new transform first, and the transform is what comes back, as on the platform.
MObject createDagNode(const MString& type, const MString& name, const MObject& parent, MStatus* status = nullptr,
                      MObject* shapeOut = nullptr);

// Full path name ("|a|b") of the first path to a node; empty for the world.
MString fullPathName(const MObject& node);

// Nodes parented below a shape (curves on a surface) live in that shape's underworld: their
// space is the surface's parameter space, and DAG walks do not enter it. The underworld root is
// the node on the node's first path directly below the shape (null outside an underworld).
bool inUnderWorld(const MObject& node);
MObject underWorldRoot(const MObject& node);

} // namespace dag
} // namespace kx
