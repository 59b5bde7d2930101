#include "foundation/RecordData.h"

const MTypeId RecordData::id(0x107387);
const char* const RecordData::typeName = "RecordData";

void RecordData::copyFrom(const RecordData& other)
{
    state = other.state;
    stream = other.stream;
    fileId = other.fileId;
    writeFlag = other.writeFlag;
}
