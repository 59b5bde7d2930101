#pragma once

#include "foundation/zq/ZqMatrix.h"

#include <LinearMath/btTransform.h>

namespace Zq {
namespace Bullet {

// Our matrices are row-vector (axes in rows, translation in row 3), Bullet's column-vector:
// the rotation block is transposed on the way in and out.
inline btTransform toBullet(const ZqBaseMatrix<float>& m)
{
    btTransform t;
    t.getBasis().setValue(m.at(0, 0), m.at(1, 0), m.at(2, 0),
                          m.at(0, 1), m.at(1, 1), m.at(2, 1),
                          m.at(0, 2), m.at(1, 2), m.at(2, 2));
    t.setOrigin(btVector3(m.at(3, 0), m.at(3, 1), m.at(3, 2)));
    return t;
}

inline ZqMatrix<float> fromBullet(const btTransform& t)
{
    ZqMatrix<float> m;
    const btMatrix3x3& b = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.at(r, c) = b[c][r];
    const btVector3& o = t.getOrigin();
    m.at(3, 0) = o.x();
    m.at(3, 1) = o.y();
    m.at(3, 2) = o.z();
    return m;
}

}  // namespace Bullet
}  // namespace Zq
