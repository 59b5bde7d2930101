#pragma once
// Maya's own point emitter ("pointEmitter", a transform in the scene), emitting in its direction:
// each step it gives the particle shape on output[k] rate x deltaTime new particles (the
// fractions carried to the next step) at its world position, moving at speed along the
// normalised direction. Plug-in emitters derive from the same type with their own compute.
#include "nodes/TransformNode.h"

#include <maya/MPxEmitterNode.h>

#include <map>

namespace kx {
namespace dynamics {

// A transform (for its world position) with the emitter attributes every emitter type shares.
class PointEmitter : public nodes::TransformNode {
public:
    static void* creator() { return new PointEmitter; }
    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    Type type() const override { return kEmitterNode; }

private:
    MStatus emitInto(unsigned index, MDataBlock& block);
    std::map<unsigned, double> carried_; // fraction of a particle owed to each output
};

} // namespace dynamics
} // namespace kx
