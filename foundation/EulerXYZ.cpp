#include "foundation/EulerXYZ.h"

#include <cmath>

void eulerXYZ(const MMatrix& m, double out[3])
{
    double r[3][3];
    for (unsigned i = 0; i < 3; ++i) {
        const double len = std::sqrt(m(i, 0) * m(i, 0) + m(i, 1) * m(i, 1) + m(i, 2) * m(i, 2));
        const double inv = len > 0.0 ? 1.0 / len : 0.0;
        for (unsigned j = 0; j < 3; ++j)
            r[i][j] = m(i, j) * inv;
    }
    const double sy = std::fmax(-1.0, std::fmin(1.0, -r[0][2]));
    out[1] = std::asin(sy);
    if (std::fabs(sy) < 1.0 - 1e-12) {
        out[0] = std::atan2(r[1][2], r[2][2]);
        out[2] = std::atan2(r[0][1], r[0][0]);
    } else {
        // Gimbal lock: only x + z (or x − z) is defined; put it all on x.
        out[0] = std::atan2(sy * r[1][0], r[1][1]);
        out[2] = 0.0;
    }
}

MMatrix rotateMatrixXYZ(const MVector& e)
{
    const double cx = std::cos(e.x), sx = std::sin(e.x);
    const double cy = std::cos(e.y), sy = std::sin(e.y);
    const double cz = std::cos(e.z), sz = std::sin(e.z);
    MMatrix m;
    m(0, 0) = cy * cz;
    m(0, 1) = cy * sz;
    m(0, 2) = -sy;
    m(1, 0) = sx * sy * cz - cx * sz;
    m(1, 1) = sx * sy * sz + cx * cz;
    m(1, 2) = sx * cy;
    m(2, 0) = cx * sy * cz + sx * sz;
    m(2, 1) = cx * sy * sz - sx * cz;
    m(2, 2) = cx * cy;
    return m;
}
