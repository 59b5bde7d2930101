#pragma once

#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqVector.h"

namespace Zq {

// Points stored by value and passed as the abstract point.
using ZqPointArray = ZqArray<ZqPoint<float>, ZqBasePoint<float>>;

extern template class ZqArray<ZqPoint<float>, ZqBasePoint<float>>;

}  // namespace Zq
