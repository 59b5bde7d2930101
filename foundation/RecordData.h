#pragma once

#include "foundation/ScenelessData.h"

#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <cstdint>
#include <cstdio>
#include <iosfwd>

// The state of an effect's record file, from the QuarbDataHandler node to every node that
// records into the file or plays back from it. A small value record that owns nothing: the
// stream is the handler's, which alone opens, buffers and closes it; copies share it.
// Nothing goes into scene files.
class RecordData : public ScenelessData<RecordData>
{
public:
    static const MTypeId id;
    static const char* const typeName;

    // The handler's record states.
    enum State : std::int16_t { kOff = 0, kRecording = 1, kPlaying = 2, kFinished = 3 };

    RecordData() = default;
    // Value copies of the fields; the host's bookkeeping of the data object is not copied.
    RecordData(const RecordData& other);
    RecordData& operator=(const RecordData& other);

    // The four fields; the stream is shared, not duplicated.
    void copyFrom(const RecordData& other);

    static void* creator();

    MString name() const override;

    std::int16_t state = kOff;
    std::FILE* stream = nullptr;       // borrowed; consumers never close it
    std::int32_t fileId = 0;           // low 32 bits of the file header's time stamp
    bool writeFlag = false;            // write your block now: set for one handler evaluation
    // Length of the header the handler wrote or read (0 without one): a consumer patches only
    // a slot field that lies inside it, never the fixed header or another consumer's data.
    std::int64_t headerBytes = 0;
    // Which opening of a record file the stream is: every file a handler opens, for writing or
    // reading, gets a number no opening before it in the session had; 0 without a stream. Two
    // takes written within one second share their file id, and a handler may switch between
    // them: what a consumer keeps of a file belongs to one opening, and is let go at another.
    std::uint64_t opening = 0;
    // Which take of the opening the handler records: raised at every header it writes (a new
    // recording, or one started over at the animation start), never given twice in a session;
    // 0 outside a recording. Frames a node recorded belong to one take, and its block is owed
    // to that take alone.
    std::uint64_t take = 0;
};
