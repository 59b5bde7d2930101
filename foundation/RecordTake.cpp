/*
 * Tracks which take a node's recorded frames belong to and limits how often playback problems are
 * printed. A recording evaluation first asks whether a new take begins, which drops the old debt;
 * each recorded frame then registers the debt under the current numbers. The debt ends when the
 * owed block is written, or when the node settles it or lets its frames go. Refusals are
 * remembered separately for blocks and frames, so one kind doesn't silence the other.
 */
#include "foundation/RecordTake.h"

#include "foundation/RecordData.h"
#include "foundation/RecordFile.h"

#include <cstdio>

bool RecordTake::begins(std::int16_t recordState, std::uint64_t opening, std::uint64_t take)
{
    if (recordState != RecordData::kRecording)
        return false;
    // Opening 0 never counts as the same take, so after end() the next recording evaluation begins
    // one even if its numbers are 0.
    if (opening == opening_ && take == take_ && opening != 0)
        return false;
    // Whatever was owed belongs to the take the node leaves.
    OwedBlocks::settle(this);
    opening_ = opening;
    take_ = take;
    return true;
}

void RecordTake::recorded(int slot)
{
    slot_ = slot;
    OwedBlocks::owe(opening_, take_, this);
}

void RecordTake::end()
{
    OwedBlocks::settle(this);
    opening_ = 0;
    take_ = 0;
}

void RecordTake::writeOwedBlock(std::FILE* file, std::int32_t fileId, std::int64_t headerBytes)
{
    // The debt is cleared before the writer runs, whether or not the write then succeeds. The
    // writer gets the slot by reference and may change it.
    OwedBlocks::settle(this);
    writer_(file, fileId, slot_, headerBytes);
}

bool RecordTake::blockRecorded(std::int64_t blockOffset, std::uint64_t opening, const MString& nodeName)
{
    // Offset 0 lies in the file's header, so it can't be a real block.
    if (blockOffset != 0)
        return true;
    if (saidUnfinished_ != opening || opening == 0)
        RecordFile::report(nodeName, "the take in the record file was not finished: it holds no block of this node");
    saidUnfinished_ = opening;
    return false;
}

void RecordTake::refuseBlock(const MString& nodeName, const std::string& why, std::uint64_t opening,
                             std::uint64_t take, std::int32_t fileId, std::int64_t blockOffset)
{
    const Refused now{true, opening, take, fileId, blockOffset, why};
    // The reason is compared too: a different failure in the same block is said again.
    if (refused_.said && refused_.opening == now.opening && refused_.take == now.take &&
        refused_.fileId == now.fileId && refused_.blockOffset == now.blockOffset && refused_.why == now.why)
        return;
    refused_ = now;
    sayRefusal(nodeName, why);
}

void RecordTake::refuseFrame(const MString& nodeName, const std::string& why, std::uint64_t opening,
                             std::uint64_t take, std::int32_t fileId, std::int64_t blockOffset)
{
    const Refused now{true, opening, take, fileId, blockOffset, why};
    if (frameRefused_.said && frameRefused_.opening == now.opening && frameRefused_.take == now.take &&
        frameRefused_.fileId == now.fileId && frameRefused_.blockOffset == now.blockOffset)
        return;
    frameRefused_ = now;
    sayRefusal(nodeName, why);
}

void RecordTake::sayRefusal(const MString& nodeName, const std::string& why)
{
    // Record-file messages of the recording nodes are console lines, as the handler's are.
    std::printf("%s - %s\n", nodeName.asChar(), why.c_str());
    std::fflush(stdout);
}

void RecordTake::refuseEmptyBlock(const MString& nodeName)
{
    RecordFile::report(nodeName, "no frame recorded since its state was emptied; block not written");
}
