/*
 * Fits planes and oriented boxes to strided point sets by finding the principal axes of their
 * spread. bestFitPlane builds a covariance matrix, reduces it to tridiagonal form, and has
 * solveSymmetric3 and sortEigenDecreasing turn it into ordered axes, the last of which is the
 * normal. bestFitBox makes a frame from that plane, measures it with fitExtents and may then try
 * turned copies of it. The eigen-solver works in place on one SymmetricEigen3, which has to hold
 * the tridiagonal form and the transform that led to it before the call.
 */
#include "foundation/BestFit.h"

#include <cmath>
#include <utility>

namespace {

Vec3f pointAt(const float* points, std::uint32_t stride, std::uint64_t i)
{
    // The stride counts bytes, so the offset is added to a byte pointer. Tightly packed points
    // have stride 12; a larger stride skips other vertex data.
    const float* p = reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(points) +
                                                    i * stride);
    return {p[0], p[1], p[2]};
}

float weightAt(const float* weights, std::uint32_t stride, std::uint64_t i)
{
    if (weights == nullptr)
        return 1.0f;
    return *reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(weights) +
                                           i * stride);
}

} // namespace

// Each sweep rotates neighbouring rows and columns to shrink the subdiagonal, and applies the same
// rotations to v. As v is multiplied onto, not reset, it must enter as the identity or as the
// transform of the earlier reduction.
bool solveSymmetric3(SymmetricEigen3& eigen)
{
    float* d = eigen.d;
    float* e = eigen.e;
    for (int i0 = 0; i0 < 3; ++i0) {
        for (int iteration = 0;; ++iteration) {
            int j = i0;
            for (; j < 2; ++j) {
                const float dd = std::fabs(d[j]) + std::fabs(d[j + 1]);
                // An element counts as zero once adding it no longer changes the float sum of its
                // diagonal neighbours: next to a sum of 4, 1e-8 vanishes. This makes the test
                // relative to the matrix's scale.
                if (std::fabs(e[j]) + dd == dd)
                    break;
            }
            // No coupling is left between this diagonal entry and the next, so d[i0] is an
            // eigenvalue.
            if (j == i0)
                break;
            if (iteration == 32)
                return false;

            // The shift comes from the leading 2x2 block and speeds up convergence. e[i0] is not
            // zero here, or the search above would have stopped at i0.
            float g = (d[i0 + 1] - d[i0]) / (2.0f * e[i0]);
            float r = std::sqrt(g * g + 1.0f);
            // Taking the root with the sign of g keeps the denominator at least 1 in size, so
            // nothing cancels.
            g = d[j] - d[i0] + e[i0] / (g < 0.0f ? g - r : g + r);
            float s = 1.0f, c = 1.0f, p = 0.0f;
            for (int i = j - 1; i >= i0; --i) {
                const float f = s * e[i];
                const float b = c * e[i];
                // Dividing the smaller value by the larger keeps the ratio within -1 to 1, so its
                // square cannot overflow.
                if (std::fabs(f) >= std::fabs(g)) {
                    c = g / f;
                    r = std::sqrt(c * c + 1.0f);
                    e[i + 1] = f * r;
                    s = 1.0f / r;
                    c = c * s;
                } else {
                    s = f / g;
                    r = std::sqrt(s * s + 1.0f);
                    e[i + 1] = g * r;
                    c = 1.0f / r;
                    s = s * c;
                }
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0f * b * c;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                // Columns i and i + 1 take the same rotation, which keeps them matched to d.
                for (int k = 0; k < 3; ++k) {
                    const float fk = eigen.v[k][i + 1];
                    eigen.v[k][i + 1] = s * eigen.v[k][i] + c * fk;
                    eigen.v[k][i] = c * eigen.v[k][i] - s * fk;
                }
            }
            d[i0] -= p;
            e[i0] = g;
            // The sweep's first rotation used e[j] as scratch, so it is cleared again.
            e[j] = 0.0f;
        }
    }
    return true;
}

void sortEigenDecreasing(SymmetricEigen3& eigen)
{
    for (int i0 = 0; i0 < 2; ++i0) {
        int largest = i0;
        for (int i = i0 + 1; i < 3; ++i)
            if (eigen.d[i] > eigen.d[largest])
                largest = i;
        if (largest == i0)
            continue;
        std::swap(eigen.d[i0], eigen.d[largest]);
        for (int k = 0; k < 3; ++k)
            std::swap(eigen.v[k][i0], eigen.v[k][largest]);
    }
}

void fitExtents(std::uint64_t count, const float* points, std::uint32_t stride, Vec4f& size,
                Matrix4f& frame)
{
    // Starting bounds that the first point replaces; local coordinates are expected to stay within
    // 1e9 of the origin.
    Vec3f lo{1e9f, 1e9f, 1e9f};
    Vec3f hi{-1e9f, -1e9f, -1e9f};
    for (std::uint64_t i = 0; i < count; ++i) {
        const Vec3f l = inverseTransformPoint(frame, pointAt(points, stride, i));
        if (l.x < lo.x) lo.x = l.x;
        if (l.y < lo.y) lo.y = l.y;
        if (l.z < lo.z) lo.z = l.z;
        if (l.x > hi.x) hi.x = l.x;
        if (l.y > hi.y) hi.y = l.y;
        if (l.z > hi.z) hi.z = l.z;
    }
    size = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 0.0f};
    if (count == 0)
        return;
    // With local x running from 2 to 6, size.x is 4 and the centre 4 * 0.5 + 2 = 4. That offset is
    // along the frame's axes, so it is rotated before being added to the origin.
    const Vec3f centre{size.x * 0.5f + lo.x, size.y * 0.5f + lo.y, size.z * 0.5f + lo.z};
    const Vec3f shift = rotateVector(&frame, centre);
    setTranslation(frame, {frame.m[3][0] + shift.x, frame.m[3][1] + shift.y,
                           frame.m[3][2] + shift.z});
}

bool bestFitPlane(std::uint64_t count, const float* points, std::uint32_t stride,
                  const float* weights, std::uint32_t weightStride, Vec4f& plane)
{
    float total = 0.0f;
    Vec3f sum;
    for (std::uint64_t i = 0; i < count; ++i) {
        const float w = weightAt(weights, weightStride, i);
        const Vec3f p = pointAt(points, stride, i);
        total += w;
        sum.x += w * p.x;
        sum.y += w * p.y;
        sum.z += w * p.z;
    }
    // Also catches the empty set, whose total stays 0, before the division below.
    if (!(total != 0.0f)) {
        plane = {0.0f, 0.0f, 1.0f, 0.0f};
        return false;
    }
    const float inv = 1.0f / total;
    const Vec3f mean{sum.x * inv, sum.y * inv, sum.z * inv};

    // The weight enters the covariance squared, as the weighted offsets are
    // multiplied pairwise.
    float xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const float w = weightAt(weights, weightStride, i);
        const Vec3f p = pointAt(points, stride, i);
        // A point of weight 2 pulls the mean twice as hard as one of weight 1, but for the same
        // offset adds four times as much here.
        const Vec3f q{w * (p.x - mean.x), w * (p.y - mean.y), w * (p.z - mean.z)};
        xx += q.x * q.x;
        xy += q.x * q.y;
        xz += q.x * q.z;
        yy += q.y * q.y;
        yz += q.y * q.z;
        zz += q.z * q.z;
    }
    xx *= inv; xy *= inv; xz *= inv; yy *= inv; yz *= inv; zz *= inv;

    // One Householder reflection brings the symmetric matrix to tridiagonal form.
    SymmetricEigen3 eigen;
    // With xz zero the matrix is already tridiagonal and v stays the identity. Otherwise xz makes
    // the length l below nonzero, as its division needs.
    if (xz == 0.0f) {
        eigen.d[0] = xx; eigen.d[1] = yy; eigen.d[2] = zz;
        eigen.e[0] = xy; eigen.e[1] = yz; eigen.e[2] = 0.0f;
    } else {
        const float l = std::sqrt(xy * xy + xz * xz);
        // With xy = 3 and xz = 4, l is 5, a 0.6 and b 0.8: the reflection turns the pair (3, 4)
        // into (5, 0), which removes the corner element.
        const float a = (1.0f / l) * xy;
        const float b = (1.0f / l) * xz;
        const float q = (zz - yy) * b + 2.0f * a * yz;
        eigen.d[0] = xx; eigen.d[1] = yy + b * q; eigen.d[2] = zz - b * q;
        eigen.e[0] = l; eigen.e[1] = yz - a * q; eigen.e[2] = 0.0f;
        const float v[3][3] = {{1, 0, 0}, {0, a, b}, {0, b, -a}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                eigen.v[r][c] = v[r][c];
    }
    // Without convergence the vectors as they stand still give a usable plane.
    solveSymmetric3(eigen);
    sortEigenDecreasing(eigen);

    // After the sort the last column belongs to the smallest eigenvalue, the direction of least
    // spread.
    const Vec3f n{eigen.v[0][2], eigen.v[1][2], eigen.v[2][2]};
    // The offset puts the mean on the plane: normal (0, 0, 1) and mean z 3 give -3. Subtracting
    // from 0 avoids a negative zero.
    plane = {n.x, n.y, n.z, 0.0f - dot3(n, mean)};
    return true;
}

void bestFitBox(std::uint64_t count, const float* points, std::uint32_t stride, Vec4f& size,
                Matrix4f& frame, bool refine)
{
    Vec4f plane;
    bestFitPlane(count, points, stride, nullptr, 0, plane);
    planeFrame(plane, frame);
    fitExtents(count, points, stride, size, frame);
    if (!refine)
        return;

    // Every turn starts from this unturned frame, so neither rounding nor the recentring in
    // fitExtents builds up from one try to the next.
    const Matrix4f base = frame;
    // A set with no thickness in the frame has volume 0, which no turn can undercut, so its box
    // stays unturned.
    float best = size.x * size.y * size.z;
    // Makes 17 tries, 10 to 170 degrees; at 180 the first box would come round again.
    for (float degrees = 10.0f; degrees < 180.0f; degrees += 10.0f) {
        Matrix4f turn;
        quatToMatrix(quatFromEuler(0.0f, 0.0174532924f * degrees, 0.0f), turn);
        Matrix4f candidate;
        multiplyMatrix(turn, base, candidate);
        Vec4f candidateSize;
        fitExtents(count, points, stride, candidateSize, candidate);
        const float volume = candidateSize.x * candidateSize.y * candidateSize.z;
        if (volume < best) {
            frame = candidate;
            size = candidateSize;
            best = volume;
        }
    }
}
