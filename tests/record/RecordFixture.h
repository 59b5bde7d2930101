#pragma once
// The plug-in loaded once per suite, a fresh scene and a scratch folder per test, a source node
// that publishes BakeData and DebrisSolverData objects the test fills by hand (what a
// DebrisSolver and the rigid-body solver would publish), and small helpers for the record file.
#include "support/PluginSceneTest.h"

#include "foundation/BakeData.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/RecordData.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Publishes the objects the test holds; a change of its time dirties them.
class KxDebrisSource : public MPxNode {
public:
    static MObject time, bake, solver;
    static MObject bakeObject, solverObject;
    static void* creator() { return new KxDebrisSource; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        bake = t.create("bake", "bk", BakeData::id);
        t.setStorable(false);
        solver = t.create("solver", "sv", DebrisSolverData::id);
        t.setStorable(false);
        addAttribute(time);
        addAttribute(bake);
        addAttribute(solver);
        attributeAffects(time, bake);
        attributeAffects(time, solver);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        block.outputValue(bake).set(bakeObject);
        block.outputValue(solver).set(solverObject);
        block.setClean(plug);
        return MS::kSuccess;
    }
};

// The face groups of a cube's six faces, in the order upper cap, lower cap, then the four sides.
using CubeGroups = std::array<int, 6>;
// Upper cap (group 0), lower cap (1), sides (2, 3, 2, 3): a slab piece's layout.
constexpr CubeGroups kCapsAndSides = {0, 1, 2, 3, 2, 3};
// Every face a side (2): a piece of another layout, so that each piece's groups are told apart.
constexpr CubeGroups kAllSides = {2, 2, 2, 2, 2, 2};

// A cube piece of side 1 around `centre` with its faces in `groups`, 4 UVs shared by every face.
inline void appendCube(BakeData& b, int id, int layer, const MFloatVector& centre, double birth = 0.0, int state = 0,
                       const CubeGroups& groups = kCapsAndSides)
{
    const double h = 0.5;
    const double corners[8][3] = {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h},
                                  {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
    for (const auto& c : corners) {
        b.points.append(MPoint(c[0], c[1], c[2]));
        b.restPoints.append(MPoint(c[0], c[1], c[2]));
        b.normals.append(MVector(0.0, c[1] > 0 ? 1.0 : -1.0, 0.0));
    }
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (int f = 0; f < 6; ++f) {
        b.polygonVertexCounts.append(4);
        b.faceTypes.append(groups[f]);
        b.uvFaceCounts.append(4);
        for (int k = 0; k < 4; ++k) {
            b.polygonConnects.append(faces[f][k]);
            b.uvIds.append(k);
        }
    }
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        b.uValues.append(us[k]);
        b.vValues.append(vs[k]);
    }
    b.positions.append(centre);
    b.rotations.append(MFloatVector());
    b.eventCounts.append(state);
    b.debrisTypes.append(layer);
    b.pieceIds.append(id);
    b.birthTimes.append(birth);
    b.pointCounts.append(8);
    b.polygonCounts.append(6);
    b.uvCounts.append(4);
    b.centreU.append(0.25f * id);
    b.centreV.append(0.5f);
    b.pivots.append(centre);
    ++b.pieceCount;
}

class RecordScene : public PluginSceneTest {
protected:
    static void SetUpTestSuite()
    {
        PluginSceneTest::SetUpTestSuite();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxDebrisSource"))
            r.registerNodeType("kxDebrisSource", 0x7f0b01, &KxDebrisSource::creator, &KxDebrisSource::initialize,
                               MPxNode::kDependNode, "kxTests");
    }
    static void TearDownTestSuite()
    {
        host().run("file -f -new", false);
        KxDebrisSource::bakeObject = MObject();
        KxDebrisSource::solverObject = MObject();
        PluginSceneTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::path(KX_BINARY_DIR) / "test_record" / (std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        MFnPluginData fn;
        KxDebrisSource::bakeObject = fn.create(BakeData::id);
        KxDebrisSource::solverObject = fn.create(DebrisSolverData::id);
    }
    static BakeData& bake() { return *static_cast<BakeData*>(MFnPluginData(KxDebrisSource::bakeObject).data()); }
    static DebrisSolverData& solver()
    {
        return *static_cast<DebrisSolverData*>(MFnPluginData(KxDebrisSource::solverObject).data());
    }
    // The handler's published record, after pulling it.
    static RecordData record(const std::string& handler)
    {
        MFnPluginData fn(value(handler + ".RecordInfo"));
        const RecordData* d = dynamic_cast<const RecordData*>(fn.data());
        return d ? *d : RecordData();
    }
    static int intValue(const std::string& path)
    {
        int v = 0;
        plug(path).getValue(v);
        return v;
    }
public:
    static std::vector<char> bytes(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    template <typename T>
    static T at(const std::vector<char>& data, std::size_t offset)
    {
        T v{};
        if (offset + sizeof(T) <= data.size())
            std::memcpy(&v, data.data() + offset, sizeof(T));
        return v;
    }
protected:
    // A handler writing into the scratch folder as <name>.qrb.
    void handler(const std::string& name, const std::string& file)
    {
        ok("createNode QuarbDataHandler -n " + name);
        ok("connectAttr time1.outTime " + name + ".Time");
        ok("setAttr -type \"string\" " + name + ".FilePath \"" + scratch.string() + "\"");
        ok("setAttr -type \"string\" " + name + ".FileName \"" + file + "\"");
    }
    // Evaluates the handler at time t with the given RecordFlag and returns what it publishes.
    RecordData step(const std::string& name, int flag, double t)
    {
        ok("setAttr " + name + ".RecordFlag " + std::to_string(flag));
        ok("currentTime " + std::to_string(t));
        return record(name);
    }

    std::filesystem::path scratch;
};

inline MObject KxDebrisSource::time;
inline MObject KxDebrisSource::bake;
inline MObject KxDebrisSource::solver;
inline MObject KxDebrisSource::bakeObject;
inline MObject KxDebrisSource::solverObject;
