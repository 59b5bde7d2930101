#include "foundation/BakeData.h"
#include "core/kxArrayAccess.h"
#include "foundation/DebrisData.h"

#include <benchmark/benchmark.h>

namespace {

// The mesh-builder fields a producer hands over with a piece: a 12-sided slab piece, 24
// vertices, 2 caps and 12 sides, with UVs on every polygon.
struct PieceMesh
{
    int vertexCount = 24;
    int polygonCount = 14;
    MPointArray points, referencePoints;
    MVectorArray vectors;
    MIntArray polygonCounts, polygonConnects, faceValues, uvCounts, uvIds;
    MFloatArray uValues, vValues;

    PieceMesh()
    {
        for (int v = 0; v < 24; ++v) {
            points.append(MPoint(v, v % 2, 0.0));
            referencePoints.append(MPoint(v, v % 2, 0.0));
            vectors.append(MVector(0.0, 1.0, 0.0));
            uValues.append(0.01f * v);
            vValues.append(0.02f * v);
        }
        for (int cap = 0; cap < 2; ++cap) {
            polygonCounts.append(12);
            faceValues.append(cap);
            uvCounts.append(12);
            for (int k = 0; k < 12; ++k) {
                polygonConnects.append(cap * 12 + k);
                uvIds.append(cap * 12 + k);
            }
        }
        for (int s = 0; s < 12; ++s) {
            polygonCounts.append(4);
            faceValues.append(2);
            uvCounts.append(4);
            for (int k : {s, (s + 1) % 12, 12 + (s + 1) % 12, 12 + s}) {
                polygonConnects.append(k);
                uvIds.append(k);
            }
        }
    }
};

void appendPiece(DebrisData& d, const PieceMesh& mesh)
{
    d.appendPiece(MVector(1.0, 2.0, 3.0), MVector(0.0, 1.0, 0.0), MVector(), 0.5f, 0.5f,
                  MVector(0.1, 0.0, 0.0), MVector(1.0, 0.0, 0.0), 2, 0, 1, mesh, MMatrix(),
                  MVector(), MVectorArray(2, MVector()), MVectorArray(2, MVector()), 1, 10.0f,
                  0.5f, 0.5f, 0.5f, 0.0f, 0.05f, 0, MFloatVector(1.0f, 1.0f, 1.0f), MVector(),
                  MVector(), MVector(), MVector(), 2);
}

}  // namespace

// One released piece into the producer's staging record.
static void BM_DebrisDataAppendPiece(benchmark::State& state)
{
    const PieceMesh mesh;
    DebrisData data;
    for (auto _ : state) {
        appendPiece(data, mesh);
        if (data.pieceCount == 256)
            data.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebrisDataAppendPiece);

// The DebrisSolver publishes its whole bake every evaluation: the cost grows with every piece
// released since the start frame.
static void BM_BakeDataCopy(benchmark::State& state)
{
    const PieceMesh mesh;
    DebrisData debris;
    for (int k = 0; k < state.range(0); ++k)
        appendPiece(debris, mesh);
    BakeData bake;
    bake.pieceCount = debris.pieceCount;
    for (int k = 0; k < debris.pieceCount; ++k) {
        bake.positions.append(MFloatVector(debris.positions[k]));
        bake.rotations.append(MFloatVector());
    }
    bake.points = debris.points;
    bake.restPoints = debris.restPoints;
    bake.normals = debris.normals;
    bake.polygonVertexCounts = debris.polygonVertexCounts;
    bake.polygonConnects = debris.polygonConnects;
    bake.uValues = debris.uValues;
    bake.vValues = debris.vValues;
    bake.uvFaceCounts = debris.uvFaceCounts;
    bake.uvIds = debris.uvIds;

    BakeData published;
    for (auto _ : state) {
        published.copy(bake);
        benchmark::DoNotOptimize(kxData(published.points));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BakeDataCopy)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
