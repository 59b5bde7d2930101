#pragma once
// The shapes the creation commands make, built directly as geometry.
#include "geom/NurbsCurve.h"
#include "geom/NurbsSurface.h"
#include "geom/PolyMesh.h"

namespace kx {
namespace geom {

// The largest counts the creation commands and their history nodes build, each far past what a
// scene here needs and small enough that the geometry fits in memory. Larger ones are refused.
constexpr int kMaxCircleSections = 100000;  // circle -s
constexpr int kMaxPlanePatches = 1000;      // nurbsPlane -u and -v, each
constexpr int kMaxPlaneSubdivisions = 2000; // polyPlane -sx and -sy, each
constexpr int kMaxCubeSubdivisions = 500;   // polyCube -sx, -sy and -sz, each

// A flat surface of `width` by width * lengthRatio, `patchesU` x `patchesV` spans of the given degree,
// parameters 0..1 in both directions, centred on `pivot` and facing `axis` (du x dv along it).
NurbsSurface makeNurbsPlane(double width, double lengthRatio, int degree, int patchesU, int patchesV,
                            const Vec3& axis, const Vec3& pivot);

// A circle (or arc for sweep < 360 degrees) around `center` in the plane facing `normal`, starting on the
// plane's first axis. Full circles are periodic; degree 3 CVs sit outside so the curve passes at
// `radius` at every section boundary. Sections below 1 (or below 4 for full cubic circles) are raised.
NurbsCurve makeCircle(const Vec3& center, const Vec3& normal, double sweepDegrees, double radius, int degree,
                      int sections);

// A quad grid of `width` x `height` with the given subdivisions, facing `axis`. Vertex (i, j) is
// column i along the width and row j along the height; UVs run 0..1 the same way.
bool makePolyPlane(double width, double height, int subdivX, int subdivY, const Vec3& axis, PolyMesh* out);

// A box centred on the origin, faces subdivided, outward facing, corners shared.
bool makePolyCube(double width, double height, double depth, int subdivX, int subdivY, int subdivZ, PolyMesh* out);

// Rotation taking +z to `axis` (shortest arc), applied to a vector.
Vec3 rotateFromZ(const Vec3& v, const Vec3& axis);

} // namespace geom
} // namespace kx
