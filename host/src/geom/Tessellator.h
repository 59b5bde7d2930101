#pragma once
// Turns a NURBS surface into a triangle mesh. Standard fit: each span is split so that the chord
// height stays under `chordHeightRatio` of the chord (degree-1 spans stay whole), every grid cell
// becomes two triangles wound along du x dv, periodic seams share their vertices, and triangles whose
// middle lies outside the trimmed region are left out.
#include "geom/NurbsSurface.h"
#include "geom/PolyMesh.h"

namespace kx {
namespace geom {

struct TessellationOptions {
    double chordHeightRatio = 0.1;
    int maxSegmentsPerSpan = 16;
};

bool tessellate(const NurbsSurface& surface, const TessellationOptions& options, PolyMesh* out,
                std::string* error = nullptr);

} // namespace geom
} // namespace kx
