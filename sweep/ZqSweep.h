#pragma once
// The sweep engine: the rail of ZqRail turned into geometry. The profile curve, used as the
// polyline through its CVs, is placed at every rail sample in a frame whose Y axis is the surface
// normal and whose Z axis runs along the path; record 0 of the sweep mesh receives these rings,
// ring after ring, and their texture coordinates. The crack counts and profile caps made at each
// reset, and the profile subdivision and crack lines shared by the segment builders, live here too.
#include "foundation/MeshBuilder.h"
#include "sweep/ZqRail.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatVector.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>

#include <vector>

class ZqSweep : public ZqRail {
public:
    ZqSweep();
    ~ZqSweep() override;

    // Per profile edge, int(edge length x CracksPerLength) cracks; a closed profile's closing edge last.
    void countCracks() override;
    // The profile's one-face mesh and its triangles and bounding-box UVs, and the same for the
    // profile subdivided by the crack counts.
    void buildCap() override;
    // Rebuilds record 0's points from the current rail: one ring per sample, tilted ends, bent.
    void sweepVertices();
    // Fills ringU, profileV and record 0's UV list; may derive the texture lengths or steps.
    void computeTextureUVs();
    // The U of point j of ring `ring` as the end tilt shifts it, or the ring's U where the reset
    // made no tilt shift (RotEndFlag was off then).
    float shiftedRingU(int ring, int j) const;

    // Each edge (n of a closed, n - 1 of an open profile) gives its start point and counts[e]
    // points evenly spaced along it; an open profile ends with its last point. uvs has n + 1
    // entries (the seam last); the output has one UV more than points.
    void subdivideProfile(bool closed, const MIntArray& counts, const MPointArray& points,
                          const MFloatVectorArray& uvs, MPointArray& outPoints, MFloatVectorArray& outUVs);
    // The jagged line along which two neighbouring rings come apart: per subdivided point, the
    // midpoint between the rings moved along the ring-to-ring direction by a seeded random amount;
    // a closed line ends with its centre. The same seed gives the same line.
    void buildCrackLine(bool closed, const MIntArray& counts, double depth, int seed, const MPointArray& ringA,
                        const MPointArray& ringB, const MFloatVectorArray& uvsA, const MFloatVectorArray& uvsB,
                        MPointArray& outPoints, MFloatVectorArray& outUVs);

    // Group the rings into segments (random lengths, three lengths from the top end, or the cut
    // list) and build the whole segmented mesh.
    void randomCuts() override;
    void triCut() override;
    void arrayCuts() override;
    // Re-poses the mesh, breaks the segments that fail, releases their debris and reassembles
    // the output mesh from the segments that remain.
    void breakTest() override;

    // Record 0's crack lines, end centres and UVs; then each segment's vertices and faces. The
    // quad pair first subdivides every ring like the crack lines so that all side faces are quads.
    void buildSegmentPoints();
    void buildQuadSegmentPoints();
    void buildSegmentFaces();
    void buildQuadSegmentFaces();

    // One primary piece for segment `index` (1 to segmentCount).
    void emitPrimaryDebris(int index);
    // `count` small secondary prisms shed at segment `index`.
    void emitSecondaryDebris(int index, int count);

    MeshBuilder pieceBuilder;
    MObject capMesh;
    MObject crackCapMesh;

    // A ring's `count` points from `first` on in a point list; its UVs, from a UV list or from
    // U and V lists (`count` of them given; any further one reads as (0, 0)).
    struct RingSlice {
        const MPointArray* points;
        unsigned first, count;
        const MPoint& at(unsigned j) const { return (*points)[first + j]; }
    };
    struct UVSlice {
        const MFloatVectorArray* uvs;
        const MFloatArray *u, *v;
        unsigned first, count;
        MFloatVector at(unsigned j) const;
    };
private:
    // buildCrackLine's line, kept with the seed's draws (its points, UVs and mean), for rings
    // and UVs where they stand: made again only where what it was made from changed.
    // uvFill, when not 0, names the fill of record 0's ring coordinates that the UV slices read
    // (see fillRingUVs): coordinates read from the same fill at the same places need no compare.
    const SeededDraws& crackLine(bool closed, const MIntArray& counts, double depth, int seed,
                                 const RingSlice& ringA, const RingSlice& ringB, const UVSlice& uvsA,
                                 const UVSlice& uvsB, unsigned long long uvFill = 0);
    // The points and the UVs of the seed's line, from its draws, for the layout it keeps.
    static void makeCrackPoints(SeededDraws& fromSeed, const RingSlice& ringA, const RingSlice& ringB);
    static void makeCrackUVs(SeededDraws& fromSeed, unsigned n, const UVSlice& uvsA, const UVSlice& uvsB);
    // The crack line between ring r and the next, of perRing points each in record 0.
    // uvFill as for crackLine: the fill record 0's ring coordinates hold, or 0.
    const SeededDraws& crackLineAfter(int r, int perRing, int seed, const MIntArray& counts,
                                      unsigned long long uvFill = 0);
    // Appends the line's points and UVs to record 0's lists.
    void appendCrackLine(const SeededDraws& line);
    // Lays the lengths (in rings, in path order) out as segments and builds them.
    void setUpSegments(const MIntArray& lengths);
    // The texture coordinate (u, v, 0) of profile point j (0 to profilePointCount) of a ring.
    MFloatVector ringUV(int ring, int j) const;
    // Starts record 0's UV list with every ring's texture coordinates, perRing + 1 a ring.
    void fillRingUVs(int rings, int perRing);
    // Makes record 0 hold exactly sampleCount rings of perRing points.
    void padRings(int perRing);
    // Appends the four cap UV blocks and the two end centres (of rings of `perRing` points).
    void appendCentresAndCapUVs(int perRing);
    void buildFaces(bool quad);

    // The first profilePointCount CVs of the profile.
    MPointArray profilePoints(MSpace::Space space) const;
    // The path's direction at ring i, from the neighbouring ring centres.
    MVector ringTangent(const MPointArray& centres, unsigned i) const;
    // Tilts profile point j of an end ring; its shift along the path goes into offsets[j].
    void tiltEnd(unsigned j, double horizontal, double vertical, MPoint& e, MDoubleArray& offsets) const;
    // Turns the rings by the rail's bend rotations, and with BendFlag moves them onto the deformed rail.
    void bendRings(const MPointArray& centres);
    // Puts into `points` the rings `from` (which may be `points`) turned as the rail's chain
    // turned its samples and moved onto the deformed rail; false, changing nothing, when the
    // rail's chain is not that of its bend turns.
    bool turnRingsByChain(const MPointArray& from, MPointArray& points, unsigned n, unsigned ppc) const;
    // With BendFlag, moves every point by the first sample's deformation.
    void moveOntoDeformedRail(MPointArray& points) const;
    // Makes the ring frames noted in dueFrames and keeps them in keptFrames.
    void makeRingFrames();
    // Ring i's bend rotation (bendTurns[i]) as a turn about the ring's centre; *held says whether
    // it is the turn the same inputs gave the last time.
    const MMatrix& ringTurn(unsigned i, const MPoint& centre, bool* held = nullptr);

    // Per ring, its frame (Y along the surface normal, Z along the path) from the normal and the
    // path direction there; the rings whose frames are to be made, with those.
    KeptPerSample<6, MMatrix> keptFrames;
    struct DueFrame {
        unsigned ring;
        KeptPerSample<6, MMatrix>::Inputs inputs;
    };
    std::vector<DueFrame> dueFrames;
    // With the bend on and no end tilted, the rings stand at rest on the source surface before
    // they are turned: kept with the centres, normals, profile and path form they were placed
    // from, for as long as those keep their bits (the control surface mostly holds still).
    struct RestRings {
        bool made = false;
        bool pathClosed = false;
        MPointArray centres, profile, points;
        MVectorArray normals;
    };
    RestRings keptRestRings;
    KeptPerSample<13, MMatrix> keptRingTurns;
    // Per ring, as the last bendRings made them: whether a turn links it to the next ring, and
    // the matrix it is turned by (the running product of the turns below it), if any.
    struct RingLink {
        bool links = false;
        bool turned = false;
        MMatrix ring;
    };
    std::vector<RingLink> ringChain;
    bool ringChainStartTurns = false;
    // The rings' texture coordinates depend on the texture layout alone: kept, with the layout
    // they came from, while it holds.
    struct RingUVs {
        bool made = false;
        int rings = 0;
        int perRing = 0;
        bool rotEnd = false;
        MFloatArray ringU, profileV, endRingU;
        MFloatArray u, v;
        unsigned long long fills = 0; // counts the times u and v were made
    };
    RingUVs keptRingUVs;
    // The fill (keptRingUVs.fills) whose coordinates fillRingUVs last put into record 0.
    unsigned long long ringUVFill = 0;
};
