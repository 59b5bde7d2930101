/*
 * Updates an input cell without re-entering a source node that is already computing, which would
 * otherwise make the evaluation circular.
 */
#include "dynamics/GraphInput.h"

#include "dg/Graph.h"

namespace kx {
namespace dynamics {

namespace {

// Searches compound children and array elements too, since the evaluating flag may be set on a
// nested cell only.
bool evaluatingBelow(const dg::Cell* c)
{
    if (c->evaluating)
        return true;
    for (const auto& ch : c->children)
        if (evaluatingBelow(ch.get()))
            return true;
    for (const auto& e : c->elements)
        if (evaluatingBelow(e.second.get()))
            return true;
    return false;
}

bool nodeComputing(const dg::Node* n)
{
    for (const auto& top : n->topCells())
        if (evaluatingBelow(top.get()))
            return true;
    return false;
}

} // namespace

void bringUpToDate(dg::Cell* c)
{
    dg::Graph& g = dg::Graph::instance();
    if (c->input && nodeComputing(c->input->src->node)) {
        g.copyValue(c->input->src, c);
        return;
    }
    g.pull(c);
}

} // namespace dynamics
} // namespace kx
