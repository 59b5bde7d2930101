/*
 * Finds the array element that a connection would add, asked before connecting, and takes that
 * element away again afterwards.
 */
#include "dg/AddedElements.h"

#include "dg/Cell.h"
#include "dg/Graph.h"

namespace kx::dg {

MPlug missingElement(const MPlug& plug)
{
    const Graph& graph = Graph::instance();
    MPlug missing;
    for (MPlug p = plug; !p.isNull();) {
        if (p.isElement()) {
            // Each missing level replaces the one found below it: with a[2] and a[2].b[3] both
            // absent, the answer is a[2].
            if (!graph.findCell(p))
                missing = p;
            p = p.array();
        } else if (p.isChild()) {
            p = p.parent();
        } else {
            break;
        }
    }
    return missing;
}

void dropAddedElement(const MPlug& element)
{
    Graph& graph = Graph::instance();
    Cell* c = element.isNull() ? nullptr : graph.findCell(element);
    if (!c || !c->isElement || !c->parent || c->connectedBelow())
        return;
    graph.removeElement(c->parent, c->index);
}

} // namespace kx::dg
