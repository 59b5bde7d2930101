#include "record/RecordHeader.h"

#include "foundation/RecordFile.h"

bool RecordHeader::read(std::FILE* file, std::int64_t fileSize, MString& why)
{
    slots.clear();
    RecordFile::Reader in(file, fileSize);
    if (!in.seek(0) || !in.readInt64(timeStamp) || !in.readInt32(version)) {
        why = "the file is too short for a record file header";
        return false;
    }
    if (version != RecordFile::kVersion)
        return true;
    std::int32_t count = 0;
    if (!in.seek(RecordFile::kSlotCountOffset) || !in.readInt32(count)) {
        why = "the file is too short for a record file header";
        return false;
    }
    if (!in.fits(count, RecordFile::kSlotBytes)) {
        why = "the header's slot table does not fit in the file";
        return false;
    }
    slots.resize(static_cast<std::size_t>(count));
    for (Slot& slot : slots) {
        if (!in.readInt32(slot.logicalIndex) || !in.readInt64(slot.offset)) {
            why = "the header's slot table is cut short";
            return false;
        }
        // Blocks lie after the header and inside the file; an offset elsewhere is damage.
        const bool inside = slot.offset >= RecordFile::headerBytes(count) && slot.offset < fileSize &&
                            slot.offset < RecordFile::kPositionLimit;
        if (slot.offset != 0 && !inside) {
            why = "a header slot points outside the file";
            return false;
        }
    }
    return true;
}

bool RecordHeader::write(std::FILE* file, std::int64_t timeStamp, const MIntArray& logicalIndices,
                         std::vector<std::int64_t>& slotFields)
{
    static const char zeros[250] = {};
    slotFields.clear();
    RecordFile::Writer out(file);
    out.writeInt64(timeStamp);
    out.writeInt32(RecordFile::kVersion);
    out.writeInt32(0);
    out.writeInt32(0);
    out.write(zeros, sizeof zeros);
    out.write(zeros, sizeof zeros);
    out.writeInt32(static_cast<std::int32_t>(logicalIndices.length()));
    for (unsigned i = 0; i < logicalIndices.length(); ++i) {
        out.writeInt32(logicalIndices[i]);
        slotFields.push_back(RecordFile::position(file));
        out.writeInt64(0);
    }
    return out.ok();
}
