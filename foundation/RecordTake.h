#pragma once
// A recording node's take: the frames it holds belong to one take of the handler (the opening of
// the file and the take number the handler raises at every header it writes, RecordData::opening
// and RecordData::take), and from its first recorded frame on the node owes that take its block.
// The take registers the debt, settles it and writes the owed block through the node, so that
// every recording node keeps its block the same way; the handler collects what is owed whenever a
// take ends. Takes are told apart by their numbers, never by the one-second file id: two takes
// within one second share it.
#include "foundation/OwedBlocks.h"

#include <maya/MString.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

class RecordTake : private OwedBlocks::Debtor {
public:
    // Writes the node's block of its take into `file` (open for writing, at the end of the data)
    // under the block rule: the header slot field at `slot` of a header of headerBytes bytes gets
    // the block's offset.
    using BlockWriter = std::function<void(std::FILE* file, std::int32_t fileId, int& slot, std::int64_t headerBytes)>;

    explicit RecordTake(BlockWriter writer) : writer_(std::move(writer)) {}
    ~RecordTake() { OwedBlocks::settle(this); }
    RecordTake(const RecordTake&) = delete;
    RecordTake& operator=(const RecordTake&) = delete;

    // Follows the handler through one evaluation that does not write the blocks. True when the
    // evaluation records into a take other than the one the node's frames belong to: the node
    // empties its state, and the take begins. An evaluation that does not record (the handler
    // off, deleted or playing for a moment) changes nothing: the same take recorded again later
    // goes on where it was.
    bool begins(std::int16_t recordState, std::uint64_t opening, std::uint64_t take);

    // A frame of the current take was recorded for the header slot field at `slot`: the node
    // owes the take its block.
    void recorded(int slot);
    bool owes() const { return OwedBlocks::owes(this); }
    // The node writes its block itself (the handler's write flag): nothing is owed.
    void settle() { OwedBlocks::settle(this); }
    // The node lets its frames go (deactivated, deleted): nothing is owed, and the next recorded
    // evaluation begins a take.
    void end();

    // False, said once per opening of the file, when the block offset a played file gives the
    // node is 0: the take in the file was never finished (its writer was killed) and holds no
    // block of the node, so nothing of it is read.
    bool blockRecorded(std::int64_t blockOffset, std::uint64_t opening, const MString& nodeName);

    // Says why the node's block in the played file cannot be read (`why`, the reader's words), as
    // "<node> - <why>" on standard output: once for that file, then again only when
    // the handler's file changes (another opening, take or file id), the node is given another
    // block offset, or a block was read in between. A played evaluation that fails the read
    // again, however often it comes, says nothing more.
    void refuseBlock(const MString& nodeName, const std::string& why, std::uint64_t opening, std::uint64_t take,
                     std::int32_t fileId, std::int64_t blockOffset);
    // The node's block was read: the next refusal is said.
    void blockRead() { refused_ = Refused(); }
    // Says that a frame of the played file cannot be read (`why`), as refuseBlock does, but once
    // for that file and block whatever the frame: playback reads frames at every evaluation,
    // and a file with one damaged frame mostly has more.
    void refuseFrame(const MString& nodeName, const std::string& why, std::uint64_t opening, std::uint64_t take,
                     std::int32_t fileId, std::int64_t blockOffset);

    // Says that the node writes no block: its state holds no frame since it was emptied, and a
    // block of it would replace a good block of the same file, or stand for a take it lost.
    static void refuseEmptyBlock(const MString& nodeName);

private:
    // "<node> - <why>" on standard output, where the record file's other messages go: every
    // refusal of a played file goes this way.
    static void sayRefusal(const MString& nodeName, const std::string& why);
    void writeOwedBlock(std::FILE* file, std::int32_t fileId, std::int64_t headerBytes) override;

    BlockWriter writer_;
    std::uint64_t opening_ = 0; // of the take the node's frames belong to; 0: none
    std::uint64_t take_ = 0;
    int slot_ = 0; // the header slot field of that take
    std::uint64_t saidUnfinished_ = 0; // the opening an unfinished take was said for
    // The file and the words of the refusal said last.
    struct Refused {
        bool said = false;
        std::uint64_t opening = 0, take = 0;
        std::int32_t fileId = 0;
        std::int64_t blockOffset = 0;
        std::string why;
    };
    Refused refused_;
    Refused frameRefused_; // its words are those of the first frame said
};
