#pragma once

#include "physics/ZqActor.h"
#include "physics/ZqActorDesc.h"

// A capsule along the body's local Y axis; the height is the distance between the centres of
// its end caps.
class ZqCapsuleActor : public virtual ZqActor
{
public:
    virtual void create(const ZqActorDesc& desc, float radius, float height) = 0;

    // π·r²·h + π·r³, as the engines' capsules are weighed.
    static float volume(float radius, float height);
};
