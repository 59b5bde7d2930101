/*
 * Replays the records of a chunk and moves each queue entry between two stacks, done_ and undone_,
 * as it is undone or redone.
 */
#include "mel/MelUndo.h"

namespace kx::mel {

bool MelUndoChunk::undo()
{
    bool all = true;
    // The call stands left of && so that it runs even after an earlier record failed.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        all = (*it)->undo() && all;
    return all;
}

bool MelUndoChunk::redo()
{
    bool all = true;
    for (auto& item : items_)
        all = item->redo() && all;
    return all;
}

void MelUndoQueue::push(std::string label, std::unique_ptr<MelUndoChunk> chunk)
{
    undone_.clear();
    done_.push_back(Entry{std::move(label), std::move(chunk)});
    // Trimming follows the insertion, so a limit of 0 drops the new entry as well.
    while (done_.size() > limit_)
        done_.pop_front();
}

bool MelUndoQueue::undo(std::string* label, bool* complete)
{
    if (done_.empty()) return false;
    // The entry is off its stack before its records run.
    Entry e = std::move(done_.back());
    done_.pop_back();
    const bool all = e.chunk->undo();
    if (complete) *complete = all;
    if (label) *label = e.label;
    undone_.push_back(std::move(e));
    return true;
}

bool MelUndoQueue::redo(std::string* label, bool* complete)
{
    if (undone_.empty()) return false;
    Entry e = std::move(undone_.back());
    undone_.pop_back();
    const bool all = e.chunk->redo();
    if (complete) *complete = all;
    if (label) *label = e.label;
    done_.push_back(std::move(e));
    return true;
}

void MelUndoQueue::clear()
{
    done_.clear();
    undone_.clear();
}

} // namespace kx::mel
