#pragma once
// The solver's hold on one engine body. Deleting a body does not take it out of its scene on
// every engine (a PhysX body leaves its engine actor to the scene), so letting go of the hold
// releases the body first: a body dropped while its scene runs on must leave nothing behind
// for the others to land on.
#include "physics/ZqActor.h"

#include <memory>

struct ReleaseAndDelete
{
    void operator()(ZqActor* actor) const
    {
        if (!actor)
            return;
        actor->release();
        delete actor;
    }
};

template <class Body = ZqActor>
using OwnedBody = std::unique_ptr<Body, ReleaseAndDelete>;
