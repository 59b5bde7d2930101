#include "record/DebrisState.h"

#include "foundation/BakeData.h"
#include "foundation/RecordFile.h"

#include <maya/MFloatPoint.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

void say(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::int64_t sum(const MIntArray& a, unsigned first, unsigned count)
{
    std::int64_t total = 0;
    for (unsigned i = first; i < first + count; ++i)
        total += a[i];
    return total;
}

// A piece's run of a record section: `count` entries from `first` (the piece's arrays start empty).
template <typename Array>
void takeRun(Array& into, const Array& from, int first, int count)
{
    if (count <= 0)
        return;
    const unsigned n = static_cast<unsigned>(count), at = static_cast<unsigned>(first);
    into.setLength(n);
    for (unsigned k = 0; k < n; ++k)
        into[k] = from[at + k];
}

bool allAtLeast(const MIntArray& a, int low)
{
    for (unsigned i = 0; i < a.length(); ++i)
        if (a[i] < low)
            return false;
    return true;
}

} // namespace

DebrisState::DebrisState() : scratch_(new (std::nothrow) char[1000]), scratchBytes_(scratch_ ? 1000 : 0)
{
    positions.setSizeIncrement(100);
    rotations.setSizeIncrement(100);
    previousRotations.setSizeIncrement(100);
    pieceStates.setSizeIncrement(100);
    areaById.setSizeIncrement(100);
}

DebrisState::~DebrisState() = default;

void DebrisState::setLayerCount(int n)
{
    layers.clear();
    for (int i = 0; i < n; ++i)
        layers.push_back(std::make_unique<DebrisLayer>());
}

MStatus DebrisState::reset()
{
    loadedFrame = kNoFrame;
    fileId = -1;
    frameCount = 0;
    frameTable.clear();
    positions.clear();
    rotations.clear();
    pieceStates.clear();
    baseRotations.clear();
    previousRotations.clear();
    idLimit = 0;
    pieceCount = 0;
    pointCursor = polygonCursor = connectCursor = uvCursor = uvCountCursor = uvIdCursor = 0;
    for (std::unique_ptr<DebrisLayer>& layer : layers)
        layer->clearPieces();
    return MS::kSuccess;
}

char* DebrisState::scratchFor(std::int64_t bytes)
{
    if (bytes > scratchBytes_) {
        scratch_.reset();
        scratchBytes_ = 0;
        scratch_.reset(new (std::nothrow) char[static_cast<std::size_t>(bytes)]);
        if (!scratch_)
            return nullptr;
        scratchBytes_ = bytes;
    }
    return scratch_.get();
}

// ------------------------------------------------------------------------------------- recording

MStatus DebrisState::addFrameOffset(std::FILE* file)
{
    if (frameTable.size() >= frameTable.capacity())
        frameTable.reserve(frameTable.capacity() + 100);
    frameTable.push_back(RecordFile::position(file));
    return MS::kSuccess;
}

MStatus DebrisState::writeFrame(std::FILE* file, int id, const BakeData& bake, const MString& nodeName)
{
    // The frame holds the state's own positions and rotations (moved into local space in this
    // evaluation) and the bake's state values, so each list must reach n.
    const unsigned n = std::min({bake.positions.length(), positions.length(), rotations.length(),
                                 bake.eventCounts.length()});
    const std::int64_t bytes = 4 + 28 * static_cast<std::int64_t>(n);
    const std::int64_t at = RecordFile::position(file);
    if (at < 0 || at + bytes >= RecordFile::kPositionLimit) {
        RecordFile::report(nodeName, at < 0 ? "cannot tell the record file position; recording stopped"
                                            : "record file reached 2 GiB; recording stopped");
        return MS::kFailure;
    }
    char* buffer = scratchFor(bytes);
    if (!buffer) {
        RecordFile::report(nodeName, "out of memory for a debris frame; recording stopped");
        return MS::kFailure;
    }
    addFrameOffset(file);
    fileId = id;
    const std::int32_t count = static_cast<std::int32_t>(n);
    std::memcpy(buffer, &count, 4);
    float (*vectors)[3] = reinterpret_cast<float (*)[3]>(buffer + 4);
    for (unsigned i = 0; i < n; ++i) {
        vectors[i][0] = positions[i].x;
        vectors[i][1] = positions[i].y;
        vectors[i][2] = positions[i].z;
        vectors[n + i][0] = rotations[i].x;
        vectors[n + i][1] = rotations[i].y;
        vectors[n + i][2] = rotations[i].z;
    }
    char* counts = buffer + 4 + 24 * static_cast<std::int64_t>(n);
    for (unsigned i = 0; i < n; ++i) {
        const std::int32_t c = bake.eventCounts[i];
        std::memcpy(counts + 4 * std::size_t(i), &c, 4);
    }
    RecordFile::Writer out(file);
    out.write(buffer, static_cast<std::size_t>(bytes));
    // Every frame reaches the disk at once.
    if (!out.ok() || std::fflush(file) != 0) {
        RecordFile::report(nodeName, "cannot write a debris frame; recording stopped");
        return MS::kFailure;
    }
    ++frameCount;
    return MS::kSuccess;
}

namespace {

// Section writers: one transfer through the scratch buffer per section.
class SectionWriter {
public:
    SectionWriter(RecordFile::Writer& out, std::vector<char>& buffer) : out_(out), buffer_(buffer) {}

    // Arrays of numbers, copied out whole into the buffer.
    template <typename Value, typename Array>
    void plain(const Array& a)
    {
        if (a.length() == 0)
            return;
        buffer_.resize(sizeof(Value) * std::size_t(a.length()));
        a.get(reinterpret_cast<Value*>(buffer_.data()));
        out_.write(buffer_.data(), buffer_.size());
    }
    void ints(const MIntArray& a) { plain<int>(a); }
    void doubles(const MDoubleArray& a) { plain<double>(a); }
    void floats(const MFloatArray& a) { plain<float>(a); }
    template <typename Array>
    void triples(const Array& a)
    {
        buffer_.resize(12 * std::size_t(a.length()));
        float* f = reinterpret_cast<float*>(buffer_.data());
        for (unsigned i = 0; i < a.length(); ++i) {
            *f++ = a[i].x;
            *f++ = a[i].y;
            *f++ = a[i].z;
        }
        out_.write(buffer_.data(), buffer_.size());
    }

private:
    RecordFile::Writer& out_;
    std::vector<char>& buffer_;
};

} // namespace

MStatus DebrisState::writeBlock(std::FILE* file, int& slot, std::int64_t headerBytes, const MString& nodeName)
{
    DebrisFrameRecord record;
    for (const std::unique_ptr<DebrisLayer>& layer : layers)
        layer->collectInto(record);
    const std::int64_t V = record.points.length(), N = record.polygonCounts.length(), C = record.connects.length(),
                       U = record.us.length(), Q = record.uvCounts.length(), K = record.uvIds.length(),
                       P = record.count, F = frameCount;
    const std::int64_t length = kBlockHeaderBytes + 8 * F + 48 * P + 8 * N + 4 * C + 4 * Q + 4 * K + 8 * U + 36 * V;
    const std::int64_t at = RecordFile::position(file);
    if (at < 0 || at + length >= RecordFile::kPositionLimit) {
        RecordFile::report(nodeName, "record file would pass 2 GiB; block not written");
        return MS::kFailure;
    }
    std::int64_t blockOffset = 0;
    if (!RecordFile::patchSlot(file, slot, headerBytes, nodeName, blockOffset))
        return MS::kFailure;

    RecordFile::Writer out(file);
    for (std::int64_t v : {std::int64_t(fileId), std::int64_t(kNodeTypeId), F, std::int64_t(layers.size()), P, V, N, C,
                           U, Q, K})
        out.writeInt32(static_cast<std::int32_t>(v));
    if (F > 0)
        out.write(frameTable.data(), 8 * std::size_t(F));
    std::vector<char> buffer;
    SectionWriter w(out, buffer);
    w.ints(record.layerIndices);
    w.ints(record.ids);
    w.doubles(record.births);
    w.floats(record.values1);
    w.floats(record.values2);
    w.ints(record.piecePointCounts);
    w.ints(record.piecePolygonCounts);
    w.ints(record.pieceUvCounts);
    w.ints(record.polygonCounts);
    w.ints(record.polygonGroups);
    w.ints(record.connects);
    w.ints(record.uvCounts);
    w.ints(record.uvIds);
    w.floats(record.us);
    w.floats(record.vs);
    w.triples(record.points);
    w.triples(record.refPoints);
    w.triples(record.pointNormals);
    w.triples(record.centres);
    if (!out.ok()) {
        RecordFile::report(nodeName, "cannot write its block; the recording is incomplete");
        return MS::kFailure;
    }
    slot = static_cast<int>(blockOffset);
    return MS::kSuccess;
}

// ------------------------------------------------------------------------------------- playback

namespace {

// Reads `count` entries of a section into a Maya array through one read.
class SectionReader {
public:
    explicit SectionReader(RecordFile::Reader& in) : in_(in) {}

    // Arrays built from a C array of `Value`s: ints, floats, doubles and float triples.
    template <typename Value, typename Array>
    bool plain(Array& a, std::int64_t count)
    {
        const std::int64_t bytes = static_cast<std::int64_t>(sizeof(Value)) * count;
        buffer_.resize(static_cast<std::size_t>(bytes));
        if (!in_.read(buffer_.data(), bytes))
            return false;
        a = Array(reinterpret_cast<const Value*>(buffer_.data()), static_cast<unsigned>(count));
        return true;
    }
    bool ints(MIntArray& a, std::int64_t count) { return plain<int>(a, count); }
    bool floats(MFloatArray& a, std::int64_t count) { return plain<float>(a, count); }
    bool doubles(MDoubleArray& a, std::int64_t count) { return plain<double>(a, count); }
    bool vectors(MFloatVectorArray& a, std::int64_t count) { return plain<float[3]>(a, count); }
    bool points(MFloatPointArray& a, std::int64_t count)
    {
        buffer_.resize(12 * std::size_t(count));
        if (!in_.read(buffer_.data(), 12 * count))
            return false;
        const float* f = reinterpret_cast<const float*>(buffer_.data());
        a.clear();
        a.setLength(static_cast<unsigned>(count));
        for (unsigned i = 0; i < count; ++i, f += 3)
            a[i] = MFloatPoint(f[0], f[1], f[2], 1.0f);
        return true;
    }

private:
    RecordFile::Reader& in_;
    std::vector<char> buffer_;
};

// Every index a piece holds must lie inside the piece: connects below its point count, UV ids
// below its UV value count, and its per-polygon runs must add up to the section lengths.
const char* checkPieces(const DebrisFrameRecord& r, std::int64_t V, std::int64_t N, std::int64_t C,
                        std::int64_t U, std::int64_t Q, std::int64_t K)
{
    const unsigned P = r.count;
    if (Q != N)
        return "its UV counts do not match its polygons";
    if (!allAtLeast(r.piecePointCounts, 0) || !allAtLeast(r.piecePolygonCounts, 0) ||
        !allAtLeast(r.pieceUvCounts, 0) || !allAtLeast(r.polygonCounts, 0) || !allAtLeast(r.uvCounts, 0))
        return "it holds a negative count";
    if (sum(r.piecePointCounts, 0, P) != V || sum(r.piecePolygonCounts, 0, P) != N ||
        sum(r.pieceUvCounts, 0, P) != U || sum(r.polygonCounts, 0, r.polygonCounts.length()) != C ||
        sum(r.uvCounts, 0, r.uvCounts.length()) != K)
        return "its piece counts do not add up to its sections";
    unsigned polygon = 0, connect = 0, uvId = 0;
    for (unsigned i = 0; i < P; ++i) {
        if (r.ids[i] < 0 || static_cast<unsigned>(r.ids[i]) >= P)
            return "a piece id lies outside the block";
        const int points = r.piecePointCounts[i];
        const int uvs = r.pieceUvCounts[i];
        for (int k = 0; k < r.piecePolygonCounts[i]; ++k, ++polygon) {
            for (int c = 0; c < r.polygonCounts[polygon]; ++c, ++connect)
                if (r.connects[connect] < 0 || r.connects[connect] >= points)
                    return "a polygon vertex lies outside its piece";
            for (int c = 0; c < r.uvCounts[polygon]; ++c, ++uvId)
                if (r.uvIds[uvId] < 0 || r.uvIds[uvId] >= uvs)
                    return "a UV id lies outside its piece";
        }
    }
    return nullptr;
}

} // namespace

bool DebrisState::readSections(std::FILE* file, std::int64_t fileBytes, std::int64_t blockOffset,
                               const MString& nodeName, DebrisFrameRecord& record, std::vector<std::int64_t>& offsets,
                               int& frames, std::string* refusal)
{
    auto refuse = [&](const char* why) {
        if (refusal)
            *refusal = std::string("Bad DebrisEmit block: ") + why;
        else
            say(std::string(nodeName.asChar()) + " - Bad DebrisEmit block: " + why + " \n");
        return false;
    };
    // The file id and node type have been tested; the counts follow them.
    RecordFile::Reader in(file, fileBytes);
    std::int32_t head[11];
    std::int32_t F = 0, P = 0, V = 0, N = 0, C = 0, U = 0, Q = 0, K = 0;
    if (!in.seek(blockOffset + 8) || !in.read(head + 2, 36))
        return refuse("its header is cut short");
    F = head[2];
    P = head[4];
    V = head[5];
    N = head[6];
    C = head[7];
    U = head[8];
    Q = head[9];
    K = head[10];
    for (std::int32_t count : {F, P, V, N, C, U, Q, K})
        if (count < 0)
            return refuse("it holds a negative count");
    const std::int64_t bytes = 8LL * F + 48LL * P + 8LL * N + 4LL * C + 4LL * Q + 4LL * K + 8LL * U + 36LL * V;
    if (!in.fits(bytes, 1))
        return refuse("it is longer than the record file");

    offsets.resize(static_cast<std::size_t>(F));
    if (F > 0 && !in.read(offsets.data(), 8LL * F))
        return refuse("its frame table is cut short");
    for (std::int64_t offset : offsets)
        if (offset < RecordFile::kFixedHeaderBytes || offset > fileBytes - 4)
            return refuse("a frame lies outside the record file");

    SectionReader s(in);
    record.count = static_cast<std::uint32_t>(P);
    const bool read = s.ints(record.layerIndices, P) && s.ints(record.ids, P) && s.doubles(record.births, P) &&
                      s.floats(record.values1, P) && s.floats(record.values2, P) &&
                      s.ints(record.piecePointCounts, P) && s.ints(record.piecePolygonCounts, P) &&
                      s.ints(record.pieceUvCounts, P) && s.ints(record.polygonCounts, N) &&
                      s.ints(record.polygonGroups, N) && s.ints(record.connects, C) && s.ints(record.uvCounts, Q) &&
                      s.ints(record.uvIds, K) && s.floats(record.us, U) && s.floats(record.vs, U) &&
                      s.points(record.points, V) && s.points(record.refPoints, V) &&
                      s.vectors(record.pointNormals, V) && s.vectors(record.centres, P);
    if (!read)
        return refuse("its sections are cut short");
    if (const char* why = checkPieces(record, V, N, C, U, Q, K))
        return refuse(why);
    frames = F;
    return true;
}

MStatus DebrisState::readBlock(std::FILE* file, int id, int blockOffset, const MString& nodeName,
                               std::string* refusal)
{
    if (!file)
        return MS::kFailure;
    const std::string name = nodeName.asChar();
    // The console has the lines as they always were; a node gets the words on one line.
    auto refuse = [&](const std::string& words, const std::string& lines) {
        if (refusal)
            *refusal = words;
        else
            say(lines);
        return MS::kFailure;
    };
    const std::int64_t fileBytes = RecordFile::fileSize(file);
    RecordFile::Reader in(file, fileBytes);
    std::int32_t head[2] = {0, 0};
    if (!in.seek(blockOffset) || !in.read(head, 8)) {
        const std::string words = "Bad DebrisEmit block: it lies outside the record file";
        return refuse(words, name + " - " + words + " \n");
    }
    if (head[0] != id)
        return refuse("Bad File ID", name + " - Bad File ID \n");
    if (static_cast<std::uint32_t>(head[1]) != kNodeTypeId) {
        const std::string ids =
            std::to_string(kNodeTypeId) + " --- File: " + std::to_string(static_cast<std::uint32_t>(head[1]));
        return refuse("Bad Node Type " + ids, "Bad Node Type \n" + name + "  " + ids + "\n");
    }
    DebrisFrameRecord record;
    std::vector<std::int64_t> offsets;
    int frames = 0;
    if (!readSections(file, fileBytes, blockOffset, nodeName, record, offsets, frames, refusal))
        return MS::kFailure;
    fileId = id;
    frameCount = static_cast<std::uint32_t>(frames);
    frameTable.swap(offsets);
    frameTable.shrink_to_fit();
    fileBytes_ = fileBytes;
    addPiecesFromRecord(record);
    return MS::kSuccess;
}

bool DebrisState::readFrameAt(std::FILE* file, std::int64_t fileBytes, std::int64_t offset,
                              MFloatVectorArray& positions, MFloatVectorArray& rotations, MIntArray& states,
                              std::vector<char>& bytes)
{
    if (!file || offset < 0 || offset > fileBytes - 4)
        return false;
    // Playback reads a frame per evaluation, mostly one of as many entries as the last: the count
    // and that many entries come in one read into the caller's buffer, and a frame of more
    // entries takes a second read.
    const std::int64_t room = fileBytes - offset;
    const std::int64_t guess = std::min<std::int64_t>(4 + 28LL * positions.length(), room);
    bytes.resize(static_cast<std::size_t>(guess));
    const RecordFile::Span head = {bytes.data(), bytes.size()};
    if (!RecordFile::readScattered(file, offset, &head, 1))
        return false;
    std::int32_t n = 0;
    std::memcpy(&n, bytes.data(), 4);
    if (n < 0 || 28LL * n > room - 4)
        return false;
    const std::int64_t frameBytes = 4 + 28LL * n;
    if (frameBytes > guess) {
        bytes.resize(static_cast<std::size_t>(frameBytes));
        const RecordFile::Span rest = {bytes.data() + guess, static_cast<std::size_t>(frameBytes - guess)};
        if (!RecordFile::readScattered(file, offset + guess, &rest, 1))
            return false;
    }
    // The arrays are made whole from the buffer; they are left as they were until the frame is in.
    const unsigned entries = static_cast<unsigned>(n);
    const char* sections = bytes.data() + 4;
    positions = MFloatVectorArray(reinterpret_cast<const float (*)[3]>(sections), entries);
    rotations = MFloatVectorArray(reinterpret_cast<const float (*)[3]>(sections + 12 * std::size_t(entries)), entries);
    states = MIntArray(reinterpret_cast<const int*>(sections + 24 * std::size_t(entries)), entries);
    return true;
}

MStatus DebrisState::readFrame(std::FILE* file, int frameIndex, std::string* refusal)
{
    if (!file || frameIndex < 0 || static_cast<std::uint32_t>(frameIndex) >= frameCount ||
        static_cast<std::size_t>(frameIndex) >= frameTable.size())
        return MS::kFailure;
    if (readFrameAt(file, fileBytes_, frameTable[static_cast<std::size_t>(frameIndex)], positions, rotations,
                    pieceStates, frameBytes_)) {
        loadedFrame = frameIndex;
        return MS::kSuccess;
    }
    // A frame that cannot be read leaves the last one loaded.
    const std::string words = "debris frame " + std::to_string(frameIndex) + " of the record file is damaged";
    if (refusal)
        *refusal = words;
    else
        say("ERROR: " + words + " \n");
    return MS::kFailure;
}

bool DebrisState::pieceFits(const DebrisFrameRecord& r, std::uint32_t i) const
{
    const std::int64_t points = r.piecePointCounts[i], polygons = r.piecePolygonCounts[i],
                       uvs = r.pieceUvCounts[i];
    if (points < 0 || polygons < 0 || uvs < 0 || pointCursor + points > r.points.length() ||
        polygonCursor + polygons > r.polygonCounts.length() || uvCountCursor + polygons > r.uvCounts.length() ||
        uvCursor + uvs > r.us.length())
        return false;
    std::int64_t connect = connectCursor, uvId = uvIdCursor;
    for (std::int64_t k = 0; k < polygons; ++k) {
        const int count = r.polygonCounts[static_cast<unsigned>(polygonCursor + k)];
        const int uvCount = r.uvCounts[static_cast<unsigned>(uvCountCursor + k)];
        if (count < 0 || uvCount < 0 || connect + count > r.connects.length() || uvId + uvCount > r.uvIds.length())
            return false;
        for (int c = 0; c < count; ++c, ++connect)
            if (r.connects[static_cast<unsigned>(connect)] < 0 || r.connects[static_cast<unsigned>(connect)] >= points)
                return false;
        for (int c = 0; c < uvCount; ++c, ++uvId)
            if (r.uvIds[static_cast<unsigned>(uvId)] < 0 || r.uvIds[static_cast<unsigned>(uvId)] >= uvs)
                return false;
    }
    return r.ids[i] >= 0;
}

void DebrisState::addPiecesFromRecord(const DebrisFrameRecord& r)
{
    for (std::uint32_t i = pieceCount; i < r.count; ++i) {
        // Runs are read from the cursors; a record that cannot supply one stops the adding.
        if (!pieceFits(r, i))
            break;
        const int points = r.piecePointCounts[i];
        const int polygons = r.piecePolygonCounts[i];
        const int uvs = r.pieceUvCounts[i];
        const int layerIndex = r.layerIndices[i] >= 0 && r.layerIndices[i] < layerCount() ? r.layerIndices[i] : 0;
        auto piece = std::make_unique<LayerPiece>();
        piece->pointCount = points;
        takeRun(piece->points, r.points, pointCursor, points);
        takeRun(piece->refPoints, r.refPoints, pointCursor, points);
        takeRun(piece->pointNormals, r.pointNormals, pointCursor, points);
        pointCursor += points;
        piece->polygonCount = polygons;
        takeRun(piece->polygonCounts, r.polygonCounts, polygonCursor, polygons);
        takeRun(piece->polygonGroups, r.polygonGroups, polygonCursor, polygons);
        const int connects = static_cast<int>(sum(r.polygonCounts, static_cast<unsigned>(polygonCursor),
                                                  static_cast<unsigned>(polygons)));
        takeRun(piece->connects, r.connects, connectCursor, connects);
        polygonCursor += polygons;
        connectCursor += connects;
        takeRun(piece->us, r.us, uvCursor, uvs);
        takeRun(piece->vs, r.vs, uvCursor, uvs);
        uvCursor += uvs;
        const int uvIds = static_cast<int>(sum(r.uvCounts, static_cast<unsigned>(uvCountCursor),
                                               static_cast<unsigned>(polygons)));
        takeRun(piece->uvCounts, r.uvCounts, uvCountCursor, polygons);
        takeRun(piece->uvIds, r.uvIds, uvIdCursor, uvIds);
        uvCountCursor += polygons;
        uvIdCursor += uvIds;
        piece->birth = r.births[i];
        piece->id = static_cast<std::uint32_t>(r.ids[i]);
        piece->value1 = r.values1[i];
        piece->value2 = r.values2[i];
        piece->centre = r.centres[i];
        piece->layer = layerIndex;
        idLimit = std::max(idLimit, piece->id + 1);
        layers[static_cast<std::size_t>(layerIndex)]->appendPiece(std::move(piece));
    }
    positions = r.framePositions;
    rotations = r.frameRotations;
    pieceStates = r.frameStates;
    pieceCount = r.count;
}

void DebrisState::placePieces(double time)
{
    for (std::unique_ptr<DebrisLayer>& layer : layers)
        layer->placePieces(positions, rotations, time);
}

void DebrisState::buildLayerMeshes(double time)
{
    for (std::unique_ptr<DebrisLayer>& layer : layers)
        layer->fillMesh(true, pieceStates, time);
}
