#pragma once

#include "foundation/DataFormat.h"

#include <maya/MPxData.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

#include <iosfwd>

class MArgList;

// Base of the plug-in's data types that never go into scene files: the nodes compute them
// again after a load, so reading and writing succeed without touching the stream. Copying
// another data type is refused with "wrong data format!" and leaves the object unchanged;
// a copy of the same type goes through Derived::copyFrom, so each type says once what a copy
// takes. Derived supplies the static `id`.
template <typename Derived>
class ScenelessData : public MPxData
{
public:
    MStatus readASCII(const MArgList&, unsigned&) override { return MS::kSuccess; }
    MStatus readBinary(std::istream&, unsigned) override { return MS::kSuccess; }
    MStatus writeASCII(std::ostream&) override { return MS::kSuccess; }
    MStatus writeBinary(std::ostream&) override { return MS::kSuccess; }

    void copy(const MPxData& source) override
    {
        if (isDataFormat(source, Derived::id))
            static_cast<Derived&>(*this).copyFrom(static_cast<const Derived&>(source));
    }

    MTypeId typeId() const override { return Derived::id; }

protected:
    // Only a derived type makes one; its copies start from a fresh base, so the host's
    // bookkeeping of the source object is never shared.
    ScenelessData() = default;
    ScenelessData(const ScenelessData&) : MPxData() {}
    ScenelessData& operator=(const ScenelessData&) { return *this; }
};
