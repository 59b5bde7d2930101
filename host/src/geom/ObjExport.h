#pragma once
// Writes meshes to a Wavefront OBJ file so that a run can be looked at in any viewer: one object
// per mesh shape, world-space vertices, the current UV set where the mesh has one.
#include <maya/MDagPath.h>

#include <string>
#include <vector>

namespace kx {
namespace geom {

// Mesh shapes among (and below) the given DAG nodes, in order, each once.
std::vector<MDagPath> meshShapesIn(const std::vector<MObject>& nodes);

bool writeObj(const std::vector<MDagPath>& meshes, const std::string& path, std::string* error);

} // namespace geom
} // namespace kx
