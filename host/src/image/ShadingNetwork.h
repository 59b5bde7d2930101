#pragma once
// A shading network read once and then sampled at many UVs (what sampleShadingNetwork does).
// Building reads every attribute value and follows the connections that feed colours; sampling
// only computes.
#include <maya/MPlug.h>

#include <memory>
#include <string>

namespace kx::shading {

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

class Shader;

class ShadingNetwork {
public:
    // The network behind a plug: "outColor", "outTransparency" or "outAlpha" of a shading node,
    // or any numeric plug (its value everywhere). Null, with a reason, for any other plug.
    static std::unique_ptr<ShadingNetwork> build(const MPlug& plug, std::string& error);
    ~ShadingNetwork();

    // The plug's value at (u, v), and the transparency of its node there.
    void sample(float u, float v, Rgb& value, Rgb& transparency) const;

private:
    ShadingNetwork() = default;
    std::shared_ptr<Shader> shader_;
    int output_ = 0; // 0 colour, 1 transparency, 2 alpha
};

} // namespace kx::shading
