#pragma once
#include <maya/MDataHandle.h>

class MDataBlock;

// Adds and removes elements of an output array during compute.
class OPENMAYA_EXPORT MArrayDataBuilder {
public:
    MArrayDataBuilder() = default;
    MArrayDataBuilder(MDataBlock* block, const MObject& attribute, unsigned int numElements,
                      MStatus* status = nullptr);

    // The element at a logical index, added when missing.
    MDataHandle addElement(unsigned int index, MStatus* status = nullptr);
    // A new element after the last one.
    MDataHandle addLast(MStatus* status = nullptr);
    MStatus removeElement(unsigned int index);
    unsigned int elementCount(MStatus* status = nullptr) const;
    MStatus growArray(unsigned int) { return MS::kSuccess; }

    // Host side.
    explicit MArrayDataBuilder(kx::dg::Cell* holder) : holder_(holder) {}
    kx::dg::Cell* holder() const { return holder_; }

private:
    kx::dg::Cell* holder_ = nullptr;
};
