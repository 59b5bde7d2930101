/*
 * Turns shading nodes into a tree of Shader objects that can be evaluated at a (u, v). Shader::of
 * picks a class by node type; the constructors read the plugs, and each ColorInput either keeps a
 * constant or builds the shader connected upstream, calling Shader::of again one level deeper. The
 * classes here evaluate from what they stored at construction, so a later change to a node needs a
 * new tree. Textures apply repeat and offset first and pass the placed UV on to their own inputs.
 */
#include "image/Shader.h"

#include "image/ShadingNodes.h"
#include "image/TextureCache.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::shading {
namespace {

// Networks deeper than this are cycles or mistakes; what lies beyond reads as black.
constexpr int kMaxDepth = 32;

// A plug with three or more children gives its first three as RGB; any other is read as one float
// and spread, so 0.5 becomes (0.5, 0.5, 0.5).
Rgb plugColor(const MPlug& plug)
{
    if (plug.numChildren() >= 3)
        return {plug.child(0).asFloat(), plug.child(1).asFloat(), plug.child(2).asFloat()};
    const float grey = plug.asFloat();
    return {grey, grey, grey};
}

float plugFloat(const MObject& node, const MObject& attribute) { return MPlug(node, attribute).asFloat(); }

// Tells which output of the upstream shader a connection asks for. For any other attribute -1
// makes ColorInput use the plug's own value.
int outputOf(const MObject& attribute)
{
    const std::string name = MFnAttribute(attribute).name().asChar();
    if (name == "outColor")
        return Shader::Color;
    if (name == "outTransparency")
        return Shader::Transparency;
    if (name == "outAlpha")
        return Shader::Alpha;
    return -1;
}

// Values from 0 to 1 pass unchanged, so exactly 1 stays at the far edge instead of jumping to 0.
// Outside that range the fraction is kept: 1.25 gives 0.25 and -0.25 gives 0.75.
float wrap(float t) { return (t < 0.0f || t > 1.0f) ? t - std::floor(t) : t; }

Rgb mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Shared by the 2D textures: repeat and offset place the texture in UV space.
class Texture : public Shader {
public:
    explicit Texture(const MObject& node)
    {
        const MPlug repeat(node, TextureAttributes::repeatUV), offset(node, TextureAttributes::offset);
        repeatU_ = repeat.child(0).asFloat();
        repeatV_ = repeat.child(1).asFloat();
        offsetU_ = offset.child(0).asFloat();
        offsetV_ = offset.child(1).asFloat();
    }
    // Final, so a subclass supplies at() and cannot skip the placement. An override of alpha() or
    // transparency() gets the raw UV and must see to placement itself.
    Rgb color(float u, float v) const final { return at(placeU(u), placeV(v)); }
    float alpha(float u, float v) const override { return Shader::alpha(u, v); }

protected:
    virtual Rgb at(float u, float v) const = 0;
    float placeU(float u) const { return wrap(u * repeatU_ + offsetU_); }
    float placeV(float v) const { return wrap(v * repeatV_ + offsetV_); }

private:
    float repeatU_ = 1, repeatV_ = 1, offsetU_ = 0, offsetV_ = 0;
};

class FileShader : public Texture {
public:
    explicit FileShader(const MObject& node) : Texture(node)
    {
        const MString path = MPlug(node, FileAttributes::fileTextureName).asString();
        // Without an image, colour comes from defaultColor, alpha is 1 and transparency 0.
        if (path.length())
            image_ = TextureCache::get(path.asChar());
        fallback_ = plugColor(MPlug(node, FileAttributes::defaultColor));
    }
    float alpha(float u, float v) const override
    {
        // Placed here because this path does not go through color(); at() must not do the same, or
        // repeat and offset would apply twice.
        return image_ ? texel(placeU(u), placeV(v))[3] / 255.0f : 1.0f;
    }
    Rgb transparency(float u, float v) const override
    {
        const float t = 1.0f - alpha(u, v);
        return {t, t, t};
    }

protected:
    Rgb at(float u, float v) const override
    {
        if (!image_)
            return fallback_;
        const unsigned char* p = texel(u, v);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }

private:
    // Nearest texel; rows run bottom to top, so v = 0 is the bottom row.
    const unsigned char* texel(float u, float v) const
    {
        const unsigned w = image_->width, h = image_->height;
        // u = 1 with w = 4 gives 4, one past the row, and is cut to 3. The lower bound comes
        // before the cast because converting a negative float to unsigned is undefined.
        const unsigned x = std::min(unsigned(std::max(0.0f, u) * float(w)), w - 1);
        const unsigned y = std::min(unsigned(std::max(0.0f, v) * float(h)), h - 1);
        return &image_->pixels[4 * (size_t(y) * w + x)];
    }

    std::shared_ptr<const Rgba8Image> image_;
    Rgb fallback_;
};

class RampShader : public Texture {
public:
    RampShader(const MObject& node, int depth) : Texture(node)
    {
        // Type 1 runs along u; every other value runs along v.
        alongU_ = MPlug(node, RampAttributes::type).asShort() == 1;
        interpolation_ = MPlug(node, RampAttributes::interpolation).asShort();
        const MPlug list(node, RampAttributes::colorEntryList);
        // Physical indices cover the existing elements without gaps, where logical ones may be
        // sparse. Neither has to follow position, hence the sort below.
        for (unsigned i = 0; i < list.numElements(); ++i) {
            const MPlug entry = list.elementByPhysicalIndex(i);
            entries_.push_back({entry.child(RampAttributes::position).asFloat(),
                                ColorInput(entry.child(RampAttributes::color), depth)});
        }
        // Stable, so entries that share a position keep their element order and form a hard edge:
        // the first ends the blend below, the last starts the blend above.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.position < b.position; });
    }

protected:
    Rgb at(float u, float v) const override
    {
        if (entries_.empty())
            return Rgb();
        const float p = alongU_ ? u : v;
        if (p <= entries_.front().position)
            return entries_.front().color.at(u, v);
        if (p >= entries_.back().position)
            return entries_.back().color.at(u, v);
        size_t i = 1;
        // With p strictly between the first and last positions, this stops at the last entry at
        // the latest. It leaves a.position <= p < b.position, so the divisor is positive even
        // among duplicates.
        while (entries_[i].position <= p)
            ++i;
        const Entry& a = entries_[i - 1];
        const Entry& b = entries_[i];
        float t = (p - a.position) / (b.position - a.position);
        // Halfway between two entries, t = 0.5 becomes 0.25 in mode 2, 0.75 in mode 3 and stays
        // 0.5 in mode 4, which flattens both ends. Mode 0 holds the lower entry's colour, and
        // unlisted modes blend linearly.
        switch (interpolation_) {
        case 0: return a.color.at(u, v);
        case 2: t = t * t; break;
        case 3: t = 1.0f - (1.0f - t) * (1.0f - t); break;
        case 4: t = t * t * (3.0f - 2.0f * t); break;
        default: break;
        }
        return mix(a.color.at(u, v), b.color.at(u, v), t);
    }

private:
    struct Entry {
        float position;
        ColorInput color;
    };
    bool alongU_ = false;
    short interpolation_ = 1;
    std::vector<Entry> entries_;
};

class CheckerShader : public Texture {
public:
    CheckerShader(const MObject& node, int depth)
        : Texture(node), color1_(node, CheckerAttributes::color1, depth), color2_(node, CheckerAttributes::color2, depth),
          contrast_(plugFloat(node, CheckerAttributes::contrast))
    {
    }

protected:
    Rgb at(float u, float v) const override
    {
        // Four cells per side, coloured by the parity of i + j: u = 0.3, v = 0.1 gives i = 1, j =
        // 0, an odd sum, so color2. At u = 1 column 4 has the parity of column 0.
        const int i = int(std::floor(u * 4.0f)), j = int(std::floor(v * 4.0f));
        const Rgb c1 = color1_.at(u, v), c2 = color2_.at(u, v);
        const Rgb mean = mix(c1, c2, 0.5f);
        // Contrast 1 gives the two pure colours and 0 gives their mean everywhere.
        return mix(mean, ((i + j) & 1) == 0 ? c1 : c2, contrast_);
    }

private:
    ColorInput color1_, color2_;
    float contrast_;
};

// Fractal gradient noise on a fixed lattice hash: the same picture in every run.
class NoiseShader : public Texture {
public:
    // The clamp on depthMax makes at least one octave run and bounds the cost of a sample.
    explicit NoiseShader(const MObject& node)
        : Texture(node), threshold_(plugFloat(node, NoiseAttributes::threshold)),
          amplitude_(plugFloat(node, NoiseAttributes::amplitude)), ratio_(plugFloat(node, NoiseAttributes::ratio)),
          frequencyRatio_(plugFloat(node, NoiseAttributes::frequencyRatio)),
          depth_(std::clamp(int(MPlug(node, NoiseAttributes::depthMax).asShort()), 1, 16)),
          frequency_(plugFloat(node, NoiseAttributes::frequency))
    {
    }

protected:
    Rgb at(float u, float v) const override
    {
        // Each octave is weighted by amp, and dividing by the total weight keeps the sum in the
        // range of a single octave. A ratio of 0.5 over three octaves gives norm = 1 + 0.5 + 0.25
        // = 1.75.
        float sum = 0.0f, norm = 0.0f, amp = 1.0f, freq = frequency_;
        for (int k = 0; k < depth_; ++k) {
            sum += amp * gradientNoise(u * freq, v * freq);
            norm += amp;
            amp *= ratio_;
            freq *= frequencyRatio_;
        }
        // Moves the noise from about [-1, 1] to [0, 1]. A negative ratio can bring norm to zero or
        // below, which yields the middle value.
        const float value = norm > 0.0f ? 0.5f + 0.5f * sum / norm : 0.5f;
        const float grey = std::clamp(threshold_ + amplitude_ * value, 0.0f, 1.0f);
        return {grey, grey, grey};
    }

private:
    static uint32_t hash(int x, int y)
    {
        // Unsigned arithmetic wraps by definition, so negative and large cell coordinates hash
        // predictably.
        uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        return h;
    }
    // Perlin-style noise in about [-1, 1]: eight gradient directions, quintic fade.
    static float gradientNoise(float x, float y)
    {
        // Floor, not a plain cast, keeps the offsets between 0 and 1 for negative input: x = -0.25
        // lies in cell -1 with dx = 0.75.
        const float fx = std::floor(x), fy = std::floor(y);
        const int ix = int(fx), iy = int(fy);
        const float dx = x - fx, dy = y - fy;
        auto grad = [](uint32_t h, float px, float py) {
            static const float g[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                          {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                          {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
            const float* d = g[h & 7];
            return d[0] * px + d[1] * py;
        };
        auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
        // Each corner's gradient is dotted with the offset from that corner, so the noise is zero
        // at lattice points. Neighbouring cells hash the same shared corners and therefore meet
        // without a seam.
        const float n00 = grad(hash(ix, iy), dx, dy);
        const float n10 = grad(hash(ix + 1, iy), dx - 1, dy);
        const float n01 = grad(hash(ix, iy + 1), dx, dy - 1);
        const float n11 = grad(hash(ix + 1, iy + 1), dx - 1, dy - 1);
        const float sx = fade(dx), sy = fade(dy);
        const float a = n00 + (n10 - n00) * sx, b = n01 + (n11 - n01) * sx;
        // At a cell's centre each corner contributes at most about 0.7071, so this factor
        // stretches the peak to about 1.
        return 1.4142f * (a + (b - a) * sy);
    }

    float threshold_, amplitude_, ratio_, frequencyRatio_;
    int depth_;
    float frequency_;
};

// No lighting is computed: both inputs are evaluated at the UV as given, and each connected
// texture does its own placement.
class LambertShader : public Shader {
public:
    LambertShader(const MObject& node, int depth)
        : color_(node, LambertAttributes::color, depth), transparency_(node, LambertAttributes::transparency, depth)
    {
    }
    Rgb color(float u, float v) const override { return color_.at(u, v); }
    Rgb transparency(float u, float v) const override { return transparency_.at(u, v); }

private:
    ColorInput color_, transparency_;
};

// Any other node: the values its outColor and outTransparency hold.
class PlainShader : public Shader {
public:
    explicit PlainShader(const MObject& node)
    {
        MFnDependencyNode fn(node);
        // A node lacking either attribute keeps the default Rgb for it.
        const MPlug color = fn.findPlug("outColor");
        const MPlug transparency = fn.findPlug("outTransparency");
        if (!color.isNull())
            color_ = plugColor(color);
        if (!transparency.isNull())
            transparency_ = plugColor(transparency);
    }
    Rgb color(float, float) const override { return color_; }
    Rgb transparency(float, float) const override { return transparency_; }

private:
    Rgb color_, transparency_;
};

} // namespace

ColorInput::ColorInput(const MPlug& plug, int depth)
{
    MPlugArray sources;
    // The flags ask for the plug feeding this one, not for plugs it feeds.
    if (plug.connectedTo(sources, true, false) && sources.length()) {
        const int which = outputOf(sources[0].attribute());
        // The depth test ends the recursion between this constructor and Shader::of on a cyclic
        // graph. Past the limit, as for an unknown output, the plug's own value is stored.
        if (which >= 0 && depth < kMaxDepth) {
            source_ = Shader::of(sources[0].node(), depth + 1);
            output_ = static_cast<Shader::Output>(which);
            return;
        }
    }
    value_ = plugColor(plug);
}

// Builds a new object on each call, so a node feeding two inputs is built twice. Only classes with
// colour inputs take depth, as the others never look upstream.
std::shared_ptr<Shader> Shader::of(const MObject& node, int depth)
{
    const std::string type = MFnDependencyNode(node).typeName().asChar();
    if (type == "file")
        return std::make_shared<FileShader>(node);
    if (type == "ramp")
        return std::make_shared<RampShader>(node, depth);
    if (type == "checker")
        return std::make_shared<CheckerShader>(node, depth);
    if (type == "noise")
        return std::make_shared<NoiseShader>(node);
    if (type == "lambert")
        return std::make_shared<LambertShader>(node, depth);
    return std::make_shared<PlainShader>(node);
}

} // namespace kx::shading
