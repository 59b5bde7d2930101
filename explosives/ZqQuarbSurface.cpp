/*
 * Displaces up to four copies of an input surface and measures how far the first strays from it.
 * initialize declares the attributes and their dependencies. On each evaluation compute either
 * rebuilds the reader and writers or rereads them, lets applyExplosives feed the connected Clip
 * elements through one shared evaluator into the deformer, and makes a surface from each active
 * writer. The deformer works on pointers lent by the node, so bindDeformer must follow a change of
 * reader or writers. Sampling comes last because it needs the finished source and deform surfaces.
 */
#include "explosives/ZqQuarbSurface.h"

#include "foundation/AttributeError.h"
#include "foundation/ZqExplosiveData.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

const MTypeId ZqQuarbSurface::id(0x1073B7);
const char* const ZqQuarbSurface::typeName = "QuarbSurface";

MObject ZqQuarbSurface::Source;
MObject ZqQuarbSurface::Target;
MObject ZqQuarbSurface::InTime;
MObject ZqQuarbSurface::PreserveDeformFlag;
MObject ZqQuarbSurface::PreservePressureFlag;
MObject ZqQuarbSurface::PreserveCracksFlag;
MObject ZqQuarbSurface::PreserveSecondaryFlag;
MObject ZqQuarbSurface::Clip;
MObject ZqQuarbSurface::DeformDataFlag;
MObject ZqQuarbSurface::DeformDataPath;
MObject ZqQuarbSurface::SampleDataSizeU;
MObject ZqQuarbSurface::SampleDataSizeV;
MObject ZqQuarbSurface::DeformInfo;
MObject ZqQuarbSurface::SampleSizeU;
MObject ZqQuarbSurface::SampleSizeV;
MObject ZqQuarbSurface::SampleStepU;
MObject ZqQuarbSurface::SampleStepV;
MObject ZqQuarbSurface::SampleMax;
MObject ZqQuarbSurface::SampleDataPtr;
MObject ZqQuarbSurface::MaxDeform;

// Only the deformer lives as long as the node. The reader and the writers start null and come from
// resetSurfaces, which firstEvaluation forces at the start.
ZqQuarbSurface::ZqQuarbSurface()
    : status(MS::kSuccess)
    , deformer(new SurfaceDeformer)
{
}

// The deformer still holds the lent pointers when deleteSurfaces frees the reader and the writers,
// so its destructor must not touch them.
ZqQuarbSurface::~ZqQuarbSurface()
{
    deleteSurfaces();
    delete deformer;
}

void* ZqQuarbSurface::creator()
{
    return new ZqQuarbSurface;
}

namespace {

const char* const kClass = "ZqQuarbSurface";

MObject createFlag(const char* longName, const char* shortName, MStatus& status)
{
    MFnNumericAttribute fn;
    return fn.create(longName, shortName, MFnNumericData::kBoolean, 0, &status);
}

MObject createHiddenNumber(const char* longName, const char* shortName, MFnNumericData::Type type, double value,
                           MStatus& status)
{
    MFnNumericAttribute fn;
    MObject attribute = fn.create(longName, shortName, type, value, &status);
    fn.setHidden(true);
    return attribute;
}

} // namespace

MStatus ZqQuarbSurface::initialize()
{
    MStatus st;
    MFnTypedAttribute typed;
    MFnNumericAttribute numeric;

    Source = typed.create("Source", "src", MFnData::kNurbsSurface, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, "SourceCG")))
        return st;
    // Each setter acts on the attribute its function set created last, so these calls have to stay
    // between their own create and the next one. Not storing the surface keeps geometry that
    // arrives by connection out of the scene file.
    typed.setStorable(false);

    Target = typed.create("Target", "trg", MFnData::kNurbsSurface, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, "TargetCG")))
        return st;
    typed.setArray(true);
    typed.setUsesArrayDataBuilder(true);
    typed.setStorable(false);
    typed.setWritable(false);

    MFnUnitAttribute unit;
    InTime = unit.create("InTime", "tim", MFnUnitAttribute::kTime, 0.0, &st);
    if (failed(st, attributeError(kClass, "inputTime")))
        return st;

    PreserveDeformFlag = createFlag("PreserveDeformFlag", "prdf", st);
    if (failed(st, attributeError(kClass, "PreserveDeformFlag")))
        return st;
    PreservePressureFlag = createFlag("PreservePressureFlag", "prpf", st);
    if (failed(st, attributeError(kClass, "PreservePressureFlag")))
        return st;
    PreserveCracksFlag = createFlag("PreserveCracksFlag", "prcf", st);
    if (failed(st, attributeError(kClass, "PreserveCracksFlag")))
        return st;
    PreserveSecondaryFlag = createFlag("PreserveSecondaryFlag", "prsf", st);
    if (failed(st, attributeError(kClass, "PreserveSecondaryFlag")))
        return st;

    Clip = typed.create("Clip", "clp", ZqExplosiveData::id, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, "Clip")))
        return st;
    typed.setArray(true);
    typed.setStorable(false);
    typed.setDisconnectBehavior(MFnAttribute::kDelete);

    DeformDataFlag = createFlag("DeformDataFlag", "ddf", st);
    if (failed(st, attributeError(kClass, "DeformDataFlag")))
        return st;

    DeformDataPath = typed.create("DeformDataPath", "ddp", MFnData::kString, MObject::kNullObj, &st);
    if (failed(st, "ERROR create RecordNode data attribute (DeformDataPath)"))
        return st;

    SampleDataSizeU = numeric.create("SampleDataSizeU", "sdsu", MFnNumericData::kInt, 100, &st);
    if (failed(st, attributeError(kClass, "SampleDataSizeU")))
        return st;
    // The minimum is a hard limit, whereas the soft maximum only sets the slider's range: 400 can
    // still be typed. readSampleSizes applies the real ceiling.
    numeric.setMin(1);
    numeric.setSoftMax(250);
    SampleDataSizeV = numeric.create("SampleDataSizeV", "sdsv", MFnNumericData::kInt, 100, &st);
    if (failed(st, attributeError(kClass, "SampleDataSizeV")))
        return st;
    numeric.setMin(1);
    numeric.setSoftMax(250);

    SampleSizeU = createHiddenNumber("SampleSizeU", "ssu", MFnNumericData::kInt, 100, st);
    if (failed(st, attributeError(kClass, "SampleSizeU")))
        return st;
    SampleSizeV = createHiddenNumber("SampleSizeV", "ssv", MFnNumericData::kInt, 100, st);
    if (failed(st, attributeError(kClass, "SampleSizeU")))
        return st;
    SampleStepU = createHiddenNumber("SampleStepU", "stu", MFnNumericData::kFloat, 0.0, st);
    if (failed(st, attributeError(kClass, "SampleStepU")))
        return st;
    SampleStepV = createHiddenNumber("SampleStepV", "stv", MFnNumericData::kFloat, 0.0, st);
    if (failed(st, attributeError(kClass, "SampleStepV")))
        return st;
    SampleMax = createHiddenNumber("SampleMax", "smax", MFnNumericData::kDouble, 0.0, st);
    if (failed(st, attributeError(kClass, "SampleMax")))
        return st;
    SampleDataPtr = createHiddenNumber("SampleDataPtr", "sdp", MFnNumericData::kInt, 0, st);
    if (failed(st, attributeError(kClass, "SampleDataPtr")))
        return st;
    // numeric was last attached to SampleDataSizeV; without this call setReadable would change
    // that input instead.
    numeric.setObject(SampleDataPtr);
    numeric.setReadable(false);

    MFnCompoundAttribute compound;
    DeformInfo = compound.create("DeformInfo", "dfi", &st);
    if (failed(st, attributeError(kClass, "DeformInfo")))
        return st;
    // The children have to exist before they can be added. Adding DeformInfo to the node brings
    // them along, so they are absent from the list of additions below.
    compound.addChild(SampleSizeU);
    compound.addChild(SampleSizeV);
    compound.addChild(SampleStepU);
    compound.addChild(SampleStepV);
    compound.addChild(SampleMax);
    compound.addChild(SampleDataPtr);
    compound.setWritable(false);

    MaxDeform = numeric.create("MaxDeform", "mxd", MFnNumericData::kDouble, 0.0, &st);
    if (failed(st, attributeError(kClass, "MaxDeform")))
        return st;
    numeric.setWritable(false);

    struct Addition {
        const MObject* attribute;
        const char* tag;
    };
    const Addition additions[] = {
        {&Clip, "addAttribute"},
        {&Source, "addAttribute"},
        {&Target, "addAttribute"},
        {&InTime, "addAttribute"},
        {&PreserveDeformFlag, "addAttribute_pdf"},
        {&PreservePressureFlag, "addAttribute_ppf"},
        {&PreserveCracksFlag, "addAttribute_pcf"},
        {&PreserveSecondaryFlag, "addAttribute_psf"},
        {&SampleDataSizeU, "addAttribute"},
        {&SampleDataSizeV, "addAttribute"},
        {&DeformInfo, "addAttribute"},
        {&DeformDataFlag, "addAttribute"},
        {&DeformDataPath, "addAttribute"},
        {&MaxDeform, "addAttribute"},
    };
    for (const Addition& a : additions) {
        st = addAttribute(*a.attribute);
        if (failed(st, a.tag))
            return st;
    }

    // Maya accepts a dependency only between attributes already added to the node, so this block
    // has to follow the loop above.
    st = attributeAffects(InTime, Target);
    if (failed(st, "attributeAffects"))
        return st;
    attributeAffects(SampleDataSizeU, DeformInfo);
    attributeAffects(SampleDataSizeV, DeformInfo);
    attributeAffects(InTime, DeformInfo);
    st = attributeAffects(Source, Target);
    if (failed(st, "ZqQuarbSurface - attributeAffects"))
        return st;
    st = attributeAffects(Clip, Target);
    if (failed(st, "ZqQuarbSurface - attributeAffects"))
        return st;
    st = attributeAffects(Clip, DeformInfo);
    if (failed(st, "ZqQuarbSurface - attributeAffects"))
        return st;
    // MaxDeform follows the same inputs as the deformation it measures; without these it
    // would never be dirtied and a connection from it would keep its first value.
    attributeAffects(InTime, MaxDeform);
    attributeAffects(Source, MaxDeform);
    attributeAffects(Clip, MaxDeform);
    return MS::kSuccess;
}

namespace {

bool finitePoints(const MPointArray& points)
{
    for (unsigned i = 0; i < points.length(); ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return false;
    return true;
}

} // namespace

MStatus ZqQuarbSurface::compute(const MPlug& plug, MDataBlock& block)
{
    inputs.setNode(thisMObject());
    currentTime = block.inputValue(InTime).asTime();
    const bool deformDataFlag = block.inputValue(DeformDataFlag).asBool();
    // Cleared on each run so that the test before writeDeformData cannot pass on surfaces left
    // from an earlier run, for instance once a reset has found Source disconnected.
    sourceSurface = MObject::kNullObj;
    deformSurface = MObject::kNullObj;

    double animationStart = 0.0;
    const MStatus queried = MGlobal::executeCommand("playbackOptions -q -ast", animationStart, false, false);
    // With an animation start of 1, evaluations at 1, 1, 2, 1 give reset, refresh, refresh, reset:
    // the second pull at 1 keeps the measurements, while coming back from 2 starts over.
    // firstEvaluation overrides this and stays true until a reset finds Source connected.
    const bool sameTimeAgain = evaluatedBefore_ && currentTime == lastEvaluationTime_;
    if ((queried && currentTime.value() == animationStart && !sameTimeAgain) || firstEvaluation)
        resetSurfaces(block);
    else
        refreshSurfaces(block);
    evaluatedBefore_ = true;
    lastEvaluationTime_ = currentTime;

    if (hasSource) {
        sourceSurface = sourceReader->object;
        applyExplosives(block);
        MArrayDataHandle targetArray = block.outputArrayValue(Target);
        MArrayDataBuilder builder = targetArray.builder();
        // The points were worked on under the source's geometry matrix; its inverse brings them
        // back to object space before surfaces are made from them.
        const MMatrix toObject = sourceReader->geometryMatrix.inverse();
        bool beyondNumbers = false;
        for (int t = 0; t < SurfaceDeformer::kTargetCount; ++t) {
            if (!targetActive[t])
                continue;
            SurfaceWriter* writer = targetWriters[t];
            // The builder's handle for element t replaces the one the writer received at reset or
            // refresh. What is built becomes the array's content only at targetArray.set(builder)
            // below.
            writer->setHandle(builder.addElement(static_cast<unsigned>(t)));
            writer->transformPoints(toObject);
            // A time far beyond the animation can push CVs past any number; such a target
            // shows the source surface rather than a surface the host must refuse.
            if (!finitePoints(writer->cvs)) {
                writer->copyStructure(*sourceReader);
                beyondNumbers = true;
            }
            MObject created = writer->create(sourceSurface);
            // The measurement compares this target with the source. With Target[0] unconnected
            // deformSurface stays null and nothing is sampled or published, even if other targets
            // are active.
            if (t == 0)
                deformSurface = created;
        }
        targetArray.set(builder);
        if (beyondNumbers)
            std::printf("ERROR: %s - at time %g the explosions move the surface beyond any number; its targets "
                        "show the source surface\n",
                        name().asChar(), currentTime.value());
    }

    const bool deformInfoAsked = plug == DeformInfo || (plug.isChild() && plug.parent() == DeformInfo);
    const bool maxDeformAsked = plug == MaxDeform;
    // A pull on MaxDeform alone samples the grid but asks for an image only if DeformDataFlag is
    // set; a pull on DeformInfo or one of its children asks for one either way.
    if ((deformInfoAsked || maxDeformAsked || deformDataFlag) && !sourceSurface.isNull() && !deformSurface.isNull())
        writeDeformData(block, sourceSurface, deformSurface, deformInfoAsked || deformDataFlag);

    // All active targets were made in this run, so the whole array is marked clean and pulls on
    // its other elements do not repeat the work.
    block.outputArrayValue(Target).setAllClean();
    block.setClean(plug);
    return MS::kSuccess;
}

void ZqQuarbSurface::deleteSurfaces()
{
    for (int t = 0; t < SurfaceDeformer::kTargetCount; ++t) {
        delete targetWriters[t];
        targetWriters[t] = nullptr;
        targetActive[t] = false;
    }
    delete sourceReader;
    sourceReader = nullptr;
    hasSource = false;
}

// Lends the reader and the writers without passing ownership; deleteSurfaces remains the one place
// that frees them. A null writer stands for a target that is not active.
void ZqQuarbSurface::bindDeformer()
{
    deformer->source = sourceReader;
    for (int t = 0; t < SurfaceDeformer::kTargetCount; ++t)
        deformer->targets[t] = targetWriters[t];
}

// Without a connected Source it stops early, with the old surfaces released and firstEvaluation
// untouched; a node that has never had a source therefore tries again at the next evaluation.
MStatus ZqQuarbSurface::resetSurfaces(MDataBlock& block)
{
    deleteSurfaces();
    bindDeformer();
    const MObject node = thisMObject();
    if (!MPlug(node, Source).isConnected())
        return MS::kFailure;

    sourceReader = new SurfaceReader(block.inputValue(Source), ReadInput{&inputs, &Source});
    hasSource = true;

    MArrayDataHandle targetArray = block.outputArrayValue(Target);
    const MPlug targetPlug(node, Target);
    const unsigned count = targetArray.elementCount();
    // The array advances in the loop header so that the continue statements move on too. Logical
    // indices may have gaps: with only elements 0 and 3 connected, writers 0 and 3 are made while
    // 1 and 2 stay null.
    for (unsigned i = 0; i < count; ++i, targetArray.next()) {
        const unsigned index = targetArray.elementIndex();
        // Only the four targets have a meaning; higher elements are left alone.
        if (index >= static_cast<unsigned>(SurfaceDeformer::kTargetCount))
            continue;
        if (!targetPlug.elementByLogicalIndex(index).isConnected())
            continue;
        // A target is a copy of Source: a copy that fails names the target and Source.
        const ReadInput output{&inputs, &Target, static_cast<long>(index), &Source};
        targetWriters[index] = new SurfaceWriter(targetArray.outputValue(), output);
        targetActive[index] = true;
        targetWriters[index]->copyStructure(*sourceReader);
    }
    bindDeformer();
    firstEvaluation = false;

    // The slots follow the order of the targets, so secondary takes 2 and cracks 3, unlike the
    // order in which the attributes are declared. The flags are read only at a reset and hold
    // until the next one.
    deformer->preserveFlags[0] = block.inputValue(PreserveDeformFlag).asBool();
    deformer->preserveFlags[1] = block.inputValue(PreservePressureFlag).asBool();
    deformer->preserveFlags[2] = block.inputValue(PreserveSecondaryFlag).asBool();
    deformer->preserveFlags[3] = block.inputValue(PreserveCracksFlag).asBool();
    deformer->needsReset = true;
    // The old maximum is saved before it is cleared: if the last run reached 2.5, referenceMax
    // becomes 2.5 and maxDeform 0. Swapping the two lines would lose it.
    deformer->referenceMax = deformer->maxDeform;
    deformer->maxDeform = 0.0;
    return MS::kSuccess;
}

// Keeps the set of writers chosen at the last reset, so a target connected since then gets no
// surface until the next reset. With no reader there is nothing to refresh.
MStatus ZqQuarbSurface::refreshSurfaces(MDataBlock& block)
{
    if (!sourceReader)
        return MS::kSuccess;
    sourceReader->read(block.inputValue(Source));
    MArrayDataHandle targetArray = block.outputArrayValue(Target);
    for (int t = 0; t < SurfaceDeformer::kTargetCount; ++t) {
        if (!targetActive[t])
            continue;
        targetArray.jumpToElement(static_cast<unsigned>(t));
        // Output handles belong to the data block of the current evaluation, so each writer gets a
        // new one before the structure is copied again from the source just reread.
        targetWriters[t]->setHandle(targetArray.outputValue());
        targetWriters[t]->copyStructure(*sourceReader);
    }
    bindDeformer();
    return MS::kSuccess;
}

// dynamic_cast turns both a null pointer and data of another type into a failure, which
// applyExplosives answers by skipping that element.
MStatus ZqQuarbSurface::readExplosive(const MDataHandle& handle)
{
    const ZqExplosiveData* data = dynamic_cast<const ZqExplosiveData*>(handle.asPluginData());
    if (!data)
        return MS::kFailure;
    return evaluator.load(*data, currentTime) ? MS::kSuccess : MS::kFailure;
}

// The evaluator is a single member that readExplosive reloads, so one explosive has to be applied
// before the next is read. The deformer is reset before the loop and writes its targets once after
// it, even when no explosive contributed.
MStatus ZqQuarbSurface::applyExplosives(MDataBlock& block)
{
    deformer->reset();
    MArrayDataHandle clips = block.inputArrayValue(Clip);
    const MPlug clipPlug(thisMObject(), Clip);
    const unsigned count = clips.elementCount();
    for (unsigned i = 0; i < count; ++i, clips.next()) {
        if (!clipPlug.elementByLogicalIndex(clips.elementIndex()).isConnected())
            continue;
        if (readExplosive(clips.inputValue()))
            deformer->applyExplosive(currentTime, &evaluator);
    }
    deformer->writeTargets();
    return MS::kSuccess;
}

void ZqQuarbSurface::writeDeformData(MDataBlock& block, const MObject& sourceData, const MObject& deformData,
                                     bool writeImage)
{
    readSampleSizes(block);
    deformer->sampleGrid(sourceData, deformData);
    if (writeImage) {
        // Frames are named by their whole number, truncated toward zero (12.5 is frame 12). A
        // time that names no such number (not finite, or beyond the integers) gets no image.
        const double frame = std::trunc(currentTime.value());
        // NaN fails both comparisons and so reaches the error branch. The bounds are tested before
        // the cast because converting an out-of-range double to int is undefined.
        if (frame >= static_cast<double>(std::numeric_limits<int>::min()) &&
            frame <= static_cast<double>(std::numeric_limits<int>::max()))
            deformer->writeDeformImage(static_cast<int>(frame), name(), block.inputValue(DeformDataPath).asString());
        else
            std::printf("ERROR: no deform image for %s at time %g: not a frame number\n", name().asChar(),
                        currentTime.value());
    }

    MDataHandle info = block.outputValue(DeformInfo);
    info.child(SampleSizeU).set(deformer->sampleSizeU);
    info.child(SampleSizeV).set(deformer->sampleSizeV);
    info.child(SampleStepU).set(deformer->sampleStepU);
    info.child(SampleStepV).set(deformer->sampleStepV);
    info.child(SampleMax).set(deformer->sampleMax);
    // The plug being pulled may be another output, so the measured outputs are marked clean here
    // themselves; otherwise the next pull on them would compute again.
    info.setClean();
    MDataHandle maxDeform = block.outputValue(MaxDeform);
    maxDeform.set(deformer->maxDeform);
    maxDeform.setClean();
}

void ZqQuarbSurface::readSampleSizes(MDataBlock& block)
{
    const int requestedU = block.inputValue(SampleDataSizeU).asInt();
    const int requestedV = block.inputValue(SampleDataSizeV).asInt();
    const int cap = SurfaceDeformer::kMaxSampleSize;
    deformer->sampleSizeU = std::clamp(requestedU, 1, cap);
    deformer->sampleSizeV = std::clamp(requestedV, 1, cap);
    if (requestedU <= cap && requestedV <= cap) {
        // Forgetting the reported pair lets the same excessive request be reported again later.
        // Zeros cannot pass for a report, because a reported pair has at least one size above the
        // cap, which is itself at least 1.
        cappedSizeU_ = cappedSizeV_ = 0;
        return;
    }
    if (requestedU == cappedSizeU_ && requestedV == cappedSizeV_)
        return;
    cappedSizeU_ = requestedU;
    cappedSizeV_ = requestedV;
    std::printf("ERROR: %s samples at most %d x %d points: SampleDataSize %d x %d is sampled as %d x %d\n",
                name().asChar(), cap, cap, requestedU, requestedV, deformer->sampleSizeU, deformer->sampleSizeV);
}
