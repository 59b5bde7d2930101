/*
 * Samples a shading network at a list of UV pairs: a name is resolved to a plug, one network is
 * built from it, and that network is evaluated per pair into colour and transparency. The unnamed
 * parameters are ignored. Each refusal is reported and returns before the results are sized, so
 * they come back empty.
 */
#include <maya/MRenderUtil.h>

#include "dg/Graph.h"
#include "dg/Messages.h"
#include "image/ShadingNetwork.h"

MStatus MRenderUtil::sampleShadingNetwork(MString shadingNodeName, int numSamples, bool, bool, MFloatMatrix&,
                                          MFloatPointArray*, MFloatArray* uCoords, MFloatArray* vCoords,
                                          MFloatVectorArray*, MFloatPointArray*, MFloatVectorArray*,
                                          MFloatVectorArray*, MFloatArray*, MFloatVectorArray& resultColors,
                                          MFloatVectorArray& resultTransparencies)
{
    resultColors.clear();
    resultTransparencies.clear();
    const MString where = MString("sampleShadingNetwork \"") + shadingNodeName + "\": ";
    if (numSamples < 0) {
        kx::dg::reportError(where + "negative sample count");
        return MS::kInvalidParameter;
    }
    const unsigned n = static_cast<unsigned>(numSamples);
    // Longer arrays are accepted and their excess ignored. With no samples both pointers may be
    // null, since the loop never reads them.
    if (n > 0 && (!uCoords || !vCoords || uCoords->length() < n || vCoords->length() < n)) {
        kx::dg::reportError(where + "needs a U and a V for every sample");
        return MS::kInvalidParameter;
    }

    MString plugName = shadingNodeName;
    // A bare "ramp1" becomes "ramp1.outColor", while "ramp1.outAlpha" is used as given.
    if (plugName.index('.') < 0)
        plugName += ".outColor";
    MStatus st;
    const MPlug plug = kx::dg::Graph::instance().findPlug(plugName, &st);
    if (!st || plug.isNull()) {
        kx::dg::reportError(where + "no such node or attribute");
        return MS::kInvalidParameter;
    }
    std::string error;
    const auto network = kx::shading::ShadingNetwork::build(plug, error);
    if (!network) {
        kx::dg::reportError(where + error.c_str());
        return MS::kInvalidParameter;
    }

    // Zero samples get this far only if the plug and network are valid, and then succeed with
    // empty results.
    resultColors.setLength(n);
    resultTransparencies.setLength(n);
    for (unsigned i = 0; i < n; ++i) {
        kx::shading::Rgb value, transparency;
        network->sample((*uCoords)[i], (*vCoords)[i], value, transparency);
        resultColors[i] = MFloatVector(value.r, value.g, value.b);
        resultTransparencies[i] = MFloatVector(transparency.r, transparency.g, transparency.b);
    }
    return MS::kSuccess;
}
