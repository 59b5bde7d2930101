#pragma once
// The sweep's output mesh: record 0 holds the whole sweep once, records 1 to segmentCount the
// segments from the bottom end up. Each frame the mesh is assembled, through the MeshBuilder part,
// from the segments that have not broken, with per-face ids, flags and types parallel to its
// polygons.
#include "foundation/MeshBuilder.h"
#include "sweep/SweepSegment.h"

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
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

    // Replaces every record by an empty one: record 0 and records 1 to n. The segment builders
    // then fill the new records; from then on only the segments' broken and face flags change.
    void setSegmentCount(int n);
    // Each segment's rest points from record 0's points by its vertex list, then record 0's own.
    void storeRestPoints();
    // Each segment's current points from record 0's points by its vertex list; or segment i's
    // alone (the break test gathers a segment as it breaks, for its piece).
    void gatherCurrentPoints();
    void gatherCurrentPoints(int i);
    // The points that unbroken segments use, once each in first-use order, and vertexMap. Which
    // points these are is kept while the layout (see layoutNow) holds.
    void compactVertices();
    // Shows the caps on cuts whose neighbouring segment (or the segment itself) has broken.
    void markBorderFaces();
    // The output mesh from the unbroken segments: the compacted points' current and rest
    // positions, their faces in segment order, UV ids into record 0's whole UV list, and the
    // per-face lists. The polygons, UV ids and per-face lists are kept while the layout and the
    // unbroken segments' face flags hold.
    void assemble();

    // The output mesh from the assembled arrays with record 0's UVs, on a new data object at every
    // call: whoever read the last one keeps it as it was. While the polygons, the UV assignment and
    // the number of UVs are those of the last mesh built and every point is finite, the new object
    // shares that mesh's polygons and edges and only takes the new points and UV values. A mesh
    // Maya refuses leaves empty mesh data (status says why).
    // The polygon and UV lists are the ones assemble() writes: it says when it writes them anew,
    // and they are not compared. A caller that writes them itself says so through facesChanged().
    MObject createWithUVs();
    // The polygon or UV-assignment lists were written since the last mesh was built.
    void facesChanged() { ++facesStamp; }
    // Count the writes of the per-face lists (faceIds, faceFlags, faceTypes, with the polygons)
    // and of the reference points: a reader that copied them at a count need not copy them again
    // while it holds. The reference points' count is 0 while they hold points that are not rest
    // points (a point past the rest list reads its current position), which move at any frame.
    unsigned long long faceListsWritten() const { return facesStamp; }
    unsigned long long referencePointsWritten() const { return referenceStamp; }

    // Copies of the assembled per-face lists.
    MIntArray getFaceIds() const { return faceIds; }
    MIntArray getFaceFlags() const { return faceFlags; }
    MIntArray getFaceTypes() const { return faceTypes; }

    std::vector<std::unique_ptr<SweepSegment>> records;
    int segmentCount = 0;
    MIntArray faceIds;
    MIntArray faceFlags;
    MIntArray faceTypes;
    MIntArray vertexMap; // per record-0 point: its index in the assembled mesh, or -1

private:
    // What the compacted points and the assembled polygons depend on, with the records that
    // setSegmentCount made and the face flags: which segments have broken, the length of every
    // list a segment holds and the number of record 0's points.
    std::vector<long long> layoutNow() const;
    bool layoutIs(const std::vector<long long>& layout) const;
    // Hands each value of the layout to visit, in order, while it returns true.
    template <class Visit>
    bool visitLayout(Visit visit) const;
    // Whether the assembled per-polygon lists are those of the last assembly and the unbroken
    // segments still carry the face flags it took.
    bool assembledFacesHold() const;
    void assembleFaces();

    std::vector<long long> compactedLayout, assembledLayout; // empty: nothing kept
    // Counts the remakes of compactedLayout; the assembled lists were made at assembledCompaction.
    // compactedNow: compactVertices has held the layout against compactedLayout since the last
    // assembly (the lists a segment holds are not written between the two), so the assembly
    // need not walk it again.
    unsigned long long compactions = 1, assembledCompaction = 0;
    bool compactedNow = false;
    MIntArray usedPoints;                                     // record 0 indices, in compacted order
    // Counts the changes of what the reference points are made of (the rest points, the records
    // and the compacted point list); referenceStamp is the count they were last made at, or 0.
    unsigned long long restStamp = 1, referenceStamp = 0;
    unsigned referenceRestLength = 0; // the length of record 0's rest list they were made from

    // Whether the arrays describe the last mesh built, so that it may be shared.
    bool fitsLastMesh() const;
    // Remembers the mesh just built and what it was built from.
    void keepMesh(const MObject& mesh);

    MObject lastMesh; // a data object of our own over the last mesh built; null when none is kept
    // Counts the writes of the polygon and UV-assignment lists; the last mesh was built on
    // lastFacesStamp, with lists of these lengths.
    unsigned long long facesStamp = 0, lastFacesStamp = 0;
    unsigned lastPolygonCountsLength = 0, lastPolygonConnectsLength = 0, lastUVCountsLength = 0,
             lastUVIdsLength = 0;
    int lastVertexCount = 0;
    int lastPolygonCount = 0;
    unsigned lastUVCount = 0;
    std::vector<float> lastU, lastV; // the UV values the last mesh was built with
};
