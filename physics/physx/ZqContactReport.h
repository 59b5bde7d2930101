#pragma once

#include <NxPhysics.h>

// Pushes a body out of the way of what starts touching it: of a reported pair, the actor that
// carries user data (actor 1 first) is moved along the line from the other actor by the
// other's speed along that line.
class ZqContactReport final : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override;
    ~ZqContactReport() override = default;
};
