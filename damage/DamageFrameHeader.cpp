#include "damage/DamageFrameHeader.h"

#include <vector>

namespace {

using namespace DamageSection;

// The file's order of the seven positions.
constexpr Kind kFileOrder[kCount] = {kPoints, kPolygons, kUVs, kAssignedUVs, kTranslation, kRefPoints, kVectors};

} // namespace

DamageFrameHeader::DamageFrameHeader(std::int32_t points, std::int32_t polygons)
    : pointCount(points), polygonCount(polygons), faceSet(static_cast<std::uint32_t>(polygons < 0 ? 0 : polygons))
{
    positions.fill(kNone);
}

DamageFrameHeader::DamageFrameHeader(std::int64_t position) : headerPosition(position)
{
    positions.fill(kNone);
}

bool DamageFrameHeader::write(RecordFile::Writer& out)
{
    const std::int32_t length = polygonCount / 8 + 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
    for (std::int32_t i = 0; i < polygonCount; ++i)
        if (faceSet.test(static_cast<std::uint32_t>(i)))
            bytes[static_cast<std::size_t>(i >> 3)] |= static_cast<std::uint8_t>(1u << (i & 7));
    out.writeInt32(pointCount);
    out.writeInt32(polygonCount);
    out.write(unchanged.data(), unchanged.size());
    out.writeInt32(length);
    out.write(bytes.data(), bytes.size());
    for (Kind kind : kFileOrder)
        out.writeInt64(positions[kind]);
    loaded = true;
    return out.ok();
}

bool DamageFrameHeader::read(RecordFile::Reader& in)
{
    if (loaded)
        return true;
    std::int32_t points = 0, polygons = 0, length = 0;
    std::array<std::uint8_t, kFlagCount> flags{};
    if (!in.seek(headerPosition) || !in.readInt32(points) || !in.readInt32(polygons) ||
        !in.read(flags.data(), kFlagCount) || !in.readInt32(length))
        return false;
    if (points < 0 || polygons < 0 || length != polygons / 8 + 1 || !in.fits(length, 1))
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!in.read(bytes.data(), length))
        return false;
    std::array<std::int64_t, kCount> read{};
    for (Kind kind : kFileOrder) {
        std::int64_t value = 0;
        if (!in.readInt64(value))
            return false;
        // Positions pass through 32-bit values: only the low word counts.
        read[kind] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xffffffffLL));
    }
    BitArray set(static_cast<std::uint32_t>(polygons));
    for (std::int32_t i = 0; i < polygons; ++i)
        set.set(static_cast<std::uint32_t>(i), (bytes[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & 1u);
    pointCount = points;
    polygonCount = polygons;
    unchanged = flags;
    faceSet = std::move(set);
    positions = read;
    loaded = true;
    return true;
}
