#pragma once
// One undoable operation of a modifier. apply runs it (or runs it again after an undo);
// revert takes it back. The DAG modifier adds its own operations through this interface.
#include <maya/MStatus.h>

namespace kx::dg {

class ModifierOp {
public:
    virtual ~ModifierOp() = default;
    virtual MStatus apply() = 0;
    virtual void revert() = 0;
    bool applied = false;
};

} // namespace kx::dg
