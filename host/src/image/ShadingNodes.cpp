/*
 * Declares the attributes of the shading node types and registers the types. Each registrar at the
 * end names a type, its parent and an init function; the init function creates the attributes,
 * stores them in the static members of the matching struct and adds them to the type through
 * Adder. Those members are null until then, so code that uses them to find a node's plugs depends
 * on the init function having run. ShadingNode has no compute() of its own.
 */
#include "image/ShadingNodes.h"

#include "dg/Registry.h"

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>

namespace kx::shading {

MObject TextureAttributes::outColor, TextureAttributes::outAlpha, TextureAttributes::outTransparency,
    TextureAttributes::repeatUV, TextureAttributes::offset;
MObject FileAttributes::fileTextureName, FileAttributes::defaultColor;
MObject RampAttributes::type, RampAttributes::interpolation, RampAttributes::colorEntryList,
    RampAttributes::position, RampAttributes::color;
MObject CheckerAttributes::color1, CheckerAttributes::color2, CheckerAttributes::contrast;
MObject NoiseAttributes::threshold, NoiseAttributes::amplitude, NoiseAttributes::ratio,
    NoiseAttributes::frequencyRatio, NoiseAttributes::depthMax, NoiseAttributes::frequency;
MObject LambertAttributes::color, LambertAttributes::transparency, LambertAttributes::outColor,
    LambertAttributes::outTransparency;

namespace {

// Adds attributes in order, stopping at the first failure.
class Adder {
public:
    Adder& operator<<(const MObject& attribute)
    {
        // MStatus starts out as success, so the first attribute is tried; after a failure the rest
        // are skipped and that status is kept for the caller.
        if (status_)
            status_ = MPxNode::addAttribute(attribute);
        return *this;
    }
    operator MStatus() const { return status_; }

private:
    MStatus status_;
};

MObject color(const char* longName, const char* shortName, float r, float g, float b, bool output = false)
{
    MFnNumericAttribute fn;
    MObject a = fn.createColor(longName, shortName);
    fn.setDefault(r, g, b);
    // Not writable means an output cannot be the destination of a connection; not storable means
    // its value is left out of the scene file.
    if (output) {
        fn.setWritable(false);
        fn.setStorable(false);
    }
    return a;
}

// The default is passed as a double whatever the type: depthMax below gives 3.0 with kShort and
// starts at 3.
MObject number(const char* longName, const char* shortName, double value, MFnNumericData::Type type = MFnNumericData::kFloat)
{
    MFnNumericAttribute fn;
    return fn.create(longName, shortName, type, value);
}

MObject pair(const char* longName, const char* shortName, const char* u, const char* su, const char* v,
             const char* sv, double value)
{
    MFnNumericAttribute fn;
    // The children are kept as MObjects because fn moves on to a new attribute with each create().
    const MObject cu = fn.create(u, su, MFnNumericData::kFloat, value);
    const MObject cv = fn.create(v, sv, MFnNumericData::kFloat, value);
    return fn.create(longName, shortName, cu, cv);
}

class ShadingNode : public MPxNode {
public:
    static void* creator() { return new ShadingNode(); }
};

MStatus initTexture()
{
    TextureAttributes::outColor = color("outColor", "oc", 0, 0, 0, true);
    TextureAttributes::outTransparency = color("outTransparency", "ot", 0, 0, 0, true);
    MFnNumericAttribute fn;
    TextureAttributes::outAlpha = fn.create("outAlpha", "oa", MFnNumericData::kFloat, 0.0);
    // fn is still attached to outAlpha, so these two calls make it an output, as color() does for
    // the other two.
    fn.setWritable(false);
    fn.setStorable(false);
    // Repeat 1 and offset 0 leave the coordinates as they are: u = 0.3 gives 0.3 * 1 + 0 = 0.3.
    TextureAttributes::repeatUV = pair("repeatUV", "re", "repeatU", "reu", "repeatV", "rev", 1.0);
    TextureAttributes::offset = pair("offset", "of", "offsetU", "ofu", "offsetV", "ofv", 0.0);
    return Adder() << TextureAttributes::outColor << TextureAttributes::outTransparency
                   << TextureAttributes::outAlpha << TextureAttributes::repeatUV << TextureAttributes::offset;
}

MStatus initFile()
{
    MFnTypedAttribute typed;
    FileAttributes::fileTextureName = typed.create("fileTextureName", "ftn", MFnData::kString);
    FileAttributes::defaultColor = color("defaultColor", "dc", 0.5f, 0.5f, 0.5f);
    return Adder() << FileAttributes::fileTextureName << FileAttributes::defaultColor;
}

MStatus initRamp()
{
    MFnEnumAttribute enumFn;
    RampAttributes::type = enumFn.create("type", "t", 0);
    enumFn.addField("V Ramp", 0);
    enumFn.addField("U Ramp", 1);
    // The default 1 is Linear. A plug holds the number given to addField, not the label, so
    // renumbering would change what existing values mean.
    RampAttributes::interpolation = enumFn.create("interpolation", "in", 1);
    enumFn.addField("None", 0);
    enumFn.addField("Linear", 1);
    enumFn.addField("Exponential Up", 2);
    enumFn.addField("Exponential Down", 3);
    enumFn.addField("Smooth", 4);
    RampAttributes::position = number("position", "ep", 0.0);
    RampAttributes::color = color("color", "ec", 0, 0, 0);
    MFnCompoundAttribute compound;
    RampAttributes::colorEntryList = compound.create("colorEntryList", "cel");
    // position and color belong to the compound and are not handed to Adder themselves; since it
    // is an array, each colorEntryList[i] holds one such pair.
    compound.addChild(RampAttributes::position);
    compound.addChild(RampAttributes::color);
    compound.setArray(true);
    return Adder() << RampAttributes::type << RampAttributes::interpolation << RampAttributes::colorEntryList;
}

MStatus initChecker()
{
    CheckerAttributes::color1 = color("color1", "c1", 1, 1, 1);
    CheckerAttributes::color2 = color("color2", "c2", 0, 0, 0);
    CheckerAttributes::contrast = number("contrast", "ct", 1.0);
    return Adder() << CheckerAttributes::color1 << CheckerAttributes::color2 << CheckerAttributes::contrast;
}

MStatus initNoise()
{
    NoiseAttributes::threshold = number("threshold", "th", 0.0);
    NoiseAttributes::amplitude = number("amplitude", "a", 1.0);
    NoiseAttributes::ratio = number("ratio", "ra", 0.707);
    NoiseAttributes::frequencyRatio = number("frequencyRatio", "fr", 2.0);
    NoiseAttributes::depthMax = number("depthMax", "dm", 3.0, MFnNumericData::kShort);
    NoiseAttributes::frequency = number("frequency", "fq", 8.0);
    return Adder() << NoiseAttributes::threshold << NoiseAttributes::amplitude << NoiseAttributes::ratio
                   << NoiseAttributes::frequencyRatio << NoiseAttributes::depthMax << NoiseAttributes::frequency;
}

MStatus initLambert()
{
    LambertAttributes::color = color("color", "c", 0.5f, 0.5f, 0.5f);
    LambertAttributes::transparency = color("transparency", "it", 0, 0, 0);
    // lambert descends from dependNode, not texture2d, so it declares outputs of its own; these
    // are different MObjects from the texture ones with the same names.
    LambertAttributes::outColor = color("outColor", "oc", 0, 0, 0, true);
    LambertAttributes::outTransparency = color("outTransparency", "ot", 0, 0, 0, true);
    return Adder() << LambertAttributes::color << LambertAttributes::transparency << LambertAttributes::outColor
                   << LambertAttributes::outTransparency;
}

using dg::NodeTypeRegistrar;
constexpr int kDepend = MPxNode::kDependNode;
// Objects at namespace scope in one source file are constructed in order, so texture2d comes
// before the types that name it as their parent. It is abstract and so has no creator.
NodeTypeRegistrar texture({"texture2d", 0, nullptr, &initTexture, "dependNode", MFn::kTexture2d, kDepend});
NodeTypeRegistrar file({"file", 0x52544654, &ShadingNode::creator, &initFile, "texture2d", MFn::kFileTexture, kDepend});
NodeTypeRegistrar ramp({"ramp", 0x52545241, &ShadingNode::creator, &initRamp, "texture2d", MFn::kRamp, kDepend});
// checker and noise share MFn::kTexture2d, so telling them apart takes the type name or id.
NodeTypeRegistrar checker({"checker", 0x5254434b, &ShadingNode::creator, &initChecker, "texture2d", MFn::kTexture2d, kDepend});
NodeTypeRegistrar noise({"noise", 0x52544e53, &ShadingNode::creator, &initNoise, "texture2d", MFn::kTexture2d, kDepend});
NodeTypeRegistrar lambert({"lambert", 0x524c414d, &ShadingNode::creator, &initLambert, "dependNode", MFn::kLambert, kDepend});

} // namespace
} // namespace kx::shading
