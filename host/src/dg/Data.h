#pragma once
// Data objects: the values typed, generic and matrix attributes carry. A connection passes
// the same object downstream; ownership is shared by every holder (data blocks, MObjects).
#include "dg/Object.h"

#include <maya/MFnData.h>
#include <maya/MMatrix.h>
#include <maya/MString.h>

class MPxData;

namespace kx::dg {

class Data : public kx::Object {
public:
    Data() : Object(Kind::Data) {}
    virtual MFnData::Type dataType() const = 0;
    virtual unsigned pluginTypeId() const { return 0; }
    // Geometry data carries the transform of the shape it came from; other data has none
    // (identity).
    virtual MMatrix geometryMatrix() const { return MMatrix(); }
};

class StringData : public Data {
public:
    explicit StringData(MString v = MString()) : value(std::move(v)) {}
    MFn::Type apiType() const override { return MFn::kStringData; }
    MFnData::Type dataType() const override { return MFnData::kString; }
    MString value;
};

class MatrixData : public Data {
public:
    explicit MatrixData(const MMatrix& v = MMatrix()) : value(v) {}
    MFn::Type apiType() const override { return MFn::kMatrixData; }
    MFnData::Type dataType() const override { return MFnData::kMatrix; }
    MMatrix value;
};

// A plug-in's MPxData, owned by the host once wrapped.
class PluginData : public Data {
public:
    explicit PluginData(MPxData* data);
    ~PluginData() override;
    MFn::Type apiType() const override { return MFn::kPluginData; }
    MFnData::Type dataType() const override { return MFnData::kPlugin; }
    unsigned pluginTypeId() const override;
    MPxData* data() const { return data_; }

    // The MObject that owns this MPxData, creating the owner when the data has none yet.
    static MObject wrap(MPxData* data);

private:
    MPxData* data_;
};

inline Data* dataOf(const MObject& o)
{
    kx::Object* p = o.get();
    return p && p->objectKind == Object::Kind::Data ? static_cast<Data*>(p) : nullptr;
}

} // namespace kx::dg
