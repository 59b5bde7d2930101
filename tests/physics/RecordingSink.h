/*
 * Records drawing calls as text, in the order they arrive, so that tests can compare a whole
 * drawing with a list of strings. The calls with arguments go through one variadic helper that
 * joins the name and the values with spaces.
 */
#pragma once

#include "physics/bullet/DebugDrawSink.h"

#include <sstream>
#include <string>
#include <vector>

namespace physics_test {

// Writes every drawing call as one line of text.
class RecordingSink final : public DebugDrawSink
{
public:
    // Grows for the life of the sink and is not cleared here, so separate drawings need separate
    // sinks.
    std::vector<std::string> calls;

    // The primitive is written as its number, for example "begin 0".
    void begin(Primitive p) override { add("begin", p); }
    void end() override { calls.push_back("end"); }
    void color(float r, float g, float b, float a) override { add("color", r, g, b, a); }
    void normal(double x, double y, double z) override { add("normal", x, y, z); }
    void vertex(double x, double y, double z) override { add("vertex", x, y, z); }
    void rasterPos(float x, float y, float z) override { add("rasterPos", x, y, z); }
    void pushMatrix() override { calls.push_back("push"); }
    void popMatrix() override { calls.push_back("pop"); }
    void translate(double x, double y, double z) override { add("translate", x, y, z); }
    void scale(double x, double y, double z) override { add("scale", x, y, z); }
    void multMatrix(const float* m) override
    {
        add("multMatrix", m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13],
            m[14], m[15]);
    }

private:
    template <typename... T>
    void add(const char* name, T... values)
    {
        // Default stream formatting gives six significant digits and no trailing zeros, so 1.0
        // reads "1" and 0.5f reads "0.5".
        std::ostringstream line;
        line << name;
        ((line << ' ' << values), ...);
        calls.push_back(line.str());
    }
};

}  // namespace physics_test
