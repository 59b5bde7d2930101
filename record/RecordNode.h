#pragma once
// "QuarbDataHandler": owns one effect's record file. RecordFlag asks for Off, Record or Play
// (4 asks every consumer to write its block now); the node opens, heads, closes and reopens the
// file and hands the open stream, its state, the file id and the write flag to the recording
// nodes as RecordData on RecordInfo, and each consumer's header slot (recording) or block
// offset (playing) on its element of RecordIndex.
#include "foundation/RecordData.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

class RecordNode : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    RecordNode();
    ~RecordNode() override;

    static void* creator();
    static MStatus initialize();
    void postConstructor() override;
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject RecordFlag;
    static MObject RecordInfo;
    static MObject RecordIndex;
    static MObject Time;
    static MObject FilePath;
    static MObject FileName;
    static MObject Owner;

    std::int16_t state() const { return state_; }
    const MString& filePath() const { return filePath_; }

    // Every handler that records finishes its take, writing the blocks its consumers owe, and
    // closes its file: the scene or the session is ending.
    static void finishAllTakes();
    // The handlers that recorded and are no longer in the scene (deleted; an undo may bring them
    // back) have their consumers write the blocks they owe, so that the take in the file is
    // whole whatever follows; the file stays open for the take to go on after an undo.
    static void settleDeletedHandlers();

private:
    // Has every consumer that owes the current take its block write it, and leaves the stream
    // at the end of the data.
    void collectOwedBlocks();
    // The take ends: its blocks are written (state finished, the file still open).
    void finishTake();
    bool inScene() const;
    // A handler read from a scene file with RecordFlag at Record waits: opening a scene is not
    // recording, and a take already in the file must not be emptied by the first evaluation.
    // True while it waits (said once); the wait ends at the animation start, or once the flag
    // has been seen at another value.
    bool waitsToRecord();
    // Another handler that has `path` open for writing; null when none.
    const RecordNode* writerOf(const MString& path) const;
    // Prints and flushes, unless the open being tried failed the same way before.
    void say(const std::string& text) const;
    // FilePath or FileName names another file than the one opened last.
    bool namesAnotherFile(MDataBlock& block) const;
    void startRecording(MDataBlock& block);
    void startPlayback(MDataBlock& block);
    void stop();
    bool openForWrite(MDataBlock& block);
    bool openForRead(MDataBlock& block);
    bool open(MDataBlock& block, const char* mode);
    bool closeFile();
    // Builds the record file's path from FilePath (or the workspace root) and FileName.
    bool resolveFilePath(MDataBlock& block);
    bool writeHeader(MDataBlock& block);
    MStatus readHeader(MDataBlock& block);
    void publishRecordInfo(MDataBlock& block);

    MFnDependencyNode fn_;
    MTime currentTime_;
    // Read whole: a value that only agrees with 1, 2 or 4 in its low bits acts as Off.
    int mode_ = 0;
    bool writeFlag_ = false;
    RecordData staging_;
    MObject published_;             // the RecordData object on RecordInfo; null before the first compute
    MString filePath_;
    MString directory_;
    MString directoryAtOpen_;
    MString nameAtOpen_;
    MString failedOpen_; // the mode, FilePath and FileName of the open tried last, until one succeeds
    bool quiet_ = false;
    bool readFromFile_ = false; // made while a scene file was read: Record waits
    bool saidWaiting_ = false;
    std::FILE* stream_ = nullptr;
    std::unique_ptr<char[]> buffer_; // the stream's full buffer, in both modes
    std::int16_t state_ = RecordData::kOff;
    std::int64_t timeStamp_ = 0;
    std::int64_t headerBytes_ = 0;
    std::uint64_t opening_ = 0; // the open stream's opening number (RecordData::opening)
    std::uint64_t take_ = 0;    // the take number of the header written last (RecordData::take)

    // A file as it lies on disk: its path, size and modification time.
    struct FileStamp {
        MString path;
        std::int64_t size = -1;
        std::filesystem::file_time_type modified;
        static FileStamp of(const MString& path);
        bool operator==(const FileStamp& other) const;
    };
    FileStamp refusedFile_; // the file whose header was refused last; no path when none
    FileStamp playedFile_;  // the file being played, as it lay on disk when it was opened
};
