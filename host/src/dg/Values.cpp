#include "dg/Values.h"

#include "dg/Data.h"

#include <algorithm>
#include <cmath>

namespace kx::dg {

double normalise(const Attribute* a, double v)
{
    switch (a->numericType) {
    case MFnNumericData::kBoolean: v = v != 0.0 ? 1.0 : 0.0; break;
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong:
        v = std::isfinite(v) ? std::trunc(v) : 0.0;
        break;
    case MFnNumericData::kFloat: v = static_cast<double>(static_cast<float>(v)); break;
    default: break;
    }
    return a->clamp(0, v);
}

bool acceptsData(const Attribute* a, const MObject& obj)
{
    if (obj.isNull())
        return a->holdsData();
    const Data* d = dataOf(obj);
    if (!d)
        return false;
    switch (a->kind) {
    case AttrKind::Matrix: return d->dataType() == MFnData::kMatrix;
    case AttrKind::Typed:
        if (a->dataType == MFnData::kInvalid)
            return true;
        if (d->dataType() != a->dataType)
            return false;
        return a->dataType != MFnData::kPlugin || d->pluginTypeId() == a->pluginTypeId;
    case AttrKind::Generic:
        if (d->dataType() == MFnData::kPlugin)
            return std::find(a->acceptsPlugin.begin(), a->acceptsPlugin.end(), d->pluginTypeId()) !=
                   a->acceptsPlugin.end();
        return std::find(a->accepts.begin(), a->accepts.end(), d->dataType()) != a->accepts.end();
    default: return false;
    }
}

} // namespace kx::dg
