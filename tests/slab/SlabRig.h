#pragma once
// A slab engine over host surface data, without a graph: a source and a deform target built
// from control points, the RockMesh, and helpers to lay labels or outlines straight onto the grid.
#include "foundation/Surface.h"
#include "slab/Rock.h"
#include "slab/RockMesh.h"

#include "mel/MelHost.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>
#include <maya/MImage.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace slabtest {

inline MDoubleArray knots(std::initializer_list<double> values)
{
    MDoubleArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// Uniform knots for an open direction of n CVs and the given degree, spanning [0, n - degree].
inline MDoubleArray openKnots(int n, int degree)
{
    MDoubleArray a;
    const int spans = n - degree;
    for (int i = 0; i < degree - 1; ++i)
        a.append(0.0);
    for (int i = 0; i <= spans; ++i)
        a.append(i);
    for (int i = 0; i < degree - 1; ++i)
        a.append(spans);
    return a;
}

// Surface data with CVs cv(i, j), i along U.
inline MObject surfaceData(int cvsU, int cvsV, int degreeU, int degreeV, const MDoubleArray& ku,
                           const MDoubleArray& kv, const std::function<MPoint(int, int)>& cv,
                           MFnNurbsSurface::Form formU = MFnNurbsSurface::kOpen,
                           MFnNurbsSurface::Form formV = MFnNurbsSurface::kOpen)
{
    MPointArray cvs;
    for (int i = 0; i < cvsU; ++i)
        for (int j = 0; j < cvsV; ++j)
            cvs.append(cv(i, j));
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface fn;
    MStatus st;
    fn.create(cvs, ku, kv, static_cast<unsigned>(degreeU), static_cast<unsigned>(degreeV), formU, formV, false, data,
              &st);
    EXPECT_TRUE(st);
    return data;
}

// A flat bilinear plane of size x size in XY over the domain [0, 1] x [0, 1].
inline MObject flatPlane(double size = 10.0)
{
    return surfaceData(2, 2, 1, 1, knots({0, 1}), knots({0, 1}),
                       [&](int i, int j) { return MPoint(i * size, j * size, 0.0); });
}

// A Surface model bound straight to surface data.
inline std::unique_ptr<Surface> model(const MObject& data)
{
    std::unique_ptr<Surface> s(new Surface(MDataHandle(), 1));
    s->object = data;
    s->nurbsSurfaceFn.setObject(data);
    s->numPoints = s->nurbsSurfaceFn.numCVsInU() * s->nurbsSurfaceFn.numCVsInV();
    return s;
}

// Writes a grey image whose pixel (x, y) (row 0 at the bottom) is grey(x, y) in 0..255.
inline std::string writeGreyImage(const std::string& name, unsigned w, unsigned h,
                                  const std::function<int(unsigned, unsigned)>& grey, const char* format = "png")
{
    const std::string path = std::string(KX_BINARY_DIR) + "/slab_test_" + name + "." + format;
    MImage image;
    EXPECT_TRUE(image.create(w, h));
    unsigned char* px = image.pixels();
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            unsigned char* p = px + 4 * (y * w + x);
            p[0] = p[1] = p[2] = static_cast<unsigned char>(grey(x, y));
            p[3] = 255;
        }
    EXPECT_TRUE(image.writeToFile(MString(path.c_str()), MString(format)));
    return path;
}

// Random spread on the primary pieces and small prism fragments with random spread too.
inline void randomDebris(Rock& r)
{
    r.debrisRandTraj = 0.3;
    r.debrisRandVel = 0.2;
    r.debrisRandRot = 0.4;
    r.secDebrisWidth = 0.2;
    r.secDebrisLength = 0.5;
    r.secDebrisScaleMin = 0.5;
    r.secDebrisScaleMax = 1.5;
    r.secDebrisDamping = 1.0;
    r.secDebrisRandPos = 0.1;
    r.secDebrisRandTraj = 0.2;
    r.secDebrisRandVel = 0.1;
    r.secDebrisRandRot = 0.3;
}

// What the code prints on standard output while it runs.
inline std::string captured(const std::function<void()>& run)
{
    // What the engine prints on the console, and then the warnings it gives through the host.
    std::string warned;
    kx::mel::MelHost::instance().interp().setOutput([&](kx::mel::MelMessage kind, const std::string& text) {
        if (kind == kx::mel::MelMessage::Warning)
            warned += text + "\n";
    });
    ::testing::internal::CaptureStdout();
    run();
    std::string printed = ::testing::internal::GetCapturedStdout();
    kx::mel::MelHost::instance().interp().setOutput(nullptr);
    return printed + warned;
}

// Twice the signed area of a polygon of (x, y) points, positive when it runs counter-clockwise.
inline double twiceArea(const std::vector<std::pair<double, double>>& ring)
{
    double a = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        a += p.first * q.second - q.first * p.second;
    }
    return a;
}

// The area a piece's upper cap covers, in cells.
inline double capArea(const Rock& r, const RockPiece& p)
{
    double total = 0.0;
    unsigned corner = 0;
    for (unsigned f = 0; f < p.polygonCount; ++f) {
        const unsigned count = static_cast<unsigned>(p.polygonCounts[f]);
        if (p.faceTypes[f] == 0) {
            std::vector<std::pair<double, double>> ring;
            for (unsigned c = 0; c < count; ++c) {
                const MVector& s = p.surfaceCoords[static_cast<unsigned>(p.polygonConnects[corner + c])];
                ring.emplace_back((s.x - r.uMin) / r.cellSizeU, (s.y - r.vMin) / r.cellSizeV);
            }
            total += twiceArea(ring) / 2.0;
        }
        corner += count;
    }
    return total;
}

// The area a piece's outline encloses, in cells, its closing repeat taken once.
inline double outlineArea(const Rock& r, const RockPiece& p)
{
    std::vector<std::pair<double, double>> ring;
    const MIntArray& ids = p.outlineGridIds;
    for (unsigned k = 0; k < ids.length(); ++k)
        ring.emplace_back(ids[k] % r.vertexCountU, ids[k] / r.vertexCountU);
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    return twiceArea(ring) / 2.0;
}

struct Rig {
    MObject sourceData, deformData;
    std::unique_ptr<Surface> source, deform, pressure;
    std::unique_ptr<RockMesh> mesh{new RockMesh(MDataHandle())};
    std::unique_ptr<Rock> rock{new Rock};

    // The source and the deform target start as two separate copies of the same surface.
    explicit Rig(const std::function<MObject()>& make = [] { return flatPlane(); }) : Rig(make(), make()) {}
    Rig(MObject src, MObject def) : sourceData(src), deformData(def), source(model(src)), deform(model(def))
    {
        rock->sourceSurface = source.get();
        rock->targetSurfaces[0] = deform.get();
        rock->rockMesh = mesh.get();
    }

    RockPiece& piece(int i) { return mesh->piece(i); }
    int label(int x, int y) const { return rock->cellLabels[static_cast<unsigned>(x + y * rock->cellCountU)]; }

    // Moves every CV of the deform target by `offset`.
    void moveDeform(const MVector& offset)
    {
        moveDeform([&](const MPoint&) { return offset; });
    }
    // Moves every CV of the deform target by an offset that depends on where it is.
    void moveDeform(const std::function<MVector(const MPoint&)>& offset)
    {
        moveSurface(deformData, offset);
    }
    static void moveSurface(const MObject& data, const std::function<MVector(const MPoint&)>& offset)
    {
        MFnNurbsSurface fn(data);
        MPointArray cvs;
        fn.getCVs(cvs);
        for (unsigned i = 0; i < cvs.length(); ++i)
            cvs[i] += offset(cvs[i]);
        fn.setCVs(cvs);
    }

    // A grid of w x h cells over the deform target's domain with the given labels (row 0 first),
    // and piece records for them; nothing is traced yet.
    void layLabels(int w, int h, const std::vector<int>& labels, bool preset)
    {
        Rock& r = *rock;
        r.deformFn.setObject(deformData);
        r.sourceFn.setObject(sourceData);
        r.uMin = r.vMin = 0.0;
        r.uMax = r.vMax = r.uRange = r.vRange = 1.0;
        r.cellCountU = w;
        r.cellCountV = h;
        r.vertexCountU = w + 1;
        r.vertexCountV = h + 1;
        r.cellSizeU = 1.0 / w;
        r.cellSizeV = 1.0 / h;
        r.firstCentreU = r.cellSizeU / 2;
        r.firstCentreV = r.cellSizeV / 2;
        r.cellStartU = r.cellStartV = 0;
        r.cellEndU = w;
        r.cellEndV = h;
        r.cellLabels.clear();
        int highest = 0;
        for (int l : labels) {
            r.cellLabels.append(l);
            highest = std::max(highest, l);
        }
        r.pieceCount = highest + 1;
        r.presetLabels = preset;
        mesh->allocatePieces(r.pieceCount);
    }

    // Outline of one piece as grid coordinates.
    std::vector<std::pair<int, int>> outline(int i)
    {
        std::vector<std::pair<int, int>> out;
        const MIntArray& ids = piece(i).outlineGridIds;
        for (unsigned k = 0; k < ids.length(); ++k)
            out.emplace_back(ids[k] % rock->vertexCountU, ids[k] / rock->vertexCountU);
        return out;
    }
};

} // namespace slabtest
