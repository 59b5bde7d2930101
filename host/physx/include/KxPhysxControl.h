#pragma once
// Controls of the PhysX stand-in that the SDK itself does not have, for tests only: they let a
// test reproduce the SDK's failures.

namespace kxphysx {

// While set, NxCreatePhysicsSDK gives null, as when the SDK cannot start.
void setSdkCreationFails(bool fails);

}  // namespace kxphysx
