#pragma once
// Everything a DebrisEmit node shows, records and plays back: its pieces sorted into layers, the
// position, rotation and state value of every piece id in the current frame, the table of the
// frames it recorded into (or read from) the record file, the per-id tables of the emission,
// and one scratch buffer for every transfer to and from the file.
//
// The file holds, per recorded evaluation, a debris frame (int32 n; n positions and n rotations
// as three float32 each; n int32 states) and, once a recording ends, the node's block: a 44-byte
// header (file id, node type id, F, L, P, V, N, C, U, Q, K), F int64 frame offsets, then the
// piece sections (layer, id, birth, two values, point, polygon and UV counts), the polygon and
// UV sections, the points, reference points and normals, and the piece centres. Everything
// read from a file is checked before it is used: a bad block or frame is refused with a message
// and leaves the state as it was.
#include "record/DebrisFrameRecord.h"
#include "record/DebrisLayer.h"

#include <maya/MDoubleArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class BakeData;

class DebrisState {
public:
    static constexpr int kNoFrame = 99999;
    static constexpr std::uint32_t kNodeTypeId = 0x1073B0;
    static constexpr std::int64_t kBlockHeaderBytes = 44;

    DebrisState();
    ~DebrisState();
    DebrisState(const DebrisState&) = delete;
    DebrisState& operator=(const DebrisState&) = delete;

    void setLayerCount(int n);
    MStatus reset();

    // Recording. Each fails (with a message naming the node on standard output) when a write
    // fails or the file would pass 2 GiB; the caller then stops recording.
    MStatus writeFrame(std::FILE* file, int fileId, const BakeData& bake, const MString& nodeName);
    MStatus addFrameOffset(std::FILE* file);
    // Forgets the last frame written, so that the next one takes its place: a time recorded
    // again. Its bytes stay in the file, referenced by nothing.
    void forgetLastFrame()
    {
        if (frameCount == 0)
            return;
        --frameCount;
        frameTable.resize(frameCount);
    }
    // Patches the header slot whose int64 field lies at `slot` (which must be a slot field of a
    // header of headerBytes bytes) and writes the block; on success slot holds the block offset.
    MStatus writeBlock(std::FILE* file, int& slot, std::int64_t headerBytes, const MString& nodeName);

    // Playback. A block that cannot be read fails with "<node> - Bad File ID \n", the "Bad Node
    // Type" lines or "<node> - Bad DebrisEmit block: <why>" on standard output; given `refusal`,
    // the words are put there instead, on one line and without the node's name, for the node to
    // say once.
    MStatus readBlock(std::FILE* file, int fileId, int blockOffset, const MString& nodeName,
                      std::string* refusal = nullptr);
    // A frame that cannot be read fails with "ERROR: debris frame <i> of the record file is
    // damaged" on standard output, or given `refusal`, with the words put there (without
    // "ERROR: "), and leaves the frame loaded last.
    MStatus readFrame(std::FILE* file, int frameIndex, std::string* refusal = nullptr);
    // The counts and sections of a block whose file id and node type have been checked: every
    // count, frame offset, per-piece run and index is checked against the file and against the
    // others. False (with "<node> - Bad DebrisEmit block: <why>" on standard output, or
    // "Bad DebrisEmit block: <why>" in `refusal` when given) otherwise.
    static bool readSections(std::FILE* file, std::int64_t fileBytes, std::int64_t blockOffset,
                             const MString& nodeName, DebrisFrameRecord& record, std::vector<std::int64_t>& offsets,
                             int& frames, std::string* refusal = nullptr);
    // The frame at `offset` of a file of fileBytes bytes into the three arrays (n entries each),
    // read through `bytes`, which the caller keeps for the next frame. False, with the arrays as
    // they were, when the frame does not lie wholly inside the file or cannot be read.
    static bool readFrameAt(std::FILE* file, std::int64_t fileBytes, std::int64_t offset,
                            MFloatVectorArray& positions, MFloatVectorArray& rotations, MIntArray& states,
                            std::vector<char>& bytes);
    void addPiecesFromRecord(const DebrisFrameRecord& record);
    void placePieces(double time);
    void buildLayerMeshes(double time);

    // The live path and the per-id tables.
    void addPiecesFromBake(const BakeData& bake, const MMatrix& inverseMatrix);
    void toLocalSpace(const MMatrix& inverseMatrix);
    void buildIdVectorTable();
    void computePieceAreas();
    void randomizeIdValues(double meanA, double spreadA, double meanB, double spreadB);

    int layerCount() const { return static_cast<int>(layers.size()); }
    DebrisLayer& layer(int i) { return *layers[static_cast<std::size_t>(i)]; }
    const DebrisLayer& layer(int i) const { return *layers[static_cast<std::size_t>(i)]; }

    std::uint32_t frameCount = 0;
    int loadedFrame = kNoFrame;
    double playbackStep = 1.0;
    std::vector<std::unique_ptr<DebrisLayer>> layers;
    std::uint32_t idLimit = 0;
    std::uint32_t pieceCount = 0;
    MFloatVectorArray positions;
    MFloatVectorArray rotations;
    MFloatVectorArray previousRotations;
    MIntArray pieceStates;
    MVectorArray baseRotations;
    MFloatVectorArray idVectors;
    int pointCursor = 0;
    int polygonCursor = 0;
    int connectCursor = 0;
    int uvCursor = 0;
    int uvCountCursor = 0;
    int uvIdCursor = 0;
    int fileId = -1;
    std::vector<std::int64_t> frameTable; // capacity grows in steps of 100 entries
    MDoubleArray areaById;
    MDoubleArray randomA;
    MDoubleArray randomB;
    double minArea = 10000.0;
    double maxArea = 0.0;

private:
    char* scratchFor(std::int64_t bytes);
    // True when piece i of the record can be taken from the cursors with every index inside it.
    bool pieceFits(const DebrisFrameRecord& record, std::uint32_t i) const;

    std::unique_ptr<char[]> scratch_;
    std::int64_t scratchBytes_ = 0;
    std::int64_t fileBytes_ = 0; // of the file the block was read from
    std::vector<char> frameBytes_; // the frame last read, as in the file
};
