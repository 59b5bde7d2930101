#pragma once
// The host's shading node types, sampled by MRenderUtil::sampleShadingNetwork:
//
//   texture2d (abstract)  outColor, outAlpha, outTransparency; repeatUV and offset place the
//                         texture in UV space (u' = u * repeatU + offsetU, wrapped into 0..1)
//   file                  fileTextureName: an image read through MImage; defaultColor where it
//                         cannot be read
//   ramp                  type (0 V ramp, 1 U ramp), interpolation (0 none, 1 linear,
//                         2 exponential up, 3 exponential down, 4 smooth; others linear),
//                         colorEntryList[i] with position and color
//   checker               color1, color2, contrast; 4 x 4 checks over the unit square,
//                         color1 where the check indices add up to an even number
//   noise                 threshold, amplitude, ratio, frequencyRatio, depthMax, frequency:
//                         fractal gradient noise, the same in every run
//   lambert               color, transparency (each a value or what feeds it; no lighting)
//
// The nodes hold attributes only; what they look like at a (u, v) is computed by the sampler.
#include <maya/MObject.h>

namespace kx::shading {

struct TextureAttributes {
    static MObject outColor, outAlpha, outTransparency, repeatUV, offset;
};
struct FileAttributes {
    static MObject fileTextureName, defaultColor;
};
struct RampAttributes {
    static MObject type, interpolation, colorEntryList, position, color;
};
struct CheckerAttributes {
    static MObject color1, color2, contrast;
};
struct NoiseAttributes {
    static MObject threshold, amplitude, ratio, frequencyRatio, depthMax, frequency;
};
struct LambertAttributes {
    static MObject color, transparency, outColor, outTransparency;
};

} // namespace kx::shading
