/*
 * Applies an attribute's type rules to numbers and data objects. Callers ask takesNumber first,
 * then pass the value to normalise, or build the message with nanRefusal when the number is
 * refused.
 */
#include "dg/Values.h"

#include "dg/Data.h"

#include <algorithm>
#include <string>

namespace kx::dg {

bool holdsWholeNumbers(const Attribute* a)
{
    switch (a->numericType) {
    case MFnNumericData::kBoolean:
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong: return true;
    default: return false;
    }
}

bool takesNumber(const Attribute* a, double v)
{
    return !std::isnan(v) || !holdsWholeNumbers(a);
}

// Clamping comes before the conversion, so the type's own range is applied last. Within the
// limits, 3.7 becomes 3 for a short, and 0.3 becomes 1 for a boolean.
double normalise(const Attribute* a, double v)
{
    v = a->clamp(0, v);
    switch (a->numericType) {
    case MFnNumericData::kBoolean: return v != 0.0 ? 1.0 : 0.0;
    case MFnNumericData::kByte: return wholeNumber<unsigned char>(v);
    case MFnNumericData::kChar: return wholeNumber<signed char>(v);
    case MFnNumericData::kShort: return wholeNumber<short>(v);
    case MFnNumericData::kLong: return wholeNumber<int>(v);
    // The round trip through float drops the digits a float cannot hold.
    case MFnNumericData::kFloat: return static_cast<double>(static_cast<float>(v));
    default: return v;
    }
}

// For a plug "n.count" holding 3 and no known source, the text is "n.count: NaN refused (it holds
// whole numbers); it keeps 3".
MString nanRefusal(const MString& plug, double kept, const MString& from)
{
    MString text = plug + ": ";
    text += from.length() > 0 ? MString("the NaN from ") + from + " is refused" : MString("NaN refused");
    text += " (it holds whole numbers); it keeps ";
    text += MString(std::to_string(wholeNumber<long long>(kept)).c_str());
    return text;
}

bool acceptsData(const Attribute* a, const MObject& obj)
{
    // A null object stands for no data, so it suits whatever attribute can hold data.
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
        // Plug-in data types share the one kind kPlugin, so their type ids must match too.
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
