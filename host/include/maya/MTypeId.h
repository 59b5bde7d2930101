#pragma once
#include <maya/MTypes.h>

// Identifier of a node or data type, unique across every loaded plug-in.
class OPENMAYA_EXPORT MTypeId {
public:
    MTypeId() : id_(0) {}
    MTypeId(unsigned int id) : id_(id) {}
    MTypeId(unsigned int prefix, unsigned int id) : id_((prefix << 8) | (id & 0xff)) {}

    unsigned int id() const { return id_; }
    bool operator==(const MTypeId& other) const { return id_ == other.id_; }
    bool operator!=(const MTypeId& other) const { return id_ != other.id_; }
    bool operator<(const MTypeId& other) const { return id_ < other.id_; }

private:
    unsigned int id_;
};
