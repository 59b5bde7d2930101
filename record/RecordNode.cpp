#include "record/RecordNode.h"

#include "foundation/AttributeError.h"
#include "foundation/OwedBlocks.h"
#include "foundation/RecordFile.h"
#include "record/RecordHeader.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MFileIO.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

const MTypeId RecordNode::id(0x1073AD);
const char* const RecordNode::typeName = "QuarbDataHandler";

MObject RecordNode::RecordFlag;
MObject RecordNode::RecordInfo;
MObject RecordNode::RecordIndex;
MObject RecordNode::Time;
MObject RecordNode::FilePath;
MObject RecordNode::FileName;
MObject RecordNode::Owner;

namespace {

const std::size_t kBufferBytes = 32768;

void printFlushed(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Tested here rather than through MEL, so that no text of the scene reaches the interpreter.
bool isDirectory(const MString& path)
{
    std::error_code error;
    return path.length() > 0 && std::filesystem::is_directory(path.asChar(), error);
}

// The directory and a name in it, with one separator between them: a directory given with a
// trailing slash (or the workspace root under an empty FilePath) does not double it, and an
// empty directory leaves the name as it is rather than rooting it at "/".
MString joinPath(const MString& directory, const MString& name)
{
    const std::string d = directory.asChar();
    if (d.empty())
        return name;
    if (name.length() == 0 || d.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// A FileName names a file in the chosen directory, never a path elsewhere.
bool isPlainFileName(const MString& name)
{
    const std::string s = name.asChar();
    return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s != "." && s != "..";
}

// Why the record file path cannot be opened as a record file, or null when it can: only a
// regular file (or none yet) will do. A named pipe would block the open until
// another process joins it, and a device never ends; neither is opened at all.
const char* notARecordFile(const MString& path)
{
    std::error_code error;
    const std::filesystem::file_status s = std::filesystem::status(path.asChar(), error);
    if (error || s.type() == std::filesystem::file_type::not_found)
        return nullptr; // the open decides and says so
    if (s.type() == std::filesystem::file_type::directory)
        return "it is a directory";
    if (s.type() != std::filesystem::file_type::regular)
        return "it is not a regular file (a named pipe, socket or device)";
    return nullptr;
}

} // namespace

RecordNode::FileStamp RecordNode::FileStamp::of(const MString& path)
{
    FileStamp stamp;
    stamp.path = path;
    std::error_code error;
    stamp.size = static_cast<std::int64_t>(std::filesystem::file_size(path.asChar(), error));
    if (error)
        stamp.size = -1;
    stamp.modified = std::filesystem::last_write_time(path.asChar(), error);
    return stamp;
}

bool RecordNode::FileStamp::operator==(const FileStamp& other) const
{
    return path == other.path && size == other.size && modified == other.modified;
}

namespace {

// Every handler of the session, alive or held by an undo, in creation order. Maya's main thread.
std::vector<RecordNode*>& handlers()
{
    static std::vector<RecordNode*> all;
    return all;
}

} // namespace

RecordNode::RecordNode()
{
    handlers().push_back(this);
}

RecordNode::~RecordNode()
{
    auto& all = handlers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // A node that still owes a block is alive (a node settles as it goes): the take is finished
    // with its blocks before the file closes.
    finishTake();
    if (state_ != RecordData::kOff)
        closeFile();
}

void RecordNode::finishAllTakes()
{
    for (RecordNode* h : std::vector<RecordNode*>(handlers())) {
        h->finishTake();
        if (h->state_ == RecordData::kOff)
            continue;
        h->stop();
        // Consumers that read the published record before the handler's next evaluation must
        // not find the closed stream there.
        h->staging_ = RecordData();
        if (!h->published_.isNull())
            if (MPxData* record = MFnPluginData(h->published_).data())
                record->copy(h->staging_);
    }
}

void RecordNode::settleDeletedHandlers()
{
    for (RecordNode* h : handlers())
        if (h->state_ == RecordData::kRecording && h->stream_ && !h->inScene()) {
            h->collectOwedBlocks();
            std::fflush(h->stream_);
        }
}

const RecordNode* RecordNode::writerOf(const MString& path) const
{
    for (const RecordNode* h : handlers()) {
        if (h == this || !h->stream_ || (h->state_ != RecordData::kRecording && h->state_ != RecordData::kFinished))
            continue;
        std::error_code error;
        if (h->filePath_ == path || std::filesystem::equivalent(h->filePath_.asChar(), path.asChar(), error))
            return h;
    }
    return nullptr;
}

void RecordNode::say(const std::string& text) const
{
    if (!quiet_)
        printFlushed(text);
}

bool RecordNode::inScene() const
{
    MSelectionList list;
    MObject found;
    return list.add(MFnDependencyNode(thisMObject()).name()) && list.getDependNode(0, found) &&
           found == thisMObject();
}

void RecordNode::collectOwedBlocks()
{
    if (!stream_)
        return;
    if (std::fseek(stream_, 0, SEEK_END) != 0) {
        OwedBlocks::forget(opening_);
        return;
    }
    OwedBlocks::collect(opening_, take_, stream_, static_cast<std::int32_t>(timeStamp_ & 0xffffffffLL), headerBytes_);
}

void RecordNode::finishTake()
{
    if (state_ != RecordData::kRecording)
        return;
    collectOwedBlocks();
    if (stream_)
        std::fflush(stream_);
    state_ = RecordData::kFinished;
}

void* RecordNode::creator()
{
    return new RecordNode;
}

MStatus RecordNode::initialize()
{
    const char* const kClass = "RecordNode";
    MStatus st;
    MFnEnumAttribute enumFn;
    RecordFlag = enumFn.create("RecordFlag", "rf", 0, &st);
    if (failed(st, attributeError(kClass, "RecordFlag")))
        return st;
    enumFn.addField("Off", 0);
    enumFn.addField("Record", 1);
    enumFn.addField("Play", 2);

    MFnTypedAttribute typed;
    RecordInfo = typed.create("RecordInfo", "rinf", RecordData::id, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, "RecordInfo")))
        return st;
    typed.setStorable(false);
    typed.setHidden(true);

    MFnNumericAttribute numeric;
    RecordIndex = numeric.create("RecordIndex", "rix", MFnNumericData::kInt, 0, &st);
    if (failed(st, attributeError(kClass, "RecordIndex")))
        return st;
    numeric.setArray(true);
    numeric.setStorable(false);
    numeric.setUsesArrayDataBuilder(true);

    MFnUnitAttribute unit;
    Time = unit.create("Time", "tim", MFnUnitAttribute::kTime, 0.0, &st);
    if (failed(st, attributeError(kClass, "Time")))
        return st;
    unit.setStorable(false);
    unit.setHidden(true);

    FilePath = typed.create("FilePath", "fp", MFnData::kString, MObject::kNullObj, &st);
    if (failed(st, "ERROR create RecordNode data attribute (FilePath)"))
        return st;
    FileName = typed.create("FileName", "fn", MFnData::kString, MObject::kNullObj, &st);
    if (failed(st, "ERROR create RecordNode data attribute (FileName)"))
        return st;

    MFnMessageAttribute message;
    Owner = message.create("Owner", "own", &st);
    if (failed(st, attributeError(kClass, "Owner")))
        return st;
    message.setHidden(true);

    for (const MObject* attribute : {&Time, &RecordInfo, &RecordIndex, &FilePath, &FileName, &Owner, &RecordFlag}) {
        st = addAttribute(*attribute);
        if (failed(st, "addAttribute"))
            return st;
    }
    const std::pair<const MObject*, const MObject*> affects[] = {
        {&Time, &RecordInfo},       {&FilePath, &RecordInfo},   {&FileName, &RecordInfo},
        {&Time, &RecordIndex},      {&FilePath, &RecordIndex},  {&FileName, &RecordIndex},
        {&RecordFlag, &RecordInfo}, {&RecordFlag, &RecordIndex}};
    for (const auto& pair : affects) {
        st = attributeAffects(*pair.first, *pair.second);
        if (failed(st, "RecordNode - attributeAffects"))
            return st;
    }
    return MS::kSuccess;
}

void RecordNode::postConstructor()
{
    readFromFile_ = MFileIO::isReadingFile();
}

bool RecordNode::waitsToRecord()
{
    if (!readFromFile_)
        return false;
    double animationStart = 0.0;
    MGlobal::executeCommand("playbackOptions -q -ast", animationStart, false, false);
    if (mode_ != 1 || currentTime_.value() == animationStart) {
        readFromFile_ = false;
        return false;
    }
    if (!saidWaiting_)
        printFlushed(std::string(MFnDependencyNode(thisMObject()).name().asChar()) +
                     ": read from a scene file in Record; it records from the animation start, or once RecordFlag "
                     "is set to another value and back\n");
    saidWaiting_ = true;
    return true;
}

MStatus RecordNode::compute(const MPlug& plug, MDataBlock& block)
{
    currentTime_ = block.inputValue(Time).asTime();
    fn_.setObject(thisMObject());
    directory_ = block.inputValue(FilePath).asString();
    mode_ = block.inputValue(RecordFlag).asInt();

    writeFlag_ = false;

    if (published_.isNull()) {
        MFnPluginData dataFn;
        published_ = dataFn.create(RecordData::id);
        block.outputValue(RecordInfo).set(published_);
    }

    if (waitsToRecord()) {
        // Nothing is opened or written while it waits.
    } else if (state_ == RecordData::kRecording && mode_ != 1) {
        // The recording ends: every consumer's block is written now, whether or not this pass
        // reaches it. Play opens the file at once, so that this evaluation plays its frame;
        // 4 keeps the finished file open for blocks asked for again; Off closes it.
        finishTake();
        if (mode_ == 2)
            startPlayback(block);
        else if (mode_ != 4)
            stop();
    } else if (mode_ == 1) {
        startRecording(block);
    } else if (mode_ == 2) {
        startPlayback(block);
    } else if (mode_ == 4) {
        writeFlag_ = true;
    } else {
        stop();
    }

    publishRecordInfo(block);
    // Both outputs are answered by this one evaluation: a consumer that pulls them one after
    // the other must not run the state machine twice (and lose the write flag to it).
    block.setClean(plug);
    block.setClean(RecordInfo);
    block.outputArrayValue(RecordIndex).setAllClean();
    block.setClean(RecordIndex);
    return MS::kSuccess;
}

void RecordNode::startRecording(MDataBlock& block)
{
    double animationStart = 0.0;
    MGlobal::executeCommand("playbackOptions -q -ast", animationStart, false, false);

    if (state_ == RecordData::kRecording && currentTime_.value() == animationStart) {
        if (!namesAnotherFile(block)) {
            // A new pass over the animation start restarts the recording in the same file: the
            // blocks owed to the take before are of a header about to be rewritten.
            OwedBlocks::forget(opening_);
            if (std::fseek(stream_, 0, SEEK_SET) != 0 || !writeHeader(block))
                stop();
            return;
        }
        // The handler names another file now: the take in this one is finished and kept.
        finishTake();
    }
    switch (state_) {
    case RecordData::kRecording:
        return;
    case RecordData::kFinished:
    case RecordData::kPlaying:
        // A Record request after a finished take starts a new one, in the file named now.
        stop();
        break;
    default:
        break;
    }
    if (!openForWrite(block)) {
        state_ = RecordData::kOff;
        return;
    }
    state_ = RecordData::kRecording;
    if (std::fseek(stream_, 0, SEEK_SET) != 0 || !writeHeader(block))
        stop();
}

bool RecordNode::namesAnotherFile(MDataBlock& block) const
{
    return directory_ != directoryAtOpen_ || block.inputValue(FileName).asString() != nameAtOpen_;
}

void RecordNode::startPlayback(MDataBlock& block)
{
    if (state_ == RecordData::kPlaying) {
        // Another directory or another name is another file: playback turns to it at once. The
        // same file rewritten since it was opened (another take recorded into it) is read afresh.
        if (!namesAnotherFile(block) && FileStamp::of(filePath_) == playedFile_)
            return;
        closeFile();
    }
    if (state_ == RecordData::kRecording || state_ == RecordData::kFinished)
        closeFile();
    if (!openForRead(block)) {
        state_ = RecordData::kOff;
        return;
    }
    state_ = RecordData::kPlaying;
    if (!readHeader(block)) {
        closeFile();
        state_ = RecordData::kOff;
        refusedFile_ = FileStamp::of(filePath_);
        return;
    }
    refusedFile_ = FileStamp();
    playedFile_ = FileStamp::of(filePath_);
}

void RecordNode::stop()
{
    if (state_ != RecordData::kOff)
        closeFile();
    state_ = RecordData::kOff;
}

bool RecordNode::openForWrite(MDataBlock& block)
{
    return open(block, "wb");
}

bool RecordNode::openForRead(MDataBlock& block)
{
    return open(block, "rb");
}

bool RecordNode::open(MDataBlock& block, const char* mode)
{
    const bool writing = mode[0] == 'w';
    // An open that failed is said once, not at every evaluation that tries it again, until the
    // path or the mode changes.
    const MString attempt = MString(mode) + "|" + directory_ + "|" + block.inputValue(FileName).asString();
    quiet_ = attempt == failedOpen_;
    failedOpen_ = attempt;
    if (!resolveFilePath(block))
        return false;
    // A file whose header was refused is refused again as long as it has not changed: it is
    // said once, not at every evaluation that plays it.
    if (!writing && refusedFile_.path.length() > 0 && FileStamp::of(filePath_) == refusedFile_)
        return false;
    // A recording and a playback both name their file as they open it.
    say(std::string("FileName: ") + filePath_.asChar() + "\n");
    const std::string failed = std::string(writing ? "OPEN FOR WRITE: " : "OPEN FOR READ: ") + filePath_.asChar() +
                               " -- FAILED";
    if (const char* why = notARecordFile(filePath_)) {
        say(failed + ": " + why + " \n");
        return false;
    }
    if (writing)
        if (const RecordNode* other = writerOf(filePath_)) {
            // Two takes in one file would overwrite each other's frames.
            say(failed + ": " + MFnDependencyNode(other->thisMObject()).name().asChar() +
                " is recording into it; " + MFnDependencyNode(thisMObject()).name().asChar() +
                " records nothing \n");
            return false;
        }
    stream_ = std::fopen(filePath_.asChar(), mode);
    if (!stream_) {
        const int error = errno;
        say(failed + ": " + std::strerror(error) + " \n");
        return false;
    }
    if (!buffer_)
        buffer_.reset(new (std::nothrow) char[kBufferBytes]);
    if (!buffer_ || std::setvbuf(stream_, buffer_.get(), _IOFBF, kBufferBytes) != 0) {
        printFlushed(std::string(writing ? "BUFFER FOR WRITE: " : "BUFFER FOR READ: ") + filePath_.asChar() +
                     " -- FAILED \n");
        std::fclose(stream_);
        stream_ = nullptr;
        return false;
    }
    headerBytes_ = 0;
    failedOpen_ = MString();
    // Numbered across every handler: a consumer moved to another handler never takes that
    // handler's file for the one it kept.
    static std::uint64_t openings = 0;
    opening_ = ++openings;
    return true;
}

bool RecordNode::closeFile()
{
    if (!stream_)
        return true;
    // A recording closed unfinished (a failed header) still takes what its consumers owe.
    if (state_ == RecordData::kRecording)
        collectOwedBlocks();
    OwedBlocks::forget(opening_);
    // A recording whose writes failed is incomplete, even when the close succeeds.
    const bool writing = state_ == RecordData::kRecording || state_ == RecordData::kFinished;
    const bool writeFailed = writing && std::ferror(stream_) != 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    headerBytes_ = 0;
    opening_ = 0;
    if (!closed)
        printFlushed(std::string("CLOSE: ") + filePath_.asChar() + " -- FAILED \n");
    if (writing && (writeFailed || !closed))
        printFlushed(std::string("ERROR: the recording in ") + filePath_.asChar() +
                     " failed: the file is incomplete \n");
    return closed && !writeFailed;
}

bool RecordNode::resolveFilePath(MDataBlock& block)
{
    directoryAtOpen_ = directory_;
    if (!isDirectory(directory_)) {
        MString root;
        MGlobal::executeCommand("workspace -fullName", root, false, false);
        const MString underRoot = joinPath(root, directory_);
        if (isDirectory(underRoot))
            directory_ = underRoot;
        else
            say(std::string("Can NOT find directory: ") + directory_.asChar() + "\n");
    }
    MString name = block.inputValue(FileName).asString();
    if (name.length() == 0) {
        name = fn_.name();
        block.outputValue(FileName).set(name);
        block.setClean(FileName);
    } else if (!isPlainFileName(name)) {
        say(std::string("ERROR: FileName must name a file without a directory: ") + name.asChar() + "\n");
        return false;
    }
    nameAtOpen_ = name;
    filePath_ = joinPath(directory_, name + ".qrb");
    return true;
}

bool RecordNode::writeHeader(MDataBlock& block)
{
    MArrayDataHandle slots = block.outputArrayValue(RecordIndex);
    MIntArray logical;
    for (unsigned i = 0; i < slots.elementCount(); ++i) {
        slots.jumpToArrayElement(i);
        logical.append(static_cast<int>(slots.elementIndex()));
    }
    timeStamp_ = static_cast<std::int64_t>(std::time(nullptr));
    // Numbered across every handler, like openings: a take is never taken for another.
    static std::uint64_t takes = 0;
    take_ = ++takes;
    std::vector<std::int64_t> fields;
    if (!RecordHeader::write(stream_, timeStamp_, logical, fields)) {
        printFlushed(std::string("ERROR: cannot write the record file header: ") + filePath_.asChar() + "\n");
        return false;
    }
    headerBytes_ = RecordFile::headerBytes(logical.length());
    for (unsigned i = 0; i < logical.length(); ++i) {
        slots.jumpToArrayElement(i);
        slots.outputValue().set(static_cast<int>(fields[i]));
        printFlushed(std::to_string(logical[i]) + " --- " + std::to_string(fields[i]) + "\n");
    }
    return true;
}

MStatus RecordNode::readHeader(MDataBlock& block)
{
    RecordHeader header;
    MString why;
    const std::int64_t size = RecordFile::fileSize(stream_);
    if (!header.read(stream_, size, why)) {
        printFlushed(std::string("ERROR: Bad QuarbCode File: ") + why.asChar() + " - " + filePath_.asChar() + " \n");
        return MS::kFailure;
    }
    if (header.version != RecordFile::kVersion) {
        printFlushed("ERROR: Incorrect QuarbCode File Format. This format requires version 1.7 \n");
        return MS::kFailure;
    }
    timeStamp_ = header.timeStamp;
    headerBytes_ = RecordFile::headerBytes(static_cast<std::int64_t>(header.slots.size()));
    MArrayDataHandle elements = block.outputArrayValue(RecordIndex);
    const unsigned count = elements.elementCount();
    for (unsigned i = 0; i < count; ++i) {
        if (!elements.jumpToArrayElement(i))
            break;
        const int logical = static_cast<int>(elements.elementIndex());
        for (const RecordHeader::Slot& slot : header.slots) {
            if (slot.logicalIndex != logical)
                continue;
            const int offset = static_cast<int>(slot.offset & 0xffffffffLL);
            elements.outputValue().set(offset);
            printFlushed(std::to_string(logical) + " --- " + std::to_string(offset) + "\n");
            break;
        }
    }
    return MS::kSuccess;
}

void RecordNode::publishRecordInfo(MDataBlock& block)
{
    staging_.state = state_;
    staging_.stream = stream_;
    staging_.fileId = static_cast<std::int32_t>(timeStamp_ & 0xffffffffLL);
    staging_.writeFlag = writeFlag_;
    staging_.headerBytes = stream_ ? headerBytes_ : 0;
    staging_.opening = stream_ ? opening_ : 0;
    const bool writing = state_ == RecordData::kRecording || state_ == RecordData::kFinished;
    staging_.take = stream_ && writing ? take_ : 0;
    MFnPluginData dataFn(published_);
    if (MPxData* record = dataFn.data())
        record->copy(staging_);
    block.outputValue(RecordInfo).set(published_);
}
