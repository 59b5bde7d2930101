#include "foundation/RecordData.h"

#include "foundation/DataFormat.h"

#include <new>

const MTypeId RecordData::id(0x107387);
const char* const RecordData::typeName = "RecordData";

void RecordData::copyFrom(const RecordData& other)
{
    state = other.state;
    stream = other.stream;
    fileId = other.fileId;
    writeFlag = other.writeFlag;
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
    return new (std::nothrow) RecordData();
}

MStatus RecordData::readASCII(const MArgList&, unsigned&)
{
    return MS::kSuccess;
}

MStatus RecordData::readBinary(std::istream&, unsigned)
{
    return MS::kSuccess;
}

MStatus RecordData::writeASCII(std::ostream&)
{
    return MS::kSuccess;
}

MStatus RecordData::writeBinary(std::ostream&)
{
    return MS::kSuccess;
}

void RecordData::copy(const MPxData& source)
{
    if (isDataFormat(source, id))
        copyFrom(static_cast<const RecordData&>(source));
}

MString RecordData::name() const
{
    return "RecordData";
}
