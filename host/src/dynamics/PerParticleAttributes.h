#pragma once
// The link between a particle shape's per-particle dynamic attributes (addAttr -dt doubleArray
// or vectorArray) and the channels of its particle state. Values written from outside (setAttr,
// a connection) are taken over, fitted to the particle count; the shape's own values are
// published by refilling the object on the plug in place, so that a node that read it earlier
// in the frame sees them.
#include "dynamics/ParticleState.h"

#include <maya/MObject.h>
#include <maya/MString.h>

#include <functional>
#include <map>
#include <string>

namespace kx {
namespace dg {
class Node;
}
namespace dynamics {

class PerParticleAttributes {
public:
    using Warn = std::function<void(const MString&)>;
    // Makes the state's channels match the node's per-particle attributes (plus "event", the
    // collision count, which every shape keeps).
    void sync(const dg::Node& node, ParticleState& state, const Warn& warn);
    void publish(dg::Node& node, const ParticleState& state);

private:
    std::map<std::string, MObject> published_; // what was last put on each attribute
};

} // namespace dynamics
} // namespace kx
