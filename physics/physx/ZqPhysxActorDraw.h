#pragma once

#include "physics/bullet/DebugDrawSink.h"
#include "physics/physx/ZqPhysxActor.h"
#include "physics/physx/ZqPhysxScene.h"

// The body draw of the box, sphere and capsule: it sets up each shape's frame and draws
// nothing inside it.
template <class Size>
void ZqPhysxActor::drawShapes(NxShapeType type, Size size)
{
    NxActor* actor = live();
    DebugDrawSink* sink = scene ? scene->drawSink() : nullptr;
    if (!actor || !sink)
        return;
    NxShape* const* shapes = actor->getShapes();
    for (NxU32 i = actor->getNbShapes(); i-- > 0;) {
        void* typed = shapes[i]->is(type);
        if (!typed)
            continue;
        const NxMat34 pose = shapes[i]->getGlobalPose();
        float m[16] = {0};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[c * 4 + r] = pose.M(r, c);
        m[12] = pose.t.x;
        m[13] = pose.t.y;
        m[14] = pose.t.z;
        m[15] = 1.0f;
        sink->pushMatrix();
        sink->multMatrix(m);
        const NxVec3 s = size(typed);
        sink->scale(s.x, s.y, s.z);
        sink->popMatrix();
    }
}
