#pragma once
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <iosfwd>

class MArgList;

namespace kx::dg {
class PluginData;
}

// Base of plug-in data types. Once set on a plug the object belongs to the host, which keeps
// it alive as long as any plug or MObject holds it; connections pass the object itself.
class OPENMAYA_EXPORT MPxData {
public:
    enum Type { kData, kGeometryData, kLast };

    MPxData();
    virtual ~MPxData();
    virtual MStatus readASCII(const MArgList& argList, unsigned& endOfTheLastParsedElement);
    virtual MStatus readBinary(std::istream& in, unsigned length);
    virtual MStatus writeASCII(std::ostream& out);
    virtual MStatus writeBinary(std::ostream& out);
    virtual void copy(const MPxData& source) = 0;
    virtual MTypeId typeId() const = 0;
    virtual MString name() const = 0;

private:
    friend class kx::dg::PluginData;
    kx::dg::PluginData* owner_ = nullptr;
};
