/*
 * Gives access to the named, typed arrays stored in one ArrayAttrsData object. An object must
 * first be attached through the constructor, setObject or create, because each accessor looks it
 * up again from obj_ and reports failure when there is none. Access by name comes in two styles:
 * the plain accessors hand out a reference obtained from get, while the getters return a copy and
 * insist that the entry exists with the right kind.
 */
#include <maya/MFnArrayAttrsData.h>

#include "dg/ArrayData.h"

using namespace kx::dg;

namespace {
// The status pointer is optional throughout, so a null one simply means the caller does not want
// the result.
void setStatus(MStatus* s, MStatus v)
{
    if (s)
        *s = v;
}
} // namespace

MFnArrayAttrsData::MFnArrayAttrsData(const MObject& object, MStatus* status)
{
    // setObject clears obj_ when accepts refuses the object, so a failed construction behaves like
    // an unattached function set.
    setStatus(status, setObject(object));
}

bool MFnArrayAttrsData::accepts(const MObject& object) const
{
    return kx::objectAs<ArrayAttrsData>(object) != nullptr;
}

MObject MFnArrayAttrsData::create(MStatus* status)
{
    obj_ = MObject(std::make_shared<ArrayAttrsData>());
    setStatus(status, MS::kSuccess);
    return obj_;
}

// Body of the reference accessors. A reference must still be valid after the return, so the
// failure path hands out a function-local static. That array is shared by all failing calls of the
// same accessor and is cleared each time, so values written into it by one caller do not reach the
// next. Check the status before writing, since such writes reach no data object.
#define KX_ARRAY_ACCESS(T, K, member)                               \
    static T none;                                                     \
    auto* d = kx::objectAs<ArrayAttrsData>(obj_);                      \
    if (!d) {                                                          \
        setStatus(status, MS::kFailure);                               \
        none.clear();                                                  \
        return none;                                                   \
    }                                                                  \
    setStatus(status, MS::kSuccess);                                   \
    return d->get(name.asChar(), ArrayAttrsData::K).member

MVectorArray& MFnArrayAttrsData::vectorArray(const MString& name, MStatus* status)
{
    KX_ARRAY_ACCESS(MVectorArray, kVector, vectors);
}

MDoubleArray& MFnArrayAttrsData::doubleArray(const MString& name, MStatus* status)
{
    KX_ARRAY_ACCESS(MDoubleArray, kDouble, doubles);
}

MIntArray& MFnArrayAttrsData::intArray(const MString& name, MStatus* status)
{
    KX_ARRAY_ACCESS(MIntArray, kInt, ints);
}

MStringArray& MFnArrayAttrsData::stringArray(const MString& name, MStatus* status)
{
    KX_ARRAY_ACCESS(MStringArray, kString, strings);
}

// The status only tells whether data is attached: an unknown name gives false with kSuccess. The
// type is written on every path and is kInvalid whenever the result is false.
bool MFnArrayAttrsData::checkArrayExist(const MString& name, Type& type, MStatus* status)
{
    auto* d = kx::objectAs<ArrayAttrsData>(obj_);
    setStatus(status, d ? MS::kSuccess : MS::kFailure);
    ArrayAttrsData::Entry* e = d ? d->find(name.asChar()) : nullptr;
    type = kInvalid;
    if (!e)
        return false;
    switch (e->kind) {
    case ArrayAttrsData::kVector: type = kVectorArray; break;
    case ArrayAttrsData::kDouble: type = kDoubleArray; break;
    case ArrayAttrsData::kInt: type = kIntArray; break;
    case ArrayAttrsData::kString: type = kStringArray; break;
    case ArrayAttrsData::kNone: break;
    }
    return type != kInvalid;
}

// Body of the copying getters. Asking getIntData for an entry of kind kDouble gives an empty array
// and kFailure, just as a missing name does.
#define KX_ARRAY_GET(T, K, member)                                  \
    auto* d = kx::objectAs<ArrayAttrsData>(obj_);                      \
    ArrayAttrsData::Entry* e = d ? d->find(name.asChar()) : nullptr;   \
    bool ok = e && e->kind == ArrayAttrsData::K;                    \
    setStatus(status, ok ? MS::kSuccess : MS::kFailure);               \
    return ok ? e->member : T()

MVectorArray MFnArrayAttrsData::getVectorData(const MString& name, MStatus* status)
{
    KX_ARRAY_GET(MVectorArray, kVector, vectors);
}

MDoubleArray MFnArrayAttrsData::getDoubleData(const MString& name, MStatus* status)
{
    KX_ARRAY_GET(MDoubleArray, kDouble, doubles);
}

MIntArray MFnArrayAttrsData::getIntData(const MString& name, MStatus* status)
{
    KX_ARRAY_GET(MIntArray, kInt, ints);
}

MStringArray MFnArrayAttrsData::getStringData(const MString& name, MStatus* status)
{
    KX_ARRAY_GET(MStringArray, kString, strings);
}

// Names are listed whatever the kind of their entry, so an entry of kind kNone appears here
// although checkArrayExist returns false for it.
MStringArray MFnArrayAttrsData::list(MStatus* status) const
{
    MStringArray names;
    auto* d = kx::objectAs<ArrayAttrsData>(obj_);
    setStatus(status, d ? MS::kSuccess : MS::kFailure);
    if (d)
        for (const auto& e : d->entries)
            names.append(MString(e.first));
    return names;
}

unsigned int MFnArrayAttrsData::count() const
{
    auto* d = kx::objectAs<ArrayAttrsData>(obj_);
    return d ? static_cast<unsigned>(d->entries.size()) : 0u;
}

MStatus MFnArrayAttrsData::clear()
{
    auto* d = kx::objectAs<ArrayAttrsData>(obj_);
    if (!d)
        return MS::kFailure;
    d->entries.clear();
    return MS::kSuccess;
}
