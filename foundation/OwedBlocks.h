#pragma once
// The recording nodes whose block of a take is not in the record file yet. A node owes its block
// from its first recorded frame of a take on; the handler has every node that owes one write it as
// the take ends, whichever way it ends (the flag set to Off or Play, the handler deleted, the scene
// closed, the session ending), so that no node that an evaluation did not reach loses its take.
// A take is one header of one opening of a file (RecordData::opening and RecordData::take).
#include <cstdint>
#include <cstdio>

class OwedBlocks {
public:
    class Debtor {
    public:
        // Writes the node's block into `file`, still open for writing: a header of headerBytes
        // bytes for the file id fileId, the stream at the end of what has been written.
        virtual void writeOwedBlock(std::FILE* file, std::int32_t fileId, std::int64_t headerBytes) = 0;

    protected:
        ~Debtor() = default;
    };

    // `node` owes its block to the take `take` of the file of `opening`; it owes one block at a
    // time, to the take it recorded into last.
    static void owe(std::uint64_t opening, std::uint64_t take, Debtor* node);
    // Its block is written, or it let its take go (deactivated, deleted).
    static void settle(Debtor* node);
    static bool owes(const Debtor* node);
    // Has every node that owes a block to `take` of `opening` write it, in the order they first
    // owed one, and forgets them.
    static void collect(std::uint64_t opening, std::uint64_t take, std::FILE* file, std::int32_t fileId,
                        std::int64_t headerBytes);
    // Forgets every debt to `opening`: its file closes, or its take starts over, without the blocks.
    static void forget(std::uint64_t opening);
};
