#include "mel/MelUndo.h"

namespace kx::mel {

void MelUndoChunk::undo()
{
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        (*it)->undo();
}

void MelUndoChunk::redo()
{
    for (auto& item : items_)
        item->redo();
}

void MelUndoQueue::push(std::string label, std::unique_ptr<MelUndoChunk> chunk)
{
    undone_.clear();
    done_.push_back(Entry{std::move(label), std::move(chunk)});
    while (done_.size() > limit_)
        done_.pop_front();
}

bool MelUndoQueue::undo(std::string* label)
{
    if (done_.empty()) return false;
    Entry e = std::move(done_.back());
    done_.pop_back();
    e.chunk->undo();
    if (label) *label = e.label;
    undone_.push_back(std::move(e));
    return true;
}

bool MelUndoQueue::redo(std::string* label)
{
    if (undone_.empty()) return false;
    Entry e = std::move(undone_.back());
    undone_.pop_back();
    e.chunk->redo();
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
