#pragma once

#include "physics/bullet/DebugDrawSink.h"

// Sends the debug drawer's verbs straight to OpenGL 1.x immediate mode. Use it between
// M3dView::beginGL and endGL, where the view's context is current; the coordinates are taken
// in whatever matrices the caller has set.
class GLDrawSink final : public DebugDrawSink
{
public:
    void begin(Primitive primitive) override;
    void end() override;
    void color(float r, float g, float b, float a) override;
    void normal(double x, double y, double z) override;
    void vertex(double x, double y, double z) override;
    void rasterPos(float x, float y, float z) override;
    void pushMatrix() override;
    void popMatrix() override;
    void translate(double x, double y, double z) override;
    void scale(double x, double y, double z) override;
    void multMatrix(const float* columnMajor) override;

    // The one sink every scene's drawer can share: it holds no state.
    static GLDrawSink& instance();
};
