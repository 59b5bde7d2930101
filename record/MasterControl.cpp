#include "record/MasterControl.h"

#include "foundation/AttributeError.h"

#include <maya/MDataBlock.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>

#include <utility>

const MTypeId MasterControl::id(0x1073AE);
const char* const MasterControl::typeName = "MasterControl";

MObject MasterControl::Time;
MObject MasterControl::QuarbStartTime;
MObject MasterControl::QuarbStartFrame;
MObject MasterControl::QuarbTimeStretch;
MObject MasterControl::MotionBlurFlag;
MObject MasterControl::ShutterTiming;
MObject MasterControl::RenderUsing;

namespace {

bool created(const MStatus& status, const char* longName)
{
    return !failed(status, attributeError("MasterControl", longName));
}

} // namespace

void* MasterControl::creator()
{
    return new MasterControl;
}

MStatus MasterControl::initialize()
{
    MStatus status;
    MFnUnitAttribute unit;
    Time = unit.create("Time", "tim", MFnUnitAttribute::kTime, 0.0, &status);
    if (!created(status, "Time"))
        return status;
    unit.setStorable(false);
    QuarbStartTime = unit.create("QuarbStartTime", "bst", MTime(1.0, MTime::kFilm), &status);
    if (!created(status, "QuarbStartTime"))
        return status;
    unit.setKeyable(true);
    unit.setSoftMin(1.0);
    unit.setSoftMax(200.0);

    MFnNumericAttribute numeric;
    QuarbStartFrame = numeric.create("QuarbStartFrame", "bsf", MFnNumericData::kDouble, 1.0, &status);
    if (!created(status, "QuarbStartFrame"))
        return status;
    QuarbTimeStretch = numeric.create("QuarbTimeStretch", "bts", MFnNumericData::kDouble, 1.0, &status);
    if (!created(status, "QuarbTimeStretch"))
        return status;
    numeric.setKeyable(true);
    numeric.setSoftMin(0.0);
    numeric.setSoftMax(2.0);
    MotionBlurFlag = numeric.create("MotionBlurFlag", "mb", MFnNumericData::kBoolean, 1, &status);
    if (!created(status, "MotionBlurFlag"))
        return status;

    MFnEnumAttribute enums;
    ShutterTiming = enums.create("ShutterTiming", "st", 0, &status);
    if (!created(status, "ShutterTiming"))
        return status;
    enums.addField("Center on Frame", 0);
    enums.addField("Open on Frame", 1);
    enums.addField("Close on Frame", 2);
    RenderUsing = enums.create("RenderUsing", "ru", 0, &status);
    if (!created(status, "RenderUsing"))
        return status;
    enums.addField("Maya / Mental Ray", 0);
    enums.addField("Hardware Render Buffer", 1);
    enums.addField("Other", 2);

    const std::pair<const MObject*, const char*> added[] = {
        {&QuarbStartTime, "addAttribute 1"}, {&QuarbStartFrame, "addAttribute 2"},
        {&QuarbTimeStretch, "addAttribute 3"}, {&RenderUsing, "addAttribute 4"},
        {&MotionBlurFlag, "addAttribute 11"}, {&ShutterTiming, "addAttribute 12"},
        {&Time, "addAttribute 0"}};
    for (const auto& a : added) {
        status = addAttribute(*a.first);
        if (failed(status, a.second))
            return status;
    }
    struct Affect {
        const MObject* from;
        const MObject* to;
        const char* text;
    };
    const Affect affects[] = {{&QuarbStartTime, &QuarbStartFrame, "MasterControl - attributeAffects 1"},
                              {&Time, &MotionBlurFlag, "MasterControl - attributeAffects 5a"},
                              {&Time, &ShutterTiming, "MasterControl - attributeAffects 5b"},
                              {&RenderUsing, &ShutterTiming, "MasterControl - attributeAffects 9"}};
    for (const Affect& a : affects) {
        status = attributeAffects(*a.from, *a.to);
        if (failed(status, a.text))
            return status;
    }
    return MS::kSuccess;
}

short MasterControl::shutterTimingFor(short renderUsing, short current)
{
    if (renderUsing == 0)
        return 0;
    if (renderUsing == 1)
        return 1;
    return current;
}

MStatus MasterControl::compute(const MPlug& /*plug*/, MDataBlock& block)
{
    // Time gives no value, but reading it leaves it clean, so that the next change of time
    // dirties MotionBlurFlag and ShutterTiming (and the playback inputs they feed) again.
    block.inputValue(Time);
    inputs.setNode(thisMObject());
    const MTime start = inputs.time(block, QuarbStartTime, MTime(1.0, MTime::kFilm), InputCheck::kFinite);

    const short renderUsing = block.inputValue(RenderUsing).asShort();
    // ShutterTiming is both the user's setting and the output: read what it holds now.
    const short current = block.outputValue(ShutterTiming).asShort();

    block.outputValue(QuarbStartFrame).set(start.value());
    block.outputValue(ShutterTiming).set(shutterTimingFor(renderUsing, current));
    block.setClean(QuarbStartFrame);
    block.setClean(MotionBlurFlag);
    block.setClean(ShutterTiming);
    return MS::kSuccess;
}
