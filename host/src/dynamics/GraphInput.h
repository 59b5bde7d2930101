#pragma once
// Small helpers for the dynamics nodes that read and write graph cells directly: array data
// objects, and reading an input that may be fed by a node in the middle of its own compute.
#include "dg/ArrayData.h"
#include "dg/Cell.h"

#include <memory>

namespace kx {
namespace dynamics {

inline MObject arrayObject(const MVectorArray& a)
{
    return MObject(std::shared_ptr<kx::Object>(std::make_shared<dg::VectorArrayData>(a)));
}

inline MObject arrayObject(const MDoubleArray& a)
{
    return MObject(std::shared_ptr<kx::Object>(std::make_shared<dg::DoubleArrayData>(a)));
}

inline const MVectorArray* vectorsIn(const MObject& data)
{
    const auto* d = kx::objectAs<dg::VectorArrayData>(data);
    return d ? &d->array : nullptr;
}

inline const MDoubleArray* doublesIn(const MObject& data)
{
    const auto* d = kx::objectAs<dg::DoubleArrayData>(data);
    return d ? &d->array : nullptr;
}

// Brings an input cell up to date. A source whose node is in the middle of its own compute (a
// solver that asked for our fieldData) hands over what it holds without being computed again.
void bringUpToDate(dg::Cell* c);

} // namespace dynamics
} // namespace kx
