#include "foundation/RecordTake.h"

#include "foundation/RecordData.h"
#include "foundation/RecordFile.h"

bool RecordTake::begins(std::int16_t recordState, std::int32_t fileId)
{
    if (recordState != RecordData::kRecording) {
        recording_ = false;
        return false;
    }
    const bool begun = !recording_ || fileId != fileId_;
    recording_ = true;
    fileId_ = fileId;
    return begun;
}

void RecordTake::refuseEmptyBlock(const MString& nodeName)
{
    RecordFile::report(nodeName, "no frame recorded since its state was emptied; block not written");
}
