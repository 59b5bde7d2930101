#include "damage/DamageCache.h"

#include <maya/MFloatPoint.h>
#include <maya/MFnMesh.h>
#include <maya/MSpace.h>
#include <maya/MString.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

using namespace DamageSection;

namespace {

void say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

template <typename A, typename B> bool sameValues(const A& a, const B& b)
{
    if (a.length() != b.length())
        return false;
    for (unsigned i = 0; i < a.length(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// The API arrays hand out their elements only through get() and operator[]: the four-byte values
// pass through a buffer of the cache's own on their way to and from the file.
template <typename Array, typename Value>
void writeValues(RecordFile::Writer& out, const Array& values, std::vector<unsigned char>& scratch)
{
    const std::size_t bytes = sizeof(Value) * values.length();
    if (bytes == 0)
        return;
    if (scratch.size() < bytes)
        scratch.resize(bytes);
    values.get(reinterpret_cast<Value*>(scratch.data()));
    out.write(scratch.data(), bytes);
}

// Bytes read per call while playing: 192 KiB stay in a core's second-level cache beside the part
// of the array they are set into, and the calls are few enough to cost little.
constexpr std::size_t kRunBytes = 192 * 1024;

// Reads count entries of entryBytes each through the buffer a run at a time, handing each run to
// set(bytes, first, entries) before the next is read. The caller has checked that they fit in what
// is left of the file (and only then sized the array they go to).
template <typename Set>
bool readInRuns(RecordFile::Reader& in, unsigned count, std::size_t entryBytes, std::vector<unsigned char>& scratch,
                Set&& set)
{
    const unsigned perRun = static_cast<unsigned>(kRunBytes / entryBytes);
    const std::size_t bufferBytes = entryBytes * std::min(count, perRun);
    if (scratch.size() < bufferBytes)
        scratch.resize(bufferBytes);
    for (unsigned first = 0; first < count; first += perRun) {
        const unsigned run = std::min(count - first, perRun);
        if (!in.read(scratch.data(), static_cast<std::int64_t>(entryBytes * run)))
            return false;
        set(static_cast<const unsigned char*>(scratch.data()), first, run);
    }
    return true;
}

template <typename Array, typename Value>
bool readValues(RecordFile::Reader& in, std::int32_t count, Array& values, std::vector<unsigned char>& scratch)
{
    static_assert(sizeof(Value) == 4, "the file holds four-byte values");
    if (!in.fits(count, 4))
        return false;
    const unsigned n = static_cast<unsigned>(count);
    values.setLength(n);
    return readInRuns(in, n, 4, scratch, [&](const unsigned char* bytes, unsigned first, unsigned run) {
        for (unsigned i = 0; i < run; ++i, bytes += 4) {
            Value value;
            std::memcpy(&value, bytes, 4);
            values[first + i] = value;
        }
    });
}

void writeInts(RecordFile::Writer& out, const MIntArray& values, std::vector<unsigned char>& scratch)
{
    writeValues<MIntArray, int>(out, values, scratch);
}

void writeFloats(RecordFile::Writer& out, const MFloatArray& values, std::vector<unsigned char>& scratch)
{
    writeValues<MFloatArray, float>(out, values, scratch);
}

bool readInts(RecordFile::Reader& in, std::int32_t count, MIntArray& values, std::vector<unsigned char>& scratch)
{
    return readValues<MIntArray, int>(in, count, values, scratch);
}

bool readFloats(RecordFile::Reader& in, std::int32_t count, MFloatArray& values, std::vector<unsigned char>& scratch)
{
    return readValues<MFloatArray, float>(in, count, values, scratch);
}

// Per-face counts that are not negative and add up to total.
bool countsAddUp(const MIntArray& counts, std::int64_t total)
{
    std::int64_t sum = 0;
    for (unsigned i = 0; i < counts.length(); ++i) {
        if (counts[i] < 0)
            return false;
        sum += counts[i];
    }
    return sum == total;
}

bool indicesBelow(const MIntArray& indices, std::int64_t limit)
{
    for (unsigned i = 0; i < indices.length(); ++i)
        if (indices[i] < 0 || indices[i] >= limit)
            return false;
    return true;
}

} // namespace

DamageCache::DamageCache() : scratch_(1000)
{
    positions_.fill(kNone);
}

DamageCache::~DamageCache() = default;

MStatus DamageCache::reset()
{
    currentFrame_ = kNone;
    currentNode_ = -1;
    blockValue_ = 1.0;
    frameCount_ = 0;
    bakeValue_ = 0;
    MIntArray keptFaceIds = std::move(held_.faceIds);
    held_ = Frame();
    held_.faceIds = std::move(keptFaceIds);
    frames_.clear();
    previous_ = Previous();
    positions_.fill(kNone);
    directory_.clear();
    return MS::kSuccess;
}

const DamageFrameHeader* DamageCache::currentHeader() const
{
    return header(currentNode_);
}

const DamageFrameHeader* DamageCache::header(std::int32_t k) const
{
    return k >= 0 && k < static_cast<std::int32_t>(frames_.size()) ? frames_[static_cast<std::size_t>(k)].get() : nullptr;
}

MStatus DamageCache::appendFrame(const MObject& mesh, std::int16_t bakeValue, const MVector& translation,
                                 const MIntArray& faceIds, const MIntArray& faceFlags, const MIntArray& faceTypes,
                                 const MFloatPointArray& referencePoints, const MVectorArray& vectors, std::FILE* file,
                                 std::int32_t fileId)
{
    MStatus status;
    MFnMesh fn(mesh, &status);
    if (!status || !file) {
        say(!file ? "Damage frame not recorded: no record file\n" : "Damage frame not recorded: no mesh\n");
        return MS::kFailure;
    }
    Frame next;
    MFloatPointArray meshPoints;
    fn.getPoints(meshPoints, MSpace::kObject);
    next.points.assign(meshPoints);
    const std::int32_t n = static_cast<std::int32_t>(meshPoints.length());
    const std::int32_t p = fn.numPolygons();
    const MString uvSet = fn.currentUVSetName();
    fn.getUVs(next.u, next.v, &uvSet);
    fn.getAssignedUVs(next.uvCounts, next.uvIds, &uvSet);
    fn.getVertices(next.vertexCounts, next.vertexIndices);
    next.pointCount = n;
    next.polygonCount = p;
    next.translation = translation;
    next.vectors.assign(vectors);
    // Exactly N reference points and P face ids and types go into the file, whatever came in.
    next.referencePoints.setLength(static_cast<unsigned>(n));
    for (std::int32_t i = 0; i < n; ++i)
        next.referencePoints.set(static_cast<unsigned>(i), i < static_cast<std::int32_t>(referencePoints.length())
                                                               ? referencePoints[i]
                                                               : meshPoints[i]);
    next.faceIds.setLength(static_cast<unsigned>(p));
    next.faceTypes.assign(static_cast<std::size_t>(p), 0);
    for (std::int32_t i = 0; i < p; ++i) {
        next.faceIds[i] = i < static_cast<std::int32_t>(faceIds.length()) ? faceIds[i] : -1;
        if (i < static_cast<std::int32_t>(faceTypes.length()))
            next.faceTypes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(faceTypes[i] & 0xff);
    }

    auto header = std::make_unique<DamageFrameHeader>(n, p);
    for (unsigned i = 0; i < faceFlags.length() && static_cast<std::int32_t>(i) < p; ++i)
        header->faceSet.set(i, faceFlags[i] == 1);

    // Only what differs from the last written copy is written again. Connectivity, face ids and
    // types and UV assignments are compared whole: equal counts alone do not make them equal.
    const bool pointCountChanged = n != previous_.pointCount;
    std::array<bool, kCount> changed{};
    changed[kTranslation] = true;
    changed[kPoints] = !next.points.sameAs(previous_.points);
    changed[kRefPoints] = !next.referencePoints.sameAs(previous_.referencePoints);
    changed[kPolygons] = pointCountChanged || p != previous_.polygonCount ||
                         !sameValues(next.vertexCounts, previous_.vertexCounts) ||
                         !sameValues(next.vertexIndices, previous_.vertexIndices) ||
                         !sameValues(next.faceIds, previous_.faceIds) || next.faceTypes != previous_.faceTypes;
    changed[kUVs] = !sameValues(next.u, previous_.u) || !sameValues(next.v, previous_.v);
    changed[kAssignedUVs] = pointCountChanged ||
                            static_cast<std::int32_t>(next.uvCounts.length()) != previous_.assignedUVCount ||
                            !sameValues(next.uvCounts, previous_.uvCounts) || !sameValues(next.uvIds, previous_.uvIds);
    changed[kVectors] = !next.vectors.sameAs(previous_.vectors);

    const std::array<std::int64_t, kCount> positionsBefore = positions_;
    const Frame heldBefore = std::move(held_);
    held_ = std::move(next);
    if (!writeSections(file, *header, changed)) {
        held_ = heldBefore;
        positions_ = positionsBefore;
        say("Damage frame not recorded: the record file cannot be written\n");
        return MS::kFailure;
    }

    bakeValue_ = bakeValue;
    fileId_ = fileId;
    previous_.pointCount = n;
    previous_.points = held_.points;
    previous_.referencePoints = held_.referencePoints;
    if (changed[kPolygons]) {
        previous_.polygonCount = p;
        previous_.faceIds = held_.faceIds;
        previous_.faceTypes = held_.faceTypes;
        previous_.vertexCounts = held_.vertexCounts;
        previous_.vertexIndices = held_.vertexIndices;
    }
    previous_.uvCount = static_cast<std::int32_t>(held_.u.length());
    previous_.u = held_.u;
    previous_.v = held_.v;
    if (changed[kAssignedUVs]) {
        previous_.assignedUVCount = static_cast<std::int32_t>(held_.uvCounts.length());
        previous_.uvCounts = held_.uvCounts;
        previous_.uvIds = held_.uvIds;
    }
    previous_.vectors = held_.vectors;
    frames_.push_back(std::move(header));
    currentNode_ = static_cast<std::int32_t>(frames_.size()) - 1;
    ++frameCount_;
    return MS::kSuccess;
}

void DamageCache::forgetLastFrame()
{
    if (frameCount_ <= 0)
        return;
    --frameCount_;
    frames_.resize(static_cast<std::size_t>(frameCount_));
    currentNode_ = frameCount_ - 1;
}

bool DamageCache::writeSections(std::FILE* file, DamageFrameHeader& header, const std::array<bool, kCount>& changed)
{
    RecordFile::Writer out(file);
    const std::pair<Kind, Flag> flagOf[] = {{kPoints, kFlagPoints},   {kRefPoints, kFlagRefPoints},
                                            {kPolygons, kFlagPolygons}, {kUVs, kFlagUVs},
                                            {kAssignedUVs, kFlagAssignedUVs}, {kVectors, kFlagVectors}};
    for (const auto& [kind, flag] : flagOf)
        header.unchanged[flag] = changed[kind] ? 0 : 1;
    auto begin = [&](Kind kind) {
        if (!changed[kind]) {
            header.positions[kind] = positions_[kind];
            return false;
        }
        const std::int64_t at = RecordFile::position(file);
        if (at < 0)
            out.write(nullptr, 1); // fails the writer: the file cannot tell where it is
        header.positions[kind] = positions_[kind] = at;
        return true;
    };
    auto writePoints = [&](const PackedPoints& points) {
        if (points.bytes() > 0)
            out.write(points.data(), points.bytes());
    };
    auto writeVectors = [&](const PackedVectors& vectors) {
        out.writeInt32(static_cast<std::int32_t>(vectors.length()));
        if (vectors.bytes() > 0)
            out.write(vectors.data(), vectors.bytes());
    };
    if (begin(kPoints))
        writePoints(held_.points);
    if (begin(kRefPoints))
        writePoints(held_.referencePoints);
    if (begin(kPolygons)) {
        out.writeInt32(held_.polygonCount);
        writeInts(out, held_.faceIds, scratch_);
        if (!held_.faceTypes.empty())
            out.write(held_.faceTypes.data(), held_.faceTypes.size());
        out.writeInt32(static_cast<std::int32_t>(held_.vertexCounts.length()));
        out.writeInt32(static_cast<std::int32_t>(held_.vertexIndices.length()));
        writeInts(out, held_.vertexCounts, scratch_);
        writeInts(out, held_.vertexIndices, scratch_);
    }
    if (begin(kUVs)) {
        out.writeInt32(static_cast<std::int32_t>(held_.u.length()));
        writeFloats(out, held_.u, scratch_);
        writeFloats(out, held_.v, scratch_);
    }
    if (begin(kAssignedUVs)) {
        out.writeInt32(static_cast<std::int32_t>(held_.uvCounts.length()));
        out.writeInt32(static_cast<std::int32_t>(held_.uvIds.length()));
        writeInts(out, held_.uvCounts, scratch_);
        writeInts(out, held_.uvIds, scratch_);
    }
    begin(kTranslation);
    const double t[3] = {held_.translation.x, held_.translation.y, held_.translation.z};
    out.write(t, sizeof t);
    if (begin(kVectors))
        writeVectors(held_.vectors);
    const std::int64_t headerAt = RecordFile::position(file);
    header.headerPosition = headerAt;
    header.write(out);
    const std::int64_t end = RecordFile::position(file);
    // A position at or past 2 GiB cannot be stored for a reader.
    if (!out.ok() || headerAt < 0 || end < 0 || end >= RecordFile::kPositionLimit || std::fflush(file) != 0)
        return false;
    if (directory_.size() <= static_cast<std::size_t>(frameCount_))
        directory_.resize(static_cast<std::size_t>(frameCount_) + 1);
    directory_[static_cast<std::size_t>(frameCount_)] = headerAt;
    return true;
}

MStatus DamageCache::writeBlock(std::FILE* file, std::int64_t slotPosition, std::int64_t headerBytes,
                                const MString& nodeName)
{
    std::int64_t at = 0;
    if (!file || !RecordFile::patchSlot(file, slotPosition, headerBytes, nodeName, at))
        return MS::kFailure;
    RecordFile::Writer out(file);
    out.writeInt32(fileId_);
    out.writeInt32(kDamageObjectTypeId);
    out.writeInt32(frameCount_);
    out.writeDouble(blockValue_);
    out.write(&bakeValue_, 2);
    for (std::int32_t i = 0; i < frameCount_; ++i)
        out.writeInt64(directory_[static_cast<std::size_t>(i)]);
    if (!out.ok()) {
        RecordFile::report(nodeName, "cannot write its damage block");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

MStatus DamageCache::readBlock(std::FILE* file, std::int32_t fileId, std::int64_t blockPosition,
                               std::string* refusal)
{
    // The console has the lines as they always were; a node gets the words on one line.
    auto refuse = [refusal](const std::string& words, const std::string& lines) {
        if (refusal)
            *refusal = words;
        else
            say(lines.c_str());
        return MS::kFailure;
    };
    const char* const cutShort = "Damaged record file: the damage block is cut short";
    RecordFile::Reader in(file, RecordFile::fileSize(file));
    std::int32_t id = 0, type = 0;
    const std::int64_t at = static_cast<std::int32_t>(static_cast<std::uint32_t>(blockPosition & 0xffffffffLL));
    if (!file || in.size() < 0 || !in.seek(at) || !in.readInt32(id) || id != fileId)
        return refuse("Bad File ID", "Bad File ID \n");
    if (!in.readInt32(type) || (type != kDamageEmitTypeId && type != kDamageObjectTypeId)) {
        const std::string ids = std::to_string(static_cast<unsigned>(kDamageObjectTypeId)) +
                                " --- File: " + std::to_string(static_cast<unsigned>(type));
        return refuse("Bad Node Type " + ids, "Bad Node Type \n" + ids + "\n");
    }
    std::int32_t frames = 0;
    double value = 0.0;
    std::int16_t bake = 0;
    if (!in.readInt32(frames) || !in.readDouble(value) || !in.read(&bake, 2) || !in.fits(frames, 8))
        return refuse(cutShort, std::string(cutShort) + "\n");
    std::vector<std::int64_t> entries(static_cast<std::size_t>(frames));
    if (frames > 0 && !in.read(entries.data(), 8LL * frames))
        return refuse(cutShort, std::string(cutShort) + "\n");
    for (std::int64_t& entry : entries)
        entry = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry & 0xffffffffLL));
    fileId_ = fileId;
    reportedFrames_.clear();
    frameCount_ = frames;
    blockValue_ = value;
    bakeValue_ = bake;
    directory_ = std::move(entries);
    return MS::kSuccess;
}

void DamageCache::reportUnreadable(const char* what, std::int32_t k)
{
    // Playback asks for the frame again at every evaluation; the file will not mend meanwhile.
    if (!reportedFrames_.insert(k).second)
        return;
    const std::string words =
        std::string("Damaged record file: ") + what + " of damage frame " + std::to_string(k) + " cannot be read";
    if (owner_.empty())
        say((words + "\n").c_str());
    else
        say((owner_ + " - " + words + "\n").c_str());
}

void DamageCache::rebuildFrameList()
{
    frames_.clear();
    for (std::int32_t i = 0; i < frameCount_ && static_cast<std::size_t>(i) < directory_.size(); ++i)
        frames_.push_back(std::make_unique<DamageFrameHeader>(directory_[static_cast<std::size_t>(i)]));
    currentFrame_ = kNone;
    currentNode_ = frames_.empty() ? -1 : 0;
}

bool DamageCache::readSection(RecordFile::Reader& in, Kind kind, std::int64_t position, Frame& into)
{
    if (position == kNone) { // an empty section
        switch (kind) {
        case kTranslation: into.translation = MVector(); break;
        case kPoints: into.points.clear(); break;
        case kRefPoints: into.referencePoints.clear(); break;
        case kPolygons:
            into.polygonCount = 0;
            into.faceIds.clear();
            into.faceTypes.clear();
            into.vertexCounts.clear();
            into.vertexIndices.clear();
            break;
        case kUVs:
            into.u.clear();
            into.v.clear();
            break;
        case kAssignedUVs:
            into.uvCounts.clear();
            into.uvIds.clear();
            break;
        case kVectors: into.vectors.clear(); break;
        default: break;
        }
        return true;
    }
    ++sectionReads_;
    if (!in.seek(position))
        return false;
    std::int32_t a = 0, b = 0;
    switch (kind) {
    case kTranslation: {
        double t[3] = {0, 0, 0};
        if (!in.read(t, sizeof t))
            return false;
        into.translation = MVector(t[0], t[1], t[2]);
        return true;
    }
    case kPoints:
    case kRefPoints: {
        const std::int32_t n = into.pointCount;
        if (!in.fits(n, 12))
            return false;
        // Straight into the frame's list, which keeps the file's layout.
        PackedPoints& points = kind == kPoints ? into.points : into.referencePoints;
        points.setLength(static_cast<unsigned>(n));
        return n == 0 || in.read(points.data(), 12LL * n);
    }
    case kPolygons: {
        if (!in.readInt32(into.polygonCount) || !readInts(in, into.polygonCount, into.faceIds, scratch_))
            return false;
        into.faceTypes.assign(static_cast<std::size_t>(into.polygonCount), 0);
        if (into.polygonCount > 0 && !in.read(into.faceTypes.data(), into.polygonCount))
            return false;
        return in.readInt32(a) && in.readInt32(b) && readInts(in, a, into.vertexCounts, scratch_) &&
               countsAddUp(into.vertexCounts, b) && readInts(in, b, into.vertexIndices, scratch_);
    }
    case kUVs:
        return in.readInt32(a) && readFloats(in, a, into.u, scratch_) && readFloats(in, a, into.v, scratch_);
    case kAssignedUVs:
        return in.readInt32(a) && in.readInt32(b) && readInts(in, a, into.uvCounts, scratch_) &&
               countsAddUp(into.uvCounts, b) && readInts(in, b, into.uvIds, scratch_);
    case kVectors: {
        if (!in.readInt32(a) || !in.fits(a, 24))
            return false;
        into.vectors.setLength(static_cast<unsigned>(a));
        return a == 0 || in.read(into.vectors.data(), 24LL * a);
    }
    default:
        return false;
    }
}

bool DamageCache::frameIsWhole(const DamageFrameHeader& header, const Frame& points, const Frame& refs,
                               const Frame& polys, const Frame& uvs, const Frame& assigned, bool recheckPolygons,
                               bool recheckUVs)
{
    const std::int32_t n = header.pointCount, p = header.polygonCount;
    if (static_cast<std::int32_t>(points.points.length()) != n ||
        static_cast<std::int32_t>(refs.referencePoints.length()) != n)
        return false;
    if (polys.polygonCount != p || static_cast<std::int32_t>(polys.faceIds.length()) != p ||
        static_cast<std::int32_t>(polys.vertexCounts.length()) != p)
        return false;
    if (recheckPolygons && !indicesBelow(polys.vertexIndices, n))
        return false;
    if (!recheckUVs)
        return true;
    const std::int32_t c = static_cast<std::int32_t>(assigned.uvCounts.length());
    if (static_cast<std::int32_t>(uvs.u.length()) != static_cast<std::int32_t>(uvs.v.length()) || (c != 0 && c != p) ||
        !indicesBelow(assigned.uvIds, uvs.u.length()))
        return false;
    for (std::int32_t i = 0; i < c; ++i)
        if (assigned.uvCounts[i] != 0 && assigned.uvCounts[i] != polys.vertexCounts[i])
            return false;
    return true;
}

MStatus DamageCache::loadFrame(std::FILE* file, std::int32_t k)
{
    if (k < 0 || k >= static_cast<std::int32_t>(frames_.size()) || !file)
        return MS::kFailure;
    if (k == currentFrame_)
        return MS::kSuccess;
    RecordFile::Reader in(file, RecordFile::fileSize(file));
    // Forward steps continue from the frame held; a step back restarts at the first frame.
    std::int32_t at = (k != 0 && currentFrame_ != kNone && k >= currentFrame_) ? currentFrame_ : 0;
    for (std::int32_t i = at; i <= k; ++i) {
        DamageFrameHeader& visited = *frames_[static_cast<std::size_t>(i)];
        if (visited.loaded)
            continue;
        ++headerReads_;
        if (!visited.read(in)) {
            reportUnreadable("the header", i);
            return MS::kFailure;
        }
    }
    const DamageFrameHeader& header = *frames_[static_cast<std::size_t>(k)];

    // Sections that moved are read into a fresh frame and checked together with the ones kept,
    // so a frame that does not hold together leaves the held frame untouched.
    // The spare frame keeps its storage from call to call, so stepping through frames does not
    // allocate.
    Frame& fresh = spare_;
    fresh.pointCount = header.pointCount;
    std::array<bool, kCount> moved{};
    for (int kind = 0; kind < kCount; ++kind) {
        moved[kind] = header.positions[kind] != positions_[kind];
        RecordFile::Reader sectionReader(file, in.size());
        if (moved[kind] && !readSection(sectionReader, static_cast<Kind>(kind), header.positions[kind], fresh)) {
            reportUnreadable("a section", k);
            return MS::kFailure;
        }
    }
    const Frame& polys = moved[kPolygons] ? fresh : held_;
    const Frame& uvs = moved[kUVs] ? fresh : held_;
    const Frame& assigned = moved[kAssignedUVs] ? fresh : held_;
    const bool recheckPolygons = moved[kPolygons] || header.pointCount != held_.pointCount;
    const bool recheckUVs = moved[kPolygons] || moved[kUVs] || moved[kAssignedUVs];
    if (!frameIsWhole(header, moved[kPoints] ? fresh : held_, moved[kRefPoints] ? fresh : held_, polys, uvs, assigned,
                      recheckPolygons, recheckUVs)) {
        reportUnreadable("the mesh", k);
        return MS::kFailure;
    }

    for (int kind = 0; kind < kCount; ++kind) {
        if (!moved[kind])
            continue;
        positions_[kind] = header.positions[kind];
        switch (kind) {
        case kTranslation: held_.translation = fresh.translation; break;
        case kPoints: std::swap(held_.points, fresh.points); break;
        case kRefPoints: std::swap(held_.referencePoints, fresh.referencePoints); break;
        case kPolygons:
            held_.polygonCount = fresh.polygonCount;
            std::swap(held_.faceIds, fresh.faceIds);
            std::swap(held_.faceTypes, fresh.faceTypes);
            std::swap(held_.vertexCounts, fresh.vertexCounts);
            std::swap(held_.vertexIndices, fresh.vertexIndices);
            break;
        case kUVs:
            std::swap(held_.u, fresh.u);
            std::swap(held_.v, fresh.v);
            break;
        case kAssignedUVs:
            std::swap(held_.uvCounts, fresh.uvCounts);
            std::swap(held_.uvIds, fresh.uvIds);
            break;
        case kVectors: std::swap(held_.vectors, fresh.vectors); break;
        default: break;
        }
    }
    held_.pointCount = header.pointCount;
    currentFrame_ = k;
    currentNode_ = k;
    return MS::kSuccess;
}

void DamageCache::Frame::appendFacePoints(unsigned start, int count, MFloatPointArray& out) const
{
    const std::int64_t end = std::min<std::int64_t>(std::int64_t(start) + count, vertexIndices.length());
    for (std::int64_t i = start; i < end; ++i) {
        const int vertex = vertexIndices[static_cast<unsigned>(i)];
        if (vertex >= 0 && vertex < static_cast<int>(points.length()))
            out.append(points[static_cast<unsigned>(vertex)]);
    }
}

void DamageCache::gatherFacePoints(std::int32_t faceId, MFloatPointArray& out) const
{
    out.clear();
    unsigned start = 0;
    for (unsigned face = 0; face < held_.vertexCounts.length(); ++face) {
        const int count = held_.vertexCounts[face];
        if (face < held_.faceIds.length() && held_.faceIds[face] == faceId) {
            held_.appendFacePoints(start, count, out);
            return;
        }
        start += static_cast<unsigned>(count);
    }
}
