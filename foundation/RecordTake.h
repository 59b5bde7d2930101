#pragma once
// Where a recording node's take begins. A take is the run of evaluations that record into one
// file with no evaluation between them that does not record. Between two takes the record
// handler truncates or rewrites its file, so whatever a node still holds of the take before
// points at bytes that are gone: a node empties its state when a take begins. The handler's
// file id tells takes apart too, when a node was not evaluated while the handler was off.
#include <maya/MString.h>

#include <cstdint>

class RecordTake {
public:
    // Follows the handler through one evaluation that does not write the blocks. True when the
    // evaluation records and begins a take: the node's evaluation before did not record, or
    // recorded into a file with another id.
    bool begins(std::int16_t recordState, std::int32_t fileId);

    // The blocks are written (as a recording ends, or asked for outside one), or the node lets
    // its state go: the next recorded evaluation begins a take.
    void end() { recording_ = false; }

    // Says that the node writes no block: its state holds no frame since it was emptied, and a
    // block of it would replace a good block of the same file, or stand for a take it lost.
    static void refuseEmptyBlock(const MString& nodeName);

private:
    bool recording_ = false;
    std::int32_t fileId_ = 0;
};
