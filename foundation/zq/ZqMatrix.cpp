#include "foundation/zq/ZqMatrix.h"

namespace Zq {
template class ZqMatrix<float>;
}
