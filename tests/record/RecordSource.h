#pragma once
// A stand-in for the record handler: publishes the RecordData the test holds, so that the file
// id can change between two recorded evaluations with nothing in between, and record files
// with header slots for logical indices 0 and 1 (fields at 528 and 540) to record into.
#include "foundation/RecordData.h"
#include "foundation/RecordFile.h"
#include "record/RecordHeader.h"

#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MIntArray.h>
#include <maya/MPxNode.h>

#include <cstdint>
#include <cstdio>
#include <vector>

class KxRecordSource : public MPxNode {
public:
    static inline MObject time, info, infoObject;
    static void* creator() { return new KxRecordSource; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        info = t.create("info", "inf", RecordData::id);
        t.setStorable(false);
        addAttribute(time);
        addAttribute(info);
        attributeAffects(time, info);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        block.outputValue(info).set(infoObject);
        block.setClean(plug);
        return MS::kSuccess;
    }
    // Registers the node type once and makes the published object.
    static void begin()
    {
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxRecordSource"))
            r.registerNodeType("kxRecordSource", 0x7f0b04, &KxRecordSource::creator, &KxRecordSource::initialize,
                               MPxNode::kDependNode, "kxTests");
        infoObject = MFnPluginData().create(RecordData::id);
    }
    // Without a take number given, each file id is a take of its own, all of one opening.
    static void publish(std::FILE* file, std::int32_t id, RecordData::State state, bool writeFlag = false,
                        std::uint64_t take = 0, std::uint64_t opening = 1)
    {
        RecordData& d = *static_cast<RecordData*>(MFnPluginData(infoObject).data());
        d.stream = file;
        d.fileId = id;
        d.state = state;
        d.writeFlag = writeFlag;
        d.headerBytes = RecordFile::headerBytes(2);
        d.opening = opening;
        d.take = take != 0 ? take : static_cast<std::uint64_t>(static_cast<std::uint32_t>(id));
    }
};

// Record files with slots for logical indices 0 and 1; closed with this.
class TwoSlotFiles {
public:
    static constexpr long kSlots[2] = {528, 540};
    TwoSlotFiles() = default;
    TwoSlotFiles(const TwoSlotFiles&) = delete;
    TwoSlotFiles& operator=(const TwoSlotFiles&) = delete;
    ~TwoSlotFiles()
    {
        for (std::FILE* f : files_)
            std::fclose(f);
    }
    std::FILE* make(std::int64_t stamp)
    {
        std::FILE* f = std::tmpfile();
        MIntArray slots;
        slots.append(0);
        slots.append(1);
        std::vector<std::int64_t> fields;
        RecordHeader::write(f, stamp, slots, fields);
        files_.push_back(f);
        return f;
    }
    // The block position the node at logical index i stored in its slot (0 when none).
    static std::int64_t blockAt(std::FILE* file, int i)
    {
        std::fflush(file);
        std::int64_t at = 0;
        std::fseek(file, kSlots[i], SEEK_SET);
        if (std::fread(&at, 8, 1, file) != 1)
            return 0;
        return at;
    }

private:
    std::vector<std::FILE*> files_;
};
