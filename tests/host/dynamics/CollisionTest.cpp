// Particles against mesh and NURBS geometry: the bounce, the event count, and the hierarchy's
// first hit against a plain search over every triangle.
#include "DynamicsTestSupport.h"
#include "core/kxArrayAccess.h"

#include "dynamics/TriangleBvh.h"
#include "geom/GeometryData.h"
#include "geom/Primitives.h"
#include "nodes/GeometryShape.h"

#include <cmath>

namespace {

using kx::dynamics::TriangleBvh;

// Fixture for dropping particles on a surface. meshPlane() returns the shape's name, from which a
// test forms the plug path that collideWith() takes. collideWith() writes to element 0 of
// particleShape1, so the particles must exist first, and it serves one collider per test.
class Collision : public DynamicsTest {
protected:
    // A 10 x 10 mesh plane at height y, facing +y, under a transform.
    static std::string meshPlane(double y)
    {
        MObject shape;
        kx::dag::createDagNode("mesh", MString("groundShape"), MObject(), nullptr, &shape);
        MObject data = kx::geom::MeshData::create();
        kx::geom::PolyMesh& mesh = kx::objectAs<kx::geom::MeshData>(data)->edit();
        EXPECT_TRUE(kx::geom::makePolyPlane(10, 10, 4, 4, kx::geom::Vec3{0, 1, 0}, &mesh));
        // The height is baked into the points rather than set on the transform, so it is part of
        // the local geometry.
        std::vector<kx::geom::FVec3> pts = mesh.points();
        for (auto& p : pts)
            p.y += static_cast<float>(y);
        mesh.setPoints(pts);
        kx::nodes::GeometryShape::setGeometry(shape, data);
        return nameOf(shape);
    }
    // Wires a collider the way "collision" and "connectDynamic -c" do.
    static void collideWith(const std::string& geometryPlug, double resilience, double friction)
    {
        MObject gc = graph().createNode("geoConnector");
        // The node was created without a requested name, so its real one is read back to build the
        // plug paths.
        const std::string g = nameOf(gc);
        connect(geometryPlug, g + ".localGeometry");
        plug(g + ".resilience").setValue(resilience);
        plug(g + ".friction").setValue(friction);
        // The shared index 0 is what ties this surface to its own resilience and friction on the
        // particle shape.
        connect(g + ".sweptGeometry", "particleShape1.collisionGeometry[0]");
        connect(g + ".resilience", "particleShape1.collisionResilience[0]");
        connect(g + ".friction", "particleShape1.collisionFriction[0]");
    }
};

TEST_F(Collision, ParticleDroppedOnAMeshPlaneBouncesOnce)
{
    const MObject shape = makeParticles(vecs({MVector(0.5, 0.5, 0.25), MVector(20, 0.5, 0)})); // the second misses
    addPerParticle(shape, "event");
    // At 24 frames per second, 24 units per second is one unit per frame. From y = 0.5 at frame 1
    // both particles head for -0.5 at frame 2, so the first meets the plane halfway through the
    // step.
    setVectors("particleShape1.velocity0", vecs({MVector(1, -24, 0), MVector(0, -24, 0)}));
    const std::string ground = meshPlane(0.0);
    collideWith(ground + ".worldMesh[0]", 0.5, 0.25);
    frame(1);
    MObject heldEvents; // as a solver holds it when it reads "event" before the shape steps
    plug("particleShape1.event").getValue(heldEvents);
    frame(2);
    ASSERT_NE(kx::objectAs<kx::dg::DoubleArrayData>(heldEvents), nullptr);
    EXPECT_EQ(kx::objectAs<kx::dg::DoubleArrayData>(heldEvents)->array, dbls({1.0, 0.0})) << "refilled in place";
    MVectorArray p = vectors("particleShape1.position");
    MVectorArray v = vectors("particleShape1.velocity");
    ASSERT_EQ(p.length(), 2u);
    // Two checks work together: the particle lies within 1e-5 of the plane but strictly above it,
    // so a position of exactly 0 fails.
    EXPECT_NEAR(p[0].y, 0.0, 1e-5) << "stopped at the surface";
    EXPECT_GT(p[0].y, 0.0) << "on the side it came from";
    // The incoming 24 times 0.5 leaves 12, now upwards; along the surface, 1 times (1 - 0.25)
    // leaves 0.75.
    EXPECT_NEAR(v[0].y, 12.0, 1e-9) << "normal speed times resilience";
    EXPECT_NEAR(v[0].x, 0.75, 1e-9) << "tangential speed times 1 - friction";
    EXPECT_NEAR(p[1].y, -0.5, 1e-12);
    EXPECT_EQ(doubles("particleShape1.event"), dbls({1.0, 0.0}));

    frame(3);
    p = vectors("particleShape1.position");
    // 12 units per second is half a unit per frame, from about 0 to 0.5. The event count stays at
    // 1, so leaving the surface is not counted as a second hit.
    EXPECT_NEAR(p[0].y, 0.5, 1e-5) << "on its way back up";
    EXPECT_EQ(doubles("particleShape1.event"), dbls({1.0, 0.0}));
    frame(1);
    EXPECT_EQ(doubles("particleShape1.event"), dbls({0.0, 0.0})) << "counts restart with the run";
}

TEST_F(Collision, NurbsSurfacesAndMovedGeometryCollideInWorldSpace)
{
    MObject surface;
    const MObject xform = kx::dag::createDagNode("nurbsSurface", MString("floorShape"), MObject(), nullptr, &surface);
    MObject data = kx::geom::NurbsSurfaceData::create();
    kx::objectAs<kx::geom::NurbsSurfaceData>(data)->set(
        kx::geom::makeNurbsPlane(10, 1, 3, 2, 2, kx::geom::Vec3{0, 1, 0}, kx::geom::Vec3{0, 0, 0}));
    kx::nodes::GeometryShape::setGeometry(surface, data);
    // The surface data lies at height 0 and only the transform puts it at -2. The particle would
    // go from -1.5 to -2.5 in one step, so stopping at -2 shows that the world-space position was
    // used.
    plug(nameOf(xform) + ".translateY").setValue(-2.0);

    const MObject shape = makeParticles(vecs({MVector(0, -1.5, 0)}));
    addPerParticle(shape, "event");
    setVectors("particleShape1.velocity0", vecs({MVector(0, -24, 0)}));
    // Full resilience and no friction reverse the velocity without loss, from -24 to 24.
    collideWith(nameOf(surface) + ".worldSpace[0]", 1.0, 0.0);
    frame(1);
    frame(2);
    EXPECT_NEAR(vectors("particleShape1.position")[0].y, -2.0, 1e-5);
    EXPECT_NEAR(vectors("particleShape1.velocity")[0].y, 24.0, 1e-9);
    EXPECT_EQ(doubles("particleShape1.event"), dbls({1.0}));
}

TEST(TriangleBvhSearch, FirstHitAgreesWithEveryTriangleTried)
{
    kx::geom::PolyMesh cube;
    ASSERT_TRUE(kx::geom::makePolyCube(2, 3, 4, 5, 3, 4, &cube));
    std::vector<MVector> points;
    for (const auto& p : cube.points())
        points.emplace_back(p.x, p.y, p.z);
    // A flat list with three point indices per triangle, gathered over all faces; the hierarchy
    // and the plain search both read it.
    std::vector<int> tris;
    for (int f = 0; f < cube.numPolygons(); ++f)
        cube.triangulate(f, &tris);
    TriangleBvh bvh;
    bvh.build(points, tris);
    ASSERT_EQ(bvh.triangleCount(), tris.size() / 3);

    // Solves a + t(b - a) = p0 + u e1 + v e2 for each triangle and keeps the smallest t. On
    // MVector, ^ is the cross product and * the dot product, and t runs from 0 at a to 1 at b.
    auto bruteForce = [&](const MVector& a, const MVector& b, double& best) {
        bool any = false;
        // Accepted values of t end at 1, so starting from 2 lets the first hit replace it.
        best = 2.0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            const MVector p0 = points[tris[i]], e1 = points[tris[i + 1]] - p0, e2 = points[tris[i + 2]] - p0;
            const MVector d = b - a, pv = d ^ e2;
            const double det = e1 * pv;
            // A determinant near zero means that the segment is parallel to the triangle or the
            // triangle has no area; skipping it avoids the division below.
            if (std::fabs(det) < 1e-300) continue;
            const MVector s = a - p0, q = s ^ e1;
            const double u = (s * pv) / det, v = (d * q) / det, t = (e2 * q) / det;
            if (u < 0 || v < 0 || u + v > 1 || t < 0 || t > 1) continue;
            if (t < best) best = t;
            any = true;
        }
        return any;
    };
    // A fixed start value repeats the same segments on each run. The unsigned multiplication wraps
    // modulo 2^64 by definition.
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits divided by 2^53 give a number in [0, 1), which is stretched to [-4, 4).
        return static_cast<double>(state >> 11) / 9007199254740992.0 * 8.0 - 4.0;
    };
    int hits = 0;
    for (int k = 0; k < 2000; ++k) {
        // C++ does not fix the order in which these arguments are evaluated, but both searches
        // receive the same a and b, so the comparison holds either way.
        const MVector a(next(), next(), next()), b(next(), next(), next());
        double expected;
        const bool want = bruteForce(a, b, expected);
        TriangleBvh::Hit hit;
        // Misses have to agree as well; the hit record is read only when the plain search found
        // something.
        ASSERT_EQ(bvh.firstHit(a, b, hit), want) << k;
        if (want) {
            ++hits;
            EXPECT_NEAR(hit.t, expected, 1e-12) << k;
            EXPECT_LE(hit.normal * (b - a), 0.0) << "the normal faces where the segment came from";
        }
    }
    // Keeps the test from passing on misses alone: more than a quarter of the 2000 segments must
    // strike the cube.
    EXPECT_GT(hits, 500);
}

} // namespace
