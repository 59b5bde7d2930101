#pragma once

#include "foundation/zq/ZqMatrix.h"

#include <NxFoundation.h>

namespace Zq {
namespace Physx {

// Our matrices are row-vector (axes in rows 0 to 2, translation in row 3), the engine's
// column-vector: the rotation block is transposed on the way in and out.
NxMat33 orientationIn(const ZqBaseMatrix<float>& m);
// The upper 3×3 taken as the engine's own rotation, without transposing.
NxMat33 rawOrientationIn(const ZqBaseMatrix<float>& m);
NxMat34 poseIn(const ZqBaseMatrix<float>& m);
// A new matrix: the transposed rotation, row 3 the translation, column 3 (0, 0, 0, 1).
ZqMatrix<float> poseOut(const NxMat34& pose);
// A shape's pose within its body from a pose matrix: the inverse of the upper 3×3 (the
// identity when that block is singular) and the translation of row 3. For a rotation the
// inverse is the transpose orientationIn gives.
NxMat34 localPoseIn(const ZqBaseMatrix<float>& m);

}  // namespace Physx
}  // namespace Zq
