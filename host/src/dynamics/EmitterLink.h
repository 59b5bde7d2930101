#pragma once
// The particle shape's side of the emitter protocol: what it tells an emitter before asking for
// particles, and how the emitter's answer (array-attrs data) becomes particles to append.
#include "dynamics/ParticleState.h"

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

namespace kx {
namespace dg {
class ArrayAttrsData;
}
namespace dynamics {

// What the shape hands the emitter feeding it through `emitterOutput` (an element output[k]).
struct EmitterRequest {
    double currentTime = 0.0; // seconds
    double startTime = 0.0;
    double deltaTime = 0.0;
    int seed = 0;
    bool isFull = false;
    double inheritFactor = 0.0;
};

// Sets the emitter's currentTime and its startTime[k], deltaTime[k], seed[k], isFull[k] and
// inheritFactor[k] (inputs something else drives are left alone). Does nothing for a source
// that is not an emitter.
void tellEmitter(const MPlug& emitterOutput, const EmitterRequest& request);

// The particles of an emitter's answer: one per "position" entry, with every other array as a
// per-particle value. Empty data gives no particles. Returns false, with `problem` set, when the
// data has no position array or arrays of other lengths.
bool particlesFrom(const dg::ArrayAttrsData& data, ParticleBatch& batch, MString& problem);

} // namespace dynamics
} // namespace kx
