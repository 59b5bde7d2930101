#pragma once
#include <maya/MFloatArray.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

// Rendering services for plug-ins.
class OPENMAYA_EXPORT MRenderUtil {
public:
    // Colours and transparencies of a shading network at numSamples surface samples.
    // shadingNodeName names a plug, "<node>.outColor" (a node name alone means its outColor).
    // The host's networks are 2D textures and lambert shaders without lighting, so only uCoords
    // and vCoords (each at least numSamples long) are read; the other inputs are accepted and
    // ignored. A missing node or plug, or missing UVs, fail with a message and leave the results
    // empty.
    static MStatus sampleShadingNetwork(MString shadingNodeName, int numSamples, bool useShadowMaps,
                                        bool reuseMaps, MFloatMatrix& cameraMatrix, MFloatPointArray* points,
                                        MFloatArray* uCoords, MFloatArray* vCoords, MFloatVectorArray* normals,
                                        MFloatPointArray* refPoints, MFloatVectorArray* tangentUs,
                                        MFloatVectorArray* tangentVs, MFloatArray* filterSizes,
                                        MFloatVectorArray& resultColors, MFloatVectorArray& resultTransparencies);
};
