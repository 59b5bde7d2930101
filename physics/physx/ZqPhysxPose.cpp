#include "physics/physx/ZqPhysxPose.h"

namespace Zq {
namespace Physx {

NxMat33 orientationIn(const ZqBaseMatrix<float>& m)
{
    NxMat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = m.at(j, i);
    return r;
}

NxMat33 rawOrientationIn(const ZqBaseMatrix<float>& m)
{
    NxMat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = m.at(i, j);
    return r;
}

NxMat34 poseIn(const ZqBaseMatrix<float>& m)
{
    return NxMat34(orientationIn(m), NxVec3(m.at(3, 0), m.at(3, 1), m.at(3, 2)));
}

ZqMatrix<float> poseOut(const NxMat34& pose)
{
    ZqMatrix<float> m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.at(r, c) = pose.M(c, r);
    m.at(3, 0) = pose.t.x;
    m.at(3, 1) = pose.t.y;
    m.at(3, 2) = pose.t.z;
    return m;
}

NxMat34 localPoseIn(const ZqBaseMatrix<float>& m)
{
    auto a = [&](int r, int c) { return m.at(r, c); };
    // Cofactors of the 3×3 block; the adjugate is their transpose.
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    NxMat34 pose;
    if (det != 0.0f) {
        const float inv = 1.0f / det;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                pose.M(r, c) = cof[c][r] * inv;
    }
    pose.t.set(m.at(3, 0), m.at(3, 1), m.at(3, 2));
    return pose;
}

}  // namespace Physx
}  // namespace Zq
