#pragma once

#include <LinearMath/btIDebugDraw.h>

class DebugDrawSink;

// Turns Bullet's debug drawing into immediate-mode drawing on a sink. Without a sink it
// draws nothing; warnings are printed either way.
class GLDebugDrawer : public btIDebugDraw
{
public:
    GLDebugDrawer() = default;
    ~GLDebugDrawer() override = default;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                  const btVector3& toColor) override;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawSphere(const btVector3& p, btScalar radius, const btVector3& color) override;
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                      btScalar alpha) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* text) override;
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int mode) override { debugMode = mode; }
    int getDebugMode() const override { return debugMode; }

    // Sets up colour and a transform for a box; draws no primitive of its own.
    void drawAlphaBox(const btVector3& boxMin, const btVector3& boxMax, const btVector3& color, btScalar alpha);

    void setSink(DebugDrawSink* sink) { m_sink = sink; }
    DebugDrawSink* sink() const { return m_sink; }

    using btIDebugDraw::drawSphere;
    using btIDebugDraw::drawTriangle;

private:
    int debugMode = 0;
    DebugDrawSink* m_sink = nullptr;
};
