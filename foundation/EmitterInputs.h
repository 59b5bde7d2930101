#pragma once
// Reading the settings every emitter node inherits: the ones without a static handle are found by
// name on the node, the per-output ones by element, and the shading network that feeds a colour
// setting is sampled at the emission points.
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include <functional>

namespace EmitterInputs {

// The named number (a boolean reads as 0 or 1); `fallback` when the node has no such attribute.
double number(const MFnDependencyNode& node, const char* name, double fallback);
// The named three-component value; `fallback` when missing.
MVector triple(const MFnDependencyNode& node, const char* name, const MVector& fallback);
// The name of the node feeding the named plug (or one of its children), when one does.
bool sourceOf(const MFnDependencyNode& node, const char* name, MString& source);
// Reads element `index` of a per-output array input; false (read not called) when it cannot.
bool element(MDataBlock& block, const MObject& attribute, unsigned index,
             const std::function<void(MDataHandle&)>& read);
// Samples "<source>.outColor" at the points with their UVs, the points serving as reference
// points too.
void sampleColours(const MString& source, MFloatPointArray& points, MFloatArray& u, MFloatArray& v,
                   MFloatVectorArray& colours, MFloatVectorArray& transparencies);

} // namespace EmitterInputs
