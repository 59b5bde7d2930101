#include "record/GlueBake.h"

#include "foundation/AttributeError.h"
#include "foundation/BakeData.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/RecordData.h"
#include "foundation/ZqRigidBodyData.h"

#include <maya/MAngle.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <cmath>
#include <string>
#include <utility>

const MTypeId GlueBake::id(0x1073AC);
const char* const GlueBake::typeName = "GlueObject";

MObject GlueBake::ActiveFlag;
MObject GlueBake::DebrisSolverInfo;
MObject GlueBake::InDetailInfo;
MObject GlueBake::BakeInfo;
MObject GlueBake::Time;
MObject GlueBake::PlayBackStart;
MObject GlueBake::TimeStretch;
MObject GlueBake::OutTranslate;
MObject GlueBake::InTranslate;
MObject GlueBake::OutRotateX;
MObject GlueBake::OutRotateY;
MObject GlueBake::OutRotateZ;
MObject GlueBake::OutRotate;
MObject GlueBake::InRotateX;
MObject GlueBake::InRotateY;
MObject GlueBake::InRotateZ;
MObject GlueBake::InRotate;
MObject GlueBake::RecordInfo;
MObject GlueBake::RecordIndex;
MObject GlueBake::rbAngularVelocity;
MObject GlueBake::rbAngularMomentum;
MObject GlueBake::rbLinearVelocity;
MObject GlueBake::rbLinearMomentum;

namespace {

const char* const kClass = "GlueBake";

bool created(const MStatus& status, const char* longName)
{
    return !failed(status, attributeError(kClass, longName));
}

void flags(const MObject& attribute, bool readable, bool writable, bool storable)
{
    MFnAttribute fn(attribute);
    fn.setReadable(readable);
    fn.setWritable(writable);
    fn.setStorable(storable);
}

// A typed plug-in data attribute that is neither stored nor (unless said) read downstream.
bool typed(MObject& attribute, const char* longName, const char* brief, MTypeId type, bool readable)
{
    MStatus status;
    MFnTypedAttribute fn;
    attribute = fn.create(longName, brief, type, MObject::kNullObj, &status);
    if (!created(status, longName))
        return false;
    flags(attribute, readable, true, false);
    return true;
}

// Three angles under one compound.
bool angles(MObject& compound, MObject (&children)[3], const char* longName, const char* brief,
            const char* const childNames[3][2])
{
    MStatus status;
    MFnUnitAttribute unit;
    for (int k = 0; k < 3; ++k) {
        children[k] = unit.create(childNames[k][0], childNames[k][1], MFnUnitAttribute::kAngle, 0.0, &status);
        if (!created(status, childNames[k][0]))
            return false;
    }
    MFnNumericAttribute numeric;
    compound = numeric.create(longName, brief, children[0], children[1], children[2], &status);
    return created(status, longName);
}

bool vector3(MObject& attribute, const char* longName, const char* brief, MFnNumericData::Type type)
{
    MStatus status;
    MFnNumericAttribute fn;
    attribute = fn.create(longName, brief, type, 0.0, &status);
    return created(status, longName);
}

MVector inputAngles(MDataBlock& block, const MObject& x, const MObject& y, const MObject& z)
{
    return MVector(block.inputValue(x).asAngle().asRadians(), block.inputValue(y).asAngle().asRadians(),
                   block.inputValue(z).asAngle().asRadians());
}

bool isConnected(const MObject& node, const MObject& attribute)
{
    return MPlug(node, attribute).isConnected();
}

void say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

} // namespace

void* GlueBake::creator()
{
    return new GlueBake;
}

MStatus GlueBake::initialize()
{
    MStatus status;
    {
        MFnEnumAttribute fn;
        ActiveFlag = fn.create("ActiveFlag", "af", 1, &status);
        if (!created(status, "ActiveFlag"))
            return status;
        fn.addField("Off", 0);
        fn.addField("On", 1);
    }
    if (!typed(DebrisSolverInfo, "DebrisSolverInfo", "dsi", DebrisSolverData::id, false) ||
        !typed(InDetailInfo, "InDetailInfo", "idti", ZqRigidBodyData::id, false) ||
        !typed(BakeInfo, "BakeInfo", "bake", BakeData::id, true))
        return MS::kFailure;
    {
        MFnUnitAttribute fn;
        Time = fn.create("Time", "tim", MFnUnitAttribute::kTime, 0.0, &status);
        if (!created(status, "Time"))
            return status;
        fn.setStorable(false);
        PlayBackStart = fn.create("PlayBackStart", "pbs", MTime(1.0, MTime::kFilm), &status);
        if (!created(status, "PlayBackStart"))
            return status;
        fn.setKeyable(true);
        fn.setSoftMin(1.0);
        fn.setSoftMax(300.0);
    }
    {
        MFnNumericAttribute fn;
        TimeStretch = fn.create("TimeStretch", "stch", MFnNumericData::kDouble, 1.0, &status);
        if (!created(status, "TimeStretch"))
            return status;
        fn.setKeyable(true);
        fn.setSoftMin(0.0);
        fn.setSoftMax(2.0);
    }
    if (!vector3(OutTranslate, "OutTranslate", "ot", MFnNumericData::k3Double))
        return MS::kFailure;
    flags(OutTranslate, true, false, false);
    if (!vector3(InTranslate, "InTranslate", "it", MFnNumericData::k3Double))
        return MS::kFailure;
    flags(InTranslate, false, true, false);
    static const char* const outNames[3][2] = {{"OutRotateX", "orx"}, {"OutRotateY", "ory"}, {"OutRotateZ", "orz"}};
    static const char* const inNames[3][2] = {{"InRotateX", "irx"}, {"InRotateY", "iry"}, {"InRotateZ", "irz"}};
    MObject outChildren[3], inChildren[3];
    if (!angles(OutRotate, outChildren, "OutRotate", "or", outNames))
        return MS::kFailure;
    flags(OutRotate, true, false, false);
    if (!angles(InRotate, inChildren, "InRotate", "ir", inNames))
        return MS::kFailure;
    flags(InRotate, false, true, false);
    OutRotateX = outChildren[0], OutRotateY = outChildren[1], OutRotateZ = outChildren[2];
    InRotateX = inChildren[0], InRotateY = inChildren[1], InRotateZ = inChildren[2];
    if (!typed(RecordInfo, "RecordInfo", "rinf", RecordData::id, false))
        return MS::kFailure;
    MFnAttribute(RecordInfo).setHidden(true);
    {
        MFnNumericAttribute fn;
        RecordIndex = fn.create("RecordIndex", "rin", MFnNumericData::kInt, 0, &status);
        if (!created(status, "RecordIndex"))
            return status;
        fn.setStorable(false);
        fn.setHidden(true);
    }
    const std::pair<MObject*, const char*> rb[] = {{&rbAngularVelocity, "rbAngularVelocity"},
                                                   {&rbAngularMomentum, "rbAngularMomentum"},
                                                   {&rbLinearVelocity, "rbLinearVelocity"},
                                                   {&rbLinearMomentum, "rbLinearMomentum"}};
    const char* const rbBrief[] = {"rbav", "rbam", "rblv", "rblm"};
    for (int k = 0; k < 4; ++k) {
        if (!vector3(*rb[k].first, rb[k].second, rbBrief[k], MFnNumericData::k3Float))
            return MS::kFailure;
        MFnAttribute(*rb[k].first).setWritable(false);
    }

    const std::pair<const MObject*, const char*> added[] = {
        {&ActiveFlag, "addAttribute1x"},        {&DebrisSolverInfo, "addAttribute1"},
        {&Time, "addAttribute1"},               {&RecordIndex, "addAttribute2"},
        {&BakeInfo, "addAttribute3"},           {&PlayBackStart, "addAttribute4"},
        {&TimeStretch, "addAttribute5"},        {&OutTranslate, "addAttribute8"},
        {&InTranslate, "addAttribute12"},       {&OutRotate, "addAttribute9a"},
        {&InRotate, "addAttribute13"},          {&RecordInfo, "addAttribute14"},
        {&rbAngularVelocity, "addAttributeR2"}, {&rbAngularMomentum, "addAttributeR3"},
        {&rbLinearVelocity, "addAttributeR4"},  {&rbLinearMomentum, "addAttributeR5"}};
    for (const auto& a : added) {
        status = addAttribute(*a.first);
        if (failed(status, a.second))
            return status;
    }
    const std::pair<const MObject*, const MObject*> liveAffects[] = {
        {&Time, &OutTranslate}, {&Time, &OutRotate}, {&InTranslate, &OutTranslate}, {&InRotate, &OutRotate}};
    for (const auto& pair : liveAffects) {
        status = attributeAffects(*pair.first, *pair.second);
        if (failed(status, "GlueBake - attributeAffects"))
            return status;
    }
    const std::pair<const MObject*, const MObject*> recordAffects[] = {{&RecordInfo, &OutTranslate},
                                                                       {&RecordInfo, &OutRotate},
                                                                       {&RecordIndex, &OutTranslate},
                                                                       {&RecordIndex, &OutRotate}};
    for (const auto& pair : recordAffects) {
        status = attributeAffects(*pair.first, *pair.second);
        if (failed(status, "SolidBake - attributeAffects"))
            return status;
    }
    status = addAttribute(InDetailInfo);
    if (failed(status, "addAttribute1a"))
        return status;
    for (const MObject* out : {&OutTranslate, &OutRotate, &rbAngularVelocity, &rbAngularMomentum, &rbLinearVelocity,
                               &rbLinearMomentum}) {
        status = attributeAffects(InDetailInfo, *out);
        if (failed(status, "SolidBake - attributeAffects"))
            return status;
    }
    return MS::kSuccess;
}

double GlueBake::framePosition(double time, double timeStretch, double playBackStart, double playbackStep)
{
    return (timeStretch * time - timeStretch * playBackStart) / playbackStep;
}

MStatus GlueBake::compute(const MPlug& plug, MDataBlock& block)
{
    activeFlag_ = block.inputValue(ActiveFlag).asShort();
    if (activeFlag_ == 0 && active_ == 0) {
        block.setClean(plug);
        return MS::kSuccess;
    }
    currentTime_ = block.inputValue(Time).asTime();
    fn_.setObject(thisMObject());
    slot_ = block.inputValue(RecordIndex).asInt();
    playBackStart_ = block.inputValue(PlayBackStart).asTime();
    timeStretch_ = block.inputValue(TimeStretch).asDouble();
    mapTime();

    const RecordData* info = nullptr;
    if (isConnected(thisMObject(), RecordInfo))
        info = dynamic_cast<const RecordData*>(block.inputValue(RecordInfo).asPluginData());
    stream_ = info ? info->stream : nullptr;
    recordState_ = info ? info->state : static_cast<std::int16_t>(RecordData::kOff);
    fileId_ = info ? info->fileId : -1;
    writeFlag_ = info ? info->writeFlag : false;
    headerBytes_ = info ? info->headerBytes : 0;
    opening_ = info ? info->opening : 0;
    recordTake_ = info ? info->take : 0;

    if (activeFlag_ == 1 && active_ == 0)
        activate();
    else if (activeFlag_ == 0 && active_ == 1)
        deactivate();

    if (activeFlag_ == 1 && active_ == 1) {
        // A slot of 0 (not connected, or connected after the header was written) is refused
        // with a message by the block writer rather than passed over in silence.
        if (writeFlag_ && stream_) {
            writeBlock();
            // Raised as a recording ends or outside one: the next recording is a new take.
            take_.end();
            block.setClean(plug);
            block.setClean(OutRotate);
            block.setClean(OutTranslate);
            return MS::kSuccess;
        }
        const bool newTake = take_.begins(recordState_, opening_, recordTake_);
        if (recordState_ == RecordData::kPlaying) {
            // What the record holds belongs to one opening of one file: the file id alone cannot
            // tell two takes written within one second apart. The block read is played at once,
            // so the first played frame of a file is its frame, not what the node showed before.
            if (record_->fileId != fileId_ || playedOpening_ != opening_ || opening_ == 0 || playedSlot_ != slot_) {
                record_->reset();
                playedOpening_ = readPlayedBlock() ? opening_ : 0;
                playedSlot_ = slot_;
            }
            if (playedOpening_ != 0)
                playFrame(block);
        } else {
            passThrough(block);
            if (recordState_ == RecordData::kRecording) {
                // A take starts empty: on entering recording, and when the handler has started
                // another file (or rewritten this one's header) since its frames were recorded.
                if (newTake)
                    startTake();
                recordFrame();
            } else if (recordState_ == RecordData::kFinished) {
                // A record whose block missed the write flag writes it before it is emptied.
                if (take_.owes())
                    writeBlock();
                // Emptied, the record no longer stands for the block in the file: playback of
                // this file must read the block again rather than serve nothing.
                if (record_->fileId == fileId_)
                    writtenThenEmptied_ = true;
                record_->reset();
                record_->fileId = ZqGlueRec::kNoFile;
            }
        }
    }
    block.setClean(plug);
    return MS::kSuccess;
}

void GlueBake::mapTime()
{
    double step = 1.0;
    MGlobal::executeCommand("playbackOptions -q -by", step, false, false);
    stretchedTime_ = timeStretch_ * currentTime_.as(MTime::uiUnit());
    framePosition_ = framePosition(currentTime_.as(MTime::uiUnit()), timeStretch_, playBackStart_.value(), step);
    fractional_ = std::ceil(framePosition_) != framePosition_;
}

MStatus GlueBake::activate()
{
    if (!record_) {
        record_ = std::make_unique<ZqGlueRec>();
        writtenThenEmptied_ = false;
        playedOpening_ = 0;
        if (stream_ && recordState_ == RecordData::kPlaying) {
            if (!readPlayedBlock())
                return MS::kFailure;
            playedOpening_ = opening_;
            playedSlot_ = slot_;
        }
    }
    active_ = 1;
    return MS::kSuccess;
}

bool GlueBake::readPlayedBlock()
{
    if (!take_.blockRecorded(slot_, opening_, fn_.name()))
        return false;
    std::string why;
    if (!record_->Read(stream_, fileId_, slot_, fn_.name(), &why)) {
        if (stream_)
            take_.refuseBlock(fn_.name(), why, opening_, recordTake_, fileId_, slot_);
        return false;
    }
    take_.blockRead();
    return true;
}

GlueBake::GlueBake()
    : take_([this](std::FILE* file, std::int32_t fileId, int& slot, std::int64_t headerBytes) {
          if (record_)
              writeBlockInto(file, fileId, slot, headerBytes);
      })
{
}

GlueBake::~GlueBake()
{
    take_.end();
}

MStatus GlueBake::deactivate()
{
    take_.end();
    record_.reset();
    active_ = 0;
    writtenThenEmptied_ = false;
    return MS::kSuccess;
}

MStatus GlueBake::writeBlock()
{
    take_.settle();
    // Only a file open for writing takes blocks: in playback RecordIndex holds block offsets.
    if (recordState_ != RecordData::kRecording && recordState_ != RecordData::kFinished)
        return MS::kFailure;
    return writeBlockInto(stream_, fileId_, slot_, headerBytes_);
}

MStatus GlueBake::writeBlockInto(std::FILE* file, std::int32_t fileId, int& slot, std::int64_t headerBytes)
{
    if (writtenThenEmptied_ && record_->frameCount == 0) {
        say((std::string(fn_.name().asChar()) + " - the block is in the record file already; an emptied record "
                                                "does not replace it \n").c_str());
        return MS::kFailure;
    }
    return record_->Write(file, fileId, slot, headerBytes, fn_.name());
}

void GlueBake::startTake()
{
    record_->reset();
    writtenThenEmptied_ = false;
    // A time no evaluation has: the take's first time appends.
    lastRecordedTime_ = MTime(-9999.0, MTime::kFilm);
}

MStatus GlueBake::recordFrame()
{
    double animationStart = 0.0;
    MGlobal::executeCommand("playbackOptions -q -ast", animationStart, false, false);
    if (currentTime_.value() == animationStart)
        startTake();
    if (currentTime_ < playBackStart_)
        return MS::kSuccess;
    const MFloatVector t(static_cast<float>(translation_.x), static_cast<float>(translation_.y),
                         static_cast<float>(translation_.z));
    const MFloatVector r(static_cast<float>(rotation_.x), static_cast<float>(rotation_.y),
                         static_cast<float>(rotation_.z));
    if (currentTime_ != lastRecordedTime_)
        record_->append(t, r);
    else
        record_->replaceLast(t, r);
    writtenThenEmptied_ = false;
    lastRecordedTime_ = currentTime_;
    take_.recorded(slot_);
    return MS::kSuccess;
}

MStatus GlueBake::playFrame(MDataBlock& block)
{
    MVector t, r;
    // A record without frames has nothing to serve: the outputs keep their values.
    if (!record_->sample(framePosition_, t, r))
        return MS::kFailure;
    setOutputs(block, t, r);
    return MS::kSuccess;
}

void GlueBake::setOutputs(MDataBlock& block, const MVector& translation, const MVector& rotation)
{
    setTranslation(block, translation);
    setRotation(block, rotation);
}

void GlueBake::setTranslation(MDataBlock& block, const MVector& translation)
{
    block.outputValue(OutTranslate).set3Double(translation.x, translation.y, translation.z);
    block.setClean(OutTranslate);
}

void GlueBake::setRotation(MDataBlock& block, const MVector& rotation)
{
    block.outputValue(OutRotateX).setMAngle(MAngle(rotation.x, MAngle::kRadians));
    block.outputValue(OutRotateY).setMAngle(MAngle(rotation.y, MAngle::kRadians));
    block.outputValue(OutRotateZ).setMAngle(MAngle(rotation.z, MAngle::kRadians));
    block.setClean(OutRotate);
}

void GlueBake::passThrough(MDataBlock& block)
{
    const MObject self = thisMObject();
    bool simulated = false;
    const ZqRigidBodyData* body = nullptr;
    if (isConnected(self, InDetailInfo)) {
        body = dynamic_cast<const ZqRigidBodyData*>(block.inputValue(InDetailInfo).asPluginData());
        if (body) {
            const std::pair<const MObject*, const MFloatVector*> rb[] = {
                {&rbAngularMomentum, &body->outAngularMomentum},
                {&rbAngularVelocity, &body->outAngularVelocity},
                {&rbLinearMomentum, &body->outMomentum},
                {&rbLinearVelocity, &body->outVelocity}};
            for (const auto& v : rb) {
                block.outputValue(*v.first).set3Float(v.second->x, v.second->y, v.second->z);
                block.setClean(*v.first);
            }
            simulated = body->valid && body->state >= 1;
        }
    }
    if (isConnected(self, InTranslate) && isConnected(self, OutTranslate)) {
        if (simulated) {
            translation_ = body->outTranslation;
        } else {
            const double3& in = block.inputValue(InTranslate).asDouble3();
            translation_ = MVector(in[0], in[1], in[2]);
        }
        setTranslation(block, translation_);
    }
    if (isConnected(self, InRotate) && isConnected(self, OutRotate)) {
        rotation_ = simulated ? body->outRotation : inputAngles(block, InRotateX, InRotateY, InRotateZ);
        setRotation(block, rotation_);
    }
}
