#include "debris/DebrisRecordCursor.h"

#include "foundation/DebrisData.h"

namespace {

// first + count stays within length, counted without overflow.
bool fits(unsigned first, int count, unsigned length)
{
    return count >= 0 && first <= length && static_cast<unsigned>(count) <= length - first;
}

// Sum of `count` entries of `counts` from `first` on; false when an entry is negative.
bool sumOf(const MIntArray& counts, unsigned first, int count, unsigned& sum)
{
    sum = 0;
    for (int f = 0; f < count; ++f) {
        const int n = counts[first + static_cast<unsigned>(f)];
        if (n < 0)
            return false;
        sum += static_cast<unsigned>(n);
    }
    return true;
}

} // namespace

bool DebrisRecordCursor::pieceEnd(const DebrisData& record, unsigned k, DebrisRecordCursor& next) const
{
    const unsigned pieces = static_cast<unsigned>(record.pieceCount < 0 ? 0 : record.pieceCount);
    if (k >= pieces || k >= record.positions.length() || k >= record.velocities.length() ||
        k >= record.spins.length() || k >= record.angularVelocities.length() || k >= record.axes.length() ||
        k >= record.pivots.length() || k >= record.centreU.length() || k >= record.centreV.length() ||
        k >= record.kinds.length() || k >= record.debrisTypes.length() || k >= record.rigidFlags.length() ||
        k >= record.pointCounts.length() || k >= record.polygonCounts.length() || k >= record.uvCounts.length() ||
        k >= record.uvPolygonCounts.length())
        return false;
    const int points = record.pointCounts[k];
    const int polygons = record.polygonCounts[k];
    const int uvs = record.uvCounts[k];
    const int uvFaces = record.uvPolygonCounts[k];
    if (!fits(point, points, record.points.length()) || !fits(point, points, record.restPoints.length()) ||
        !fits(point, points, record.normals.length()) ||
        !fits(polygon, polygons, record.polygonVertexCounts.length()) ||
        !fits(polygon, polygons, record.faceTypes.length()) || !fits(uv, uvs, record.uValues.length()) ||
        !fits(uv, uvs, record.vValues.length()) || !fits(uvFace, uvFaces, record.uvFaceCounts.length()))
        return false;
    unsigned connects = 0, ids = 0;
    if (!sumOf(record.polygonVertexCounts, polygon, polygons, connects) ||
        !sumOf(record.uvFaceCounts, uvFace, uvFaces, ids) ||
        !fits(connect, static_cast<int>(connects), record.polygonConnects.length()) ||
        !fits(uvId, static_cast<int>(ids), record.uvIds.length()))
        return false;
    next.point = point + static_cast<unsigned>(points);
    next.polygon = polygon + static_cast<unsigned>(polygons);
    next.connect = connect + connects;
    next.uv = uv + static_cast<unsigned>(uvs);
    next.uvFace = uvFace + static_cast<unsigned>(uvFaces);
    next.uvId = uvId + ids;
    return true;
}
