/*
 * Turns the flat arrays of a debris record into the meshes of single pieces. piecesOf walks the
 * record once and gives each piece its starts and counts in those arrays; wholePiece and subMeshOf
 * then copy one piece's geometry out through these runs, and makeMesh turns the copy into a Maya
 * shape. Points and reference points are copied side by side under the same numbering, so a mesh
 * and its reference copy made from one MeshArrays agree vertex for vertex.
 */
#include "commands/KeyedDebrisPieces.h"

#include <maya/MFnMesh.h>

#include <cstdint>

namespace kx::commands {

std::vector<KeyedDebrisBuilder::Piece> piecesOf(const DebrisFrameRecord& r)
{
    std::vector<KeyedDebrisBuilder::Piece> pieces(r.count);
    // Running starts: each piece begins where the one before it ended. With point counts 8, 6 and
    // 10, the pieces start at points 0, 8 and 14, so the pieces must be visited in record order.
    unsigned point = 0, polygon = 0, connect = 0, uv = 0, uvId = 0;
    for (unsigned i = 0; i < r.count; ++i) {
        KeyedDebrisBuilder::Piece& p = pieces[i];
        p.index = i;
        p.slot = r.ids[i];
        p.birth = r.births[i];
        // A layer index of 1 makes a piece secondary; 0 and everything from 2 up do not.
        p.secondary = r.layerIndices[i] < 2 && r.layerIndices[i] != 0;
        p.pointStart = point;
        p.pointCount = static_cast<unsigned>(r.piecePointCounts[i]);
        p.polygonStart = polygon;
        p.polygonCount = static_cast<unsigned>(r.piecePolygonCounts[i]);
        p.connectStart = connect;
        p.uvIdStart = uvId;
        // The record has no corner totals per piece, so they are summed over the piece's faces.
        // Faces of 4, 4 and 3 corners give a connectCount of 11.
        for (unsigned f = polygon; f < polygon + p.polygonCount; ++f) {
            p.connectCount += static_cast<unsigned>(r.polygonCounts[f]);
            p.uvIdCount += static_cast<unsigned>(r.uvCounts[f]);
        }
        p.uvStart = uv;
        p.uvCount = static_cast<unsigned>(r.pieceUvCounts[i]);
        point += p.pointCount;
        polygon += p.polygonCount;
        connect += p.connectCount;
        uv += p.uvCount;
        uvId += p.uvIdCount;
    }
    return pieces;
}

MeshArrays wholePiece(const DebrisFrameRecord& r, const KeyedDebrisBuilder::Piece& p)
{
    MeshArrays a;
    a.points.setLength(p.pointCount);
    a.refPoints.setLength(p.pointCount);
    for (unsigned v = 0; v < p.pointCount; ++v) {
        a.points[v] = r.points[p.pointStart + v];
        a.refPoints[v] = r.refPoints[p.pointStart + v];
    }
    a.counts.setLength(p.polygonCount);
    a.uvCounts.setLength(p.polygonCount);
    for (unsigned f = 0; f < p.polygonCount; ++f) {
        a.counts[f] = r.polygonCounts[p.polygonStart + f];
        a.uvCounts[f] = r.uvCounts[p.polygonStart + f];
    }
    // Vertex and UV ids are copied unchanged: they count from the piece's own first point and UV,
    // which is also where the copied arrays begin.
    a.connects.setLength(p.connectCount);
    for (unsigned c = 0; c < p.connectCount; ++c)
        a.connects[c] = r.connects[p.connectStart + c];
    a.uvIds.setLength(p.uvIdCount);
    for (unsigned c = 0; c < p.uvIdCount; ++c)
        a.uvIds[c] = r.uvIds[p.uvIdStart + c];
    a.us.setLength(p.uvCount);
    a.vs.setLength(p.uvCount);
    for (unsigned u = 0; u < p.uvCount; ++u) {
        a.us[u] = r.us[p.uvStart + u];
        a.vs[u] = r.vs[p.uvStart + u];
    }
    return a;
}

MeshArrays subMeshOf(const DebrisFrameRecord& r, const KeyedDebrisBuilder::Piece& p, int k, int S)
{
    const bool last = k == S - 1;
    // New number of each piece vertex, or -1 until a taken face first uses it. Corners sharing a
    // vertex thus share one copied point, and vertices of other sub-meshes are left out.
    std::vector<int> vertexOf(p.pointCount, -1);
    std::vector<char> uvUsed(p.uvCount, 0);
    std::vector<unsigned> selected;
    MeshArrays a;
    unsigned connect = p.connectStart, uvId = p.uvIdStart;
    for (unsigned f = 0; f < p.polygonCount; ++f) {
        const unsigned face = p.polygonStart + f;
        const int count = r.polygonCounts[face], uvCount = r.uvCounts[face];
        const std::uint32_t type = static_cast<std::uint32_t>(r.polygonGroups[face]);
        // Compared unsigned, so that the last sub-mesh also takes the negative types.
        const bool take = last ? type >= static_cast<std::uint32_t>(k) : type == static_cast<std::uint32_t>(k);
        if (take) {
            a.counts.append(count);
            for (int c = 0; c < count; ++c) {
                int& v = vertexOf[static_cast<unsigned>(r.connects[connect + static_cast<unsigned>(c)])];
                if (v < 0) {
                    v = static_cast<int>(a.points.length());
                    // Ids are piece-local, so id 7 in a piece starting at point 100 reads record
                    // point 107.
                    const unsigned source = p.pointStart + static_cast<unsigned>(r.connects[connect + unsigned(c)]);
                    a.points.append(r.points[source]);
                    a.refPoints.append(r.refPoints[source]);
                }
                a.connects.append(v);
            }
            a.uvCounts.append(uvCount);
            for (int c = 0; c < uvCount; ++c) {
                const int id = r.uvIds[uvId + static_cast<unsigned>(c)];
                uvUsed[static_cast<unsigned>(id)] = 1;
                a.uvIds.append(id); // piece-local for now; renumbered below
            }
        }
        // Both cursors move past skipped faces too; otherwise the next taken face would read
        // another face's corners.
        connect += static_cast<unsigned>(count);
        uvId += static_cast<unsigned>(uvCount);
    }
    // The used UVs keep their order and are numbered anew.
    std::vector<int> uvOf(p.uvCount, -1);
    // If UVs 1, 4 and 5 are used, they become 0, 1 and 2, and the corner ids 4, 1, 5 turn into 1,
    // 0, 2.
    for (unsigned u = 0; u < p.uvCount; ++u)
        if (uvUsed[u]) {
            uvOf[u] = static_cast<int>(a.us.length());
            a.us.append(r.us[p.uvStart + u]);
            a.vs.append(r.vs[p.uvStart + u]);
        }
    for (unsigned c = 0; c < a.uvIds.length(); ++c)
        a.uvIds[c] = uvOf[static_cast<unsigned>(a.uvIds[c])];
    return a;
}

MObject makeMesh(const MeshArrays& a, bool reference, const MObject& parent)
{
    MFnMesh fn;
    MObject shape = fn.create(static_cast<int>(a.points.length()), static_cast<int>(a.counts.length()),
                              reference ? a.refPoints : a.points, a.counts, a.connects, parent);
    if (shape.isNull())
        return shape;
    // No set named: the mesh's current one.
    fn.setUVs(a.us, a.vs);
    fn.assignUVs(a.uvCounts, a.uvIds);
    return shape;
}

} // namespace kx::commands
