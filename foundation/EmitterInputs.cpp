#include "foundation/EmitterInputs.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFloatMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MRenderUtil.h>

namespace EmitterInputs {

double number(const MFnDependencyNode& node, const char* name, double fallback)
{
    MStatus status;
    MPlug plug = node.findPlug(name, &status);
    double value = fallback;
    if (status)
        plug.getValue(value);
    return value;
}

MVector triple(const MFnDependencyNode& node, const char* name, const MVector& fallback)
{
    MStatus status;
    MPlug plug = node.findPlug(name, &status);
    if (!status || plug.numChildren() < 3)
        return fallback;
    MVector v;
    plug.child(0).getValue(v.x);
    plug.child(1).getValue(v.y);
    plug.child(2).getValue(v.z);
    return v;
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
