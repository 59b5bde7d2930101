/*
 * Turns a plug into something that yields a colour at any (u, v). build() takes one of two routes:
 * a plug with one of three output names gets the shader of its node, any other numeric plug is
 * read once into a ConstantShader. sample() then only asks the stored shader, so it needs a
 * network that build() returned.
 */
#include "image/ShadingNetwork.h"

#include "image/Shader.h"

#include <maya/MFnAttribute.h>

namespace kx::shading {

namespace {

// A plain numeric plug: its value everywhere.
class ConstantShader : public Shader {
public:
    explicit ConstantShader(const Rgb& value) : value_(value) {}
    Rgb color(float, float) const override { return value_; }

private:
    Rgb value_;
};

} // namespace

ShadingNetwork::~ShadingNetwork() = default;

std::unique_ptr<ShadingNetwork> ShadingNetwork::build(const MPlug& plug, std::string& error)
{
    if (plug.isNull()) {
        error = "no such plug";
        return nullptr;
    }
    std::unique_ptr<ShadingNetwork> network(new ShadingNetwork);
    const std::string name = MFnAttribute(plug.attribute()).name().asChar();
    if (name == "outColor" || name == "outTransparency" || name == "outAlpha") {
        network->shader_ = Shader::of(plug.node(), 0);
        network->output_ = name == "outColor" ? Shader::Color : name == "outTransparency" ? Shader::Transparency : Shader::Alpha;
        return network;
    }
    // A colour needs three children; a compound of two, such as a UV pair, is refused here before
    // child(2) is read.
    if (plug.isArray() || (plug.isCompound() && plug.numChildren() != 3)) {
        error = "not a colour or a number";
        return nullptr;
    }
    MStatus st;
    Rgb value;
    if (plug.isCompound()) {
        value = {plug.child(0).asFloat(MDGContext::fsNormal, &st), plug.child(1).asFloat(), plug.child(2).asFloat()};
    } else {
        const float grey = plug.asFloat(MDGContext::fsNormal, &st);
        value = {grey, grey, grey};
    }
    if (!st) {
        error = "not a colour or a number";
        return nullptr;
    }
    network->shader_ = std::make_shared<ConstantShader>(value);
    return network;
}

void ShadingNetwork::sample(float u, float v, Rgb& value, Rgb& transparency) const
{
    // The header only forward-declares Shader, so output_ is a plain int whose numbers have to
    // match Shader::Output.
    value = shader_->output(static_cast<Shader::Output>(output_), u, v);
    transparency = shader_->transparency(u, v);
}

} // namespace kx::shading
