/*
 * Instantiates the actor pointer array once, matching the header's extern template declaration.
 */
#include "physics/ZqActor.h"

namespace Zq {
template class ZqArray<ZqActor*, ZqActor*>;
}
