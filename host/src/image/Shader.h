#pragma once
// What one shading node looks like at a (u, v): the building blocks of a ShadingNetwork.
#include "image/ShadingNetwork.h"

#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <memory>

namespace kx::shading {

class Shader {
public:
    enum Output { Color = 0, Transparency = 1, Alpha = 2 };

    virtual ~Shader() = default;
    virtual Rgb color(float u, float v) const = 0;
    virtual Rgb transparency(float, float) const { return Rgb(); }
    // Luminance of the colour unless the node has an alpha of its own.
    virtual float alpha(float u, float v) const
    {
        const Rgb c = color(u, v);
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    }
    Rgb output(Output which, float u, float v) const
    {
        if (which == Transparency)
            return transparency(u, v);
        if (which == Alpha) {
            const float a = alpha(u, v);
            return {a, a, a};
        }
        return color(u, v);
    }

    // The shader of a node; depth guards against cycles in the network.
    static std::shared_ptr<Shader> of(const MObject& node, int depth);
};

// A colour attribute: its own value, or an output of the node that feeds it.
class ColorInput {
public:
    ColorInput() = default;
    // Reads the plug; follows a connection into it from a shading node's output.
    ColorInput(const MPlug& plug, int depth);
    ColorInput(const MObject& node, const MObject& attribute, int depth) : ColorInput(MPlug(node, attribute), depth) {}
    Rgb at(float u, float v) const { return source_ ? source_->output(output_, u, v) : value_; }

private:
    Rgb value_;
    std::shared_ptr<Shader> source_;
    Shader::Output output_ = Shader::Color;
};

} // namespace kx::shading
