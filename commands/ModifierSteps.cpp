#include "commands/ModifierSteps.h"

#include "foundation/PluginBusy.h"

namespace kx::commands {

namespace {

// Runs one replay with the busy flag as the step's first run had it, and gives the flag back
// as it found it.
template <typename Replay>
void replay(bool busy, Replay&& run)
{
    const bool was = pluginBusy;
    if (busy) pluginBusy = true;
    run();
    pluginBusy = was;
}

} // namespace

MDGModifier& ModifierSteps::dg(bool busy)
{
    steps_.push_back({std::make_unique<MDGModifier>(), busy});
    return *steps_.back().modifier;
}

MDagModifier& ModifierSteps::dag(bool busy)
{
    auto modifier = std::make_unique<MDagModifier>();
    MDagModifier& step = *modifier;
    steps_.push_back({std::move(modifier), busy});
    return step;
}

void ModifierSteps::undoIt()
{
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
        replay(step->busy, [&] { step->modifier->undoIt(); });
}

void ModifierSteps::redoIt()
{
    for (Step& step : steps_)
        replay(step.busy, [&] { step.modifier->doIt(); });
}

} // namespace kx::commands
