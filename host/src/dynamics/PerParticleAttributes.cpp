/*
 * Moves per-particle values between a node's dynamic array attributes and the channels of a
 * ParticleState. sync makes the set of channels match the attributes and takes in arrays that
 * something else put on a cell; publish writes the channels back to cells that have no input. Both
 * rely on published_, which keeps the object last put on each attribute: comparing pointers with
 * it tells outside data from the shape's own.
 */
#include "dynamics/PerParticleAttributes.h"

#include "dg/Graph.h"
#include "dg/Node.h"
#include "dynamics/GraphInput.h"

#include <set>

namespace kx {
namespace dynamics {

void PerParticleAttributes::sync(const dg::Node& node, ParticleState& state, const Warn& warn)
{
    const unsigned count = state.count();
    std::set<std::string> present{"event"};
    for (const auto& shared : node.dynamicAttributes()) {
        const dg::Attribute* a = shared.get();
        if (a->parent || a->array || a->kind != dg::AttrKind::Typed ||
            (a->dataType != MFnData::kDoubleArray && a->dataType != MFnData::kVectorArray))
            continue;
        const bool isVector = a->dataType == MFnData::kVectorArray;
        present.insert(a->longName);
        ParticleChannel& ch = state.channels[a->longName];
        // A new channel, a changed kind or a changed particle count is fitted here, so the channel
        // has the right length even when no outside value is found below.
        if (ch.isVector != isVector || ch.length() != count) {
            ch.isVector = isVector;
            ch.setLength(count);
        }
        dg::Cell* c = node.directCell(a);
        if (!c)
            continue;
        // The cell is evaluated before its object is compared, since evaluating a connected cell
        // may replace that object.
        bringUpToDate(c);
        // Values someone else wrote (setAttr, a connection) replace ours.
        if (c->data.isNull() || c->data.get() == published_[a->longName].get())
            continue;
        const MVectorArray* vectors = isVector ? vectorsIn(c->data) : nullptr;
        const MDoubleArray* doubles = isVector ? nullptr : doublesIn(c->data);
        if (!vectors && !doubles)
            continue;
        const unsigned given = vectors ? vectors->length() : doubles->length();
        if (given != count)
            warn(MString("\"") + a->longName.c_str() + "\" holds " + MString() + double(given) + " values for " +
                 double(count) + " particles: missing values are 0, extra values are dropped");
        if (vectors)
            ch.vectors = *vectors;
        else
            ch.doubles = *doubles;
        // The copy takes on the source's length, so it has to be fitted again: 3 values for 5
        // particles leave the channel at 3 until this line makes it 5.
        ch.setLength(count);
    }
    ParticleChannel& event = state.channels["event"];
    event.isVector = false;
    event.setLength(count);
    // Channels whose attribute is gone are dropped; erase returns the following iterator, which
    // keeps the loop valid.
    for (auto it = state.channels.begin(); it != state.channels.end();)
        it = present.count(it->first) ? std::next(it) : state.channels.erase(it);
}

void PerParticleAttributes::publish(dg::Node& node, const ParticleState& state)
{
    dg::Graph& g = dg::Graph::instance();
    for (const auto& [channelName, channel] : state.channels) {
        const dg::Attribute* a = node.findAttribute(channelName);
        // A channel without a dynamic attribute of exactly its own name stays internal, as "event"
        // does on a node that has no such attribute.
        if (!a || !a->dynamic || a->longName != channelName)
            continue;
        dg::Cell* c = node.directCell(a);
        if (!c || c->input) // a driven attribute is read, never written
            continue;
        MObject& held = published_[channelName];
        auto* vectors = kx::objectAs<dg::VectorArrayData>(held);
        auto* doubles = kx::objectAs<dg::DoubleArrayData>(held);
        // Refilling in place is allowed only while the cell still holds our object and the kind
        // matches. After a setAttr, or on the first publish when held is null, a new object is
        // made, so an array owned by someone else is not overwritten.
        if (c->data.get() == held.get() && channel.isVector && vectors)
            vectors->array = channel.vectors;
        else if (c->data.get() == held.get() && !channel.isVector && doubles)
            doubles->array = channel.doubles;
        else
            held = channel.isVector ? arrayObject(channel.vectors) : arrayObject(channel.doubles);
        c->data = held;
        c->dirty = false;
        g.touch(c);
    }
}

} // namespace dynamics
} // namespace kx
