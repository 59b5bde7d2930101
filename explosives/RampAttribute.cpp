/*
 * Ramp attributes are built for a node by create and turned back into plain key arrays by read.
 * Both work through the attribute objects stored in the struct, so create must have succeeded
 * before read can find the children of a key. Creation stops at the first failure, leaving the
 * objects made up to then in place.
 */
#include "explosives/RampAttribute.h"

#include "foundation/InputCheck.h"

#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MString.h>

namespace {

// Returns true on failure, after printing, so that each caller can return its status at once.
bool failed(const MStatus& status, const char* owner, const MString& longName)
{
    if (status)
        return false;
    status.perror(MString(owner) + " data attribute (" + longName + ")");
    return true;
}

} // namespace

MStatus RampAttribute::create(const Names& names, const char* owner, const char* interpOwner)
{
    MStatus st;
    const MString base(names.name);
    MFnNumericAttribute numeric;

    const MString positionName = base + "_Position";
    position = numeric.create(positionName, names.positionShort, MFnNumericData::kFloat, 0.0, &st);
    if (failed(st, owner, positionName))
        return st;
    // The function set acts on the attribute it created last, so these settings have to be made
    // before numeric is reused for the next one.
    numeric.setKeyable(true);

    const MString valueName = base + "_FloatValue";
    value = numeric.create(valueName, names.valueShort, MFnNumericData::kFloat, 0.0, &st);
    if (failed(st, owner, valueName))
        return st;
    numeric.setKeyable(true);

    const MString interpName = base + "_interp";
    MFnEnumAttribute enumeration;
    interp = enumeration.create(interpName, names.interpShort, 0, &st);
    if (failed(st, interpOwner, interpName))
        return st;
    // The numbers are what the plug stores and what read hands on, so changing one would alter the
    // meaning of saved ramps.
    enumeration.addField("None", 0);
    enumeration.addField("Linear", 1);
    enumeration.addField("Spline", 2);
    enumeration.addField("Smooth", 3);

    MFnCompoundAttribute compound;
    ramp = compound.create(base, names.shortName, &st);
    if (failed(st, owner, base))
        return st;
    compound.addChild(position);
    compound.addChild(value);
    compound.addChild(interp);
    compound.setArray(true);

    const MString biasName = base + "InputBias";
    inputBias = numeric.create(biasName, names.biasShort, MFnNumericData::kFloat, 0.0, &st);
    if (failed(st, owner, biasName))
        return st;
    // Soft limits bound only the slider; a typed or connected value may lie outside -1 to 1.
    numeric.setSoftMin(-1.0);
    numeric.setSoftMax(1.0);
    numeric.setKeyable(true);
    return MS::kSuccess;
}

void RampAttribute::read(MArrayDataHandle elements, MFloatArray& positions, MFloatArray& values,
                         MIntArray& interpolations, InputCheck& inputs) const
{
    positions.clear();
    values.clear();
    interpolations.clear();
    for (unsigned i = 0; i < elements.elementCount(); ++i, elements.next()) {
        MDataHandle key = elements.inputValue();
        // This is the logical index, which can have gaps: elements 0, 2 and 5 fill array slots 0,
        // 1 and 2, while the input check is told 5 for the last.
        const unsigned index = elements.elementIndex();
        positions.append(static_cast<float>(inputs.element(position, index, key.child(position).asFloat(), 0.0)));
        values.append(static_cast<float>(inputs.element(value, index, key.child(value).asFloat(), 0.0)));
        // All three arrays grow by one entry per element, which keeps them parallel. The
        // interpolation is an enum and does not pass through the input check.
        interpolations.append(key.child(interp).asShort());
    }
}
