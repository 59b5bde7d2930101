#pragma once

// Where an engine's debug view goes: the immediate-mode drawing verbs the drawer uses, so that
// a viewport can forward them to OpenGL and a test can record them.
class DebugDrawSink
{
public:
    enum Primitive { kLines, kTriangles, kQuadStrip, kPoints };

    virtual ~DebugDrawSink() = default;

    virtual void begin(Primitive primitive) = 0;
    virtual void end() = 0;
    virtual void color(float r, float g, float b, float a) = 0;
    virtual void normal(double x, double y, double z) = 0;
    virtual void vertex(double x, double y, double z) = 0;
    virtual void rasterPos(float x, float y, float z) = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void translate(double x, double y, double z) = 0;
    virtual void scale(double x, double y, double z) = 0;
    // Multiplies the current matrix by a column-major 4×4 matrix.
    virtual void multMatrix(const float* columnMajor) = 0;
};
