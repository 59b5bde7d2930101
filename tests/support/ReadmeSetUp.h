// The README's set-up as MEL lines: a plate set up for destruction, an explosive under it, and a
// Slab on the plate's layer. Scenes built on it run these lines first and add their own.
#pragma once

namespace kxtest {

inline constexpr const char* kReadmeSlabSetUp[] = {
    "nurbsPlane -n plate -w 20 -u 12 -v 12 -ch 0",
    "select -r plate",
    "quarbhook -newquarb",
    "explosivehook -dft",
    "setAttr BombLocator1.ty -1",
    "explosivehook -a Explosive1 plate",
    "select -r plate_lyr1",
    "damagehook -slab",
};

} // namespace kxtest
