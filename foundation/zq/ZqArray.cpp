#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqHullActorModel.h"
#include "foundation/zq/ZqPointArray.h"

// The instances the plug-in uses, compiled once here.
namespace Zq {
template class ZqArray<int, int>;
template class ZqArray<unsigned int, unsigned int>;
template class ZqArray<ZqPoint<float>, ZqBasePoint<float>>;
template class ZqArray<ZqHullActorModel, ZqHullActorModel>;
}  // namespace Zq
