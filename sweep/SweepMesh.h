#pragma once
// The sweep's output mesh: record 0 holds the whole sweep once, records 1 to segmentCount the
// segments from the bottom end up. Each frame the mesh is assembled, through the MeshBuilder part,
// from the segments that have not broken, with per-face ids, flags and types parallel to its
// polygons.
#include "foundation/MeshBuilder.h"
#include "sweep/SweepSegment.h"

#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include <memory>
#include <vector>

class SweepMesh : public MeshBuilder {
public:
    // Bound to the node's OutMesh output handle; one empty record (record 0).
    explicit SweepMesh(const MDataHandle& handle);

    // Record i; record 0 is the whole sweep.
    SweepSegment& record(int i) { return *records[static_cast<size_t>(i)]; }
    const SweepSegment& record(int i) const { return *records[static_cast<size_t>(i)]; }
    int recordCount() const { return static_cast<int>(records.size()); }

    // Copies of the assembled per-face lists.
    MIntArray getFaceIds() const { return faceIds; }
    MIntArray getFaceFlags() const { return faceFlags; }
    MIntArray getFaceTypes() const { return faceTypes; }

    std::vector<std::unique_ptr<SweepSegment>> records;
    int segmentCount = 0;
    MIntArray faceIds;
    MIntArray faceFlags;
    MIntArray faceTypes;
    MIntArray vertexMap;           // per record-0 point: its index in the assembled mesh, or -1
    MPointArray compactPoints;     // current positions of the points unbroken segments use
    MPointArray compactRestPoints; // their rest positions
};
