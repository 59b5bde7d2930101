#include "foundation/EmitterInputs.h"

#include "foundation/InputCheck.h"
#include "foundation/RandomStream.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFnNumericData.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MRenderUtil.h>

#include <cstdio>

namespace EmitterInputs {

Settings Settings::read(MDataBlock& block, const MFnDependencyNode& node, InputCheck& inputs)
{
    const auto checked = [&](const char* name, double fallback) {
        return inputs.named(name, number(block, node, name, fallback), fallback);
    };
    const auto checkedTriple = [&](const char* name, const MVector& fallback) {
        return inputs.namedTriple(node, name, triple(block, node, name, fallback), fallback);
    };
    Settings s;
    s.textureRateOn = number(block, node, "enableTextureRate", 0.0) != 0.0;
    s.textureRate = checkedTriple("textureRate", MVector(1.0, 1.0, 1.0));
    s.inheritColor = number(block, node, "inheritColor", 0.0) != 0.0;
    s.inheritOpacity = number(block, node, "inheritOpacity", 0.0) != 0.0;
    s.particleColor = checkedTriple("particleColor", MVector(0.5, 0.5, 0.5));
    s.useLuminance = number(block, node, "useLuminance", 0.0) != 0.0;
    s.invertOpacity = number(block, node, "invertOpacity", 0.0) != 0.0;
    s.emitFromDark = number(block, node, "emitFromDark", 0.0) != 0.0;
    s.normalSpeed = checked("normalSpeed", 1.0);
    s.tangentSpeed = checked("tangentSpeed", 0.0);
    s.speedRandom = checked("speedRandom", 0.0);
    s.minDistance = checked("minDistance", 0.0);
    s.maxDistance = checked("maxDistance", 0.0);
    return s;
}

Step Step::read(MDataBlock& block, unsigned index, InputCheck& inputs)
{
    Step step;
    if (!element(block, MPxEmitterNode::mIsFull, index, [&](MDataHandle& h) { step.full = h.asBool(); }))
        step.full = true;
    step.current = block.inputValue(MPxEmitterNode::mCurrentTime).asTime();
    element(block, MPxEmitterNode::mStartTime, index, [&](MDataHandle& h) { step.start = h.asTime(); });
    element(block, MPxEmitterNode::mDeltaTime, index, [&](MDataHandle& h) { step.delta = h.asTime(); });
    element(block, MPxEmitterNode::mSeed, index, [&](MDataHandle& h) { step.seed = h.asInt(); });
    element(block, MPxEmitterNode::mInheritFactor, index, [&](MDataHandle& h) {
        step.inheritFactor = inputs.element(MPxEmitterNode::mInheritFactor, index, h.asDouble(), 0.0);
    });
    return step;
}

void Sources::refresh(MDataBlock& block, const MFnDependencyNode& node)
{
    if (number(block, node, "enableTextureRate", 0.0) != 0.0)
        texture = sourceOf(node, "textureRate", textureNode);
    if (number(block, node, "inheritColor", 0.0) != 0.0 || number(block, node, "inheritOpacity", 0.0) != 0.0)
        colour = sourceOf(node, "particleColor", colourNode);
}

SampledColours sampleSources(const Settings& s, const Sources& sources, MFloatPointArray& points, MFloatArray& u,
                             MFloatArray& v)
{
    SampledColours sampled;
    if (sources.texture && s.textureRateOn)
        sampleColours(sources.textureNode, points, u, v, sampled.texture, sampled.textureAlpha);
    if (sources.colour && (s.inheritColor || s.inheritOpacity))
        sampleColours(sources.colourNode, points, u, v, sampled.colour, sampled.colourAlpha);
    return sampled;
}

bool passesTextureRate(const Settings& s, const Sources& sources, const SampledColours& sampled, unsigned j,
                       RandomStream& stream)
{
    if (!s.textureRateOn)
        return true;
    const MVector t = sources.texture && j < sampled.texture.length() ? MVector(sampled.texture[j]) : s.textureRate;
    const double g = (t.x + t.y + t.z) / 3.0;
    const double x = stream.next();
    return s.emitFromDark ? x > g : x < g;
}

void colourAndOpacity(const Settings& s, const Sources& sources, const SampledColours& sampled, unsigned j,
                      MVector& colour, double& opacity)
{
    const bool haveColour = sources.colour && j < sampled.colour.length();
    colour = MVector(0.7, 0.7, 0.7);
    if (s.inheritColor)
        colour = haveColour ? MVector(sampled.colour[j]) : s.particleColor;
    opacity = 1.0;
    if (!s.inheritOpacity)
        return;
    if (!haveColour)
        opacity = (s.particleColor.x + s.particleColor.y + s.particleColor.z) / 3.0;
    else if (s.useLuminance)
        opacity = (sampled.colour[j].x + sampled.colour[j].y + sampled.colour[j].z) / 3.0;
    else
        opacity = 1.0 - (j < sampled.colourAlpha.length() ? sampled.colourAlpha[j].x : 0.0);
    if (s.invertOpacity)
        opacity = 1.0 - opacity;
}

MStatus forEachConnectedOutput(MDataBlock& block, const MObject& node, const MObject& output,
                               const std::function<void(unsigned index, MDataHandle& element)>& emit)
{
    MStatus status;
    MArrayDataHandle outArray = block.outputArrayValue(output, &status);
    if (!status) {
        std::fputs("ERROR in hOutArray = block.outputArrayValue.\n", stderr);
        return MS::kFailure;
    }
    MArrayDataBuilder elements = outArray.builder(&status);
    if (!status) {
        std::fputs("ERROR in bOutArray = hOutArray.builder.\n", stderr);
        return MS::kFailure;
    }
    const MPlug outputs(node, output);
    const unsigned count = outArray.elementCount();
    for (unsigned e = 0; e < count; ++e) {
        outArray.jumpToArrayElement(e);
        const unsigned index = outArray.elementIndex();
        if (!outputs.elementByLogicalIndex(index).isConnected())
            continue;
        MDataHandle element = elements.addElement(index, &status);
        if (!status) {
            std::fputs("ERROR in hOut = bOutArray.addElement.\n", stderr);
            return MS::kFailure;
        }
        emit(index, element);
        element.setClean();
    }
    outArray.set(elements);
    outArray.setAllClean();
    return MS::kSuccess;
}

namespace {

// The named input as the data block holds it; false when the node has no such attribute.
bool inputOf(MDataBlock& block, const MFnDependencyNode& node, const char* name, MDataHandle& handle)
{
    MStatus status;
    const MObject attribute = node.attribute(name, &status);
    if (!status || attribute.isNull())
        return false;
    handle = block.inputValue(attribute, &status);
    return status == MS::kSuccess;
}

} // namespace

double number(MDataBlock& block, const MFnDependencyNode& node, const char* name, double fallback)
{
    MDataHandle h;
    if (!inputOf(block, node, name, h))
        return fallback;
    switch (h.numericType()) {
    case MFnNumericData::kBoolean:
        return h.asBool() ? 1.0 : 0.0;
    case MFnNumericData::kShort:
        return h.asShort();
    case MFnNumericData::kInt:
        return h.asInt();
    case MFnNumericData::kFloat:
        return h.asFloat();
    case MFnNumericData::kDouble:
        return h.asDouble();
    default:
        return fallback;
    }
}

MVector triple(MDataBlock& block, const MFnDependencyNode& node, const char* name, const MVector& fallback)
{
    MDataHandle h;
    if (!inputOf(block, node, name, h))
        return fallback;
    switch (h.numericType()) {
    case MFnNumericData::k3Float: {
        const float3& f = h.asFloat3();
        return MVector(f[0], f[1], f[2]);
    }
    case MFnNumericData::k3Double: {
        const double3& d = h.asDouble3();
        return MVector(d[0], d[1], d[2]);
    }
    default:
        return fallback;
    }
}

bool sourceOf(const MFnDependencyNode& node, const char* name, MString& source)
{
    MStatus status;
    MPlug plug = node.findPlug(name, &status);
    MPlugArray sources;
    if (!status)
        return false;
    if (!plug.connectedTo(sources, true, false) || sources.length() == 0) {
        for (unsigned c = 0; c < plug.numChildren() && sources.length() == 0; ++c)
            plug.child(c).connectedTo(sources, true, false);
    }
    if (sources.length() == 0)
        return false;
    source = MFnDependencyNode(sources[0].node()).name();
    return true;
}

bool element(MDataBlock& block, const MObject& attribute, unsigned index, const std::function<void(MDataHandle&)>& read)
{
    MStatus status;
    MArrayDataHandle array = block.inputArrayValue(attribute, &status);
    if (!status || !array.jumpToElement(index))
        return false;
    MDataHandle handle = array.inputValue(&status);
    if (!status)
        return false;
    read(handle);
    return true;
}

void sampleColours(const MString& source, MFloatPointArray& points, MFloatArray& u, MFloatArray& v,
                   MFloatVectorArray& colours, MFloatVectorArray& transparencies)
{
    MFloatMatrix camera;
    MRenderUtil::sampleShadingNetwork(source + ".outColor", static_cast<int>(points.length()), false, false, camera,
                                      &points, &u, &v, nullptr, &points, nullptr, nullptr, nullptr, colours,
                                      transparencies);
}

} // namespace EmitterInputs
