#pragma once
// The modifiers of one command call, one per step, in the order the steps ran: undo takes them
// back in the reverse order, redo runs them again in the same order. A step that ran while the
// plug-in was busy (deleting nodes the delete clean-up must not react to) is replayed busy too.
#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>

#include <memory>
#include <vector>

namespace kx::commands {

class ModifierSteps {
public:
    // A new step at the end; busy marks a step whose replays hold the plug-in's busy flag.
    MDGModifier& dg(bool busy = false);
    MDagModifier& dag(bool busy = false);

    void undoIt();
    void redoIt();

private:
    struct Step {
        std::unique_ptr<MDGModifier> modifier;
        bool busy;
    };
    std::vector<Step> steps_;
};

} // namespace kx::commands
