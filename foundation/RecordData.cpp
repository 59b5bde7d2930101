/*
 * Copies the record state field by field and supplies the type's id, name and factory. Both copy
 * operations go through one function, so a new field has to be added there.
 */
#include "foundation/RecordData.h"

#include <new>

const MTypeId RecordData::id(0x107387);
const char* const RecordData::typeName = "RecordData";

void RecordData::copyFrom(const RecordData& other)
{
    state = other.state;
    stream = other.stream;
    fileId = other.fileId;
    writeFlag = other.writeFlag;
    headerBytes = other.headerBytes;
    opening = other.opening;
    take = other.take;
}

RecordData::RecordData(const RecordData& other) : RecordData()
{
    copyFrom(other);
}

RecordData& RecordData::operator=(const RecordData& other)
{
    copyFrom(other);
    return *this;
}

void* RecordData::creator()
{
    // A failed allocation gives null instead of throwing.
    return new (std::nothrow) RecordData();
}

MString RecordData::name() const
{
    return "RecordData";
}
