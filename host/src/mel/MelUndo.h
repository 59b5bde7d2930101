#pragma once
// Undo records of MEL commands. A command that changes the scene records how to take the
// change back and do it again; the records of one top-level execution form a chunk, and
// the queue undoes and redoes whole chunks. A modifier keeps the chunks of the MEL lines it
// ran so its own undo can take them back.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx::mel {

// undo and redo report whether everything the record holds could be put back (or done
// again); a record that cannot restore what it recorded says so instead of passing silently.
class MelUndoItem {
public:
    virtual ~MelUndoItem() = default;
    virtual bool undo() = 0;
    virtual bool redo() = 0;
};

// An undo record made of two functions that cannot fail.
class MelLambdaUndo : public MelUndoItem {
public:
    MelLambdaUndo(std::function<void()> undo, std::function<void()> redo)
        : undo_(std::move(undo)), redo_(std::move(redo))
    {
    }
    bool undo() override
    {
        if (undo_) undo_();
        return true;
    }
    bool redo() override
    {
        if (redo_) redo_();
        return true;
    }

private:
    std::function<void()> undo_, redo_;
};

// An undo record made of two functions that report whether they succeeded.
class MelCheckedUndo : public MelUndoItem {
public:
    MelCheckedUndo(std::function<bool()> undo, std::function<bool()> redo)
        : undo_(std::move(undo)), redo_(std::move(redo))
    {
    }
    bool undo() override { return !undo_ || undo_(); }
    bool redo() override { return !redo_ || redo_(); }

private:
    std::function<bool()> undo_, redo_;
};

class MelUndoChunk {
public:
    void add(std::unique_ptr<MelUndoItem> item) { items_.push_back(std::move(item)); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    // Undo in reverse order, redo in the original order. Every record runs even when an
    // earlier one fails; the result says whether all of them succeeded.
    bool undo();
    bool redo();

private:
    std::vector<std::unique_ptr<MelUndoItem>> items_;
};

class MelUndoQueue {
public:
    struct Entry {
        std::string label;
        std::unique_ptr<MelUndoChunk> chunk;
    };
    // A new entry drops what could have been redone.
    void push(std::string label, std::unique_ptr<MelUndoChunk> chunk);
    // Return the label of what was undone/redone; false when there is nothing to do. complete
    // tells whether every record of the entry could be undone/redone; the entry moves to the
    // other side of the queue either way.
    bool undo(std::string* label = nullptr, bool* complete = nullptr);
    bool redo(std::string* label = nullptr, bool* complete = nullptr);
    void clear();
    size_t undoCount() const { return done_.size(); }
    size_t redoCount() const { return undone_.size(); }
    void setLimit(size_t limit) { limit_ = limit; }

private:
    // Full queues drop their oldest entry for every new one: a deque does that in constant time.
    std::deque<Entry> done_;
    std::vector<Entry> undone_;
    size_t limit_ = 10000;
};

} // namespace kx::mel
