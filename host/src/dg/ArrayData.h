#pragma once
// Data objects holding arrays, strings, component lists and the per-particle attribute sets
// emitters hand to particle shapes.
#include "dg/Data.h"

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MStringArray.h>
#include <maya/MVectorArray.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace kx::dg {

template <class Array, MFn::Type Api, MFnData::Type DataKind>
class ArrayData : public Data {
public:
    ArrayData() = default;
    explicit ArrayData(const Array& a) : array(a) {}
    MFn::Type apiType() const override { return Api; }
    MFnData::Type dataType() const override { return DataKind; }
    Array array;
};

using DoubleArrayData = ArrayData<MDoubleArray, MFn::kDoubleArrayData, MFnData::kDoubleArray>;
using IntArrayData = ArrayData<MIntArray, MFn::kIntArrayData, MFnData::kIntArray>;
using VectorArrayData = ArrayData<MVectorArray, MFn::kVectorArrayData, MFnData::kVectorArray>;
using PointArrayData = ArrayData<MPointArray, MFn::kPointArrayData, MFnData::kPointArray>;
using StringArrayData = ArrayData<MStringArray, MFn::kStringArrayData, MFnData::kStringArray>;

class ComponentListData : public Data {
public:
    MFn::Type apiType() const override { return MFn::kComponentListData; }
    MFnData::Type dataType() const override { return MFnData::kComponentList; }
    std::vector<MObject> components;
};

// Named per-particle arrays, in the order they were made. Arrays stay where they are when more
// are added: emitters fill arrays through references taken while creating the next one.
class ArrayAttrsData : public Data {
public:
    enum Kind { kNone, kVector, kDouble, kInt, kString };
    struct Entry {
        Kind kind = kNone;
        MVectorArray vectors;
        MDoubleArray doubles;
        MIntArray ints;
        MStringArray strings;
    };
    MFn::Type apiType() const override { return MFn::kDynArrayAttrsData; }
    MFnData::Type dataType() const override { return MFnData::kDynArrayAttrs; }
    Entry* find(const std::string& name);
    Entry& get(const std::string& name, Kind kind);
    std::deque<std::pair<std::string, Entry>> entries;
};

// A component (vertex, edge or face indices) of one kind.
class Component : public kx::Object {
public:
    explicit Component(MFn::Type t) : type(t) {}
    MFn::Type apiType() const override { return type; }
    bool hasFn(MFn::Type t) const override
    {
        return t == MFn::kBase || t == type || t == MFn::kComponent || t == MFn::kSingleIndexedComponent;
    }
    MFn::Type type;
    std::vector<int> elements;
};

} // namespace kx::dg
