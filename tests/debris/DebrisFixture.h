#pragma once
// The plug-in loaded once per suite and a fresh scene per test, a stand-in producer node that
// publishes hand-made DebrisData and RigidBodyData, and short ways to build particle shapes,
// debris records and surfaces.
#include "dg/ArrayData.h"
#include "support/PluginSceneTest.h"

#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/MeshBuilder.h"
#include "foundation/ZqRigidBodyData.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

// Publishes, at each evaluation, the record its script gives for the current frame (an empty
// one for frames without an entry), as a Slab or Sweep publishes what its last step released;
// and on Body the RigidBodyData the test gives it.
class TestSource : public MPxNode {
public:
    static void* creator() { return new TestSource(); }
    static MStatus initialize()
    {
        MFnUnitAttribute unit;
        time = unit.create("Time", "tim", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute typed;
        debris = typed.create("Debris", "deb", DebrisData::id, MObject::kNullObj);
        typed.setWritable(false);
        typed.setStorable(false);
        body = typed.create("Body", "bod", ZqRigidBodyData::id, MObject::kNullObj);
        typed.setWritable(false);
        typed.setStorable(false);
        // Stands for a DebrisEmit reading the solver's bake.
        bakeIn = typed.create("BakeIn", "bki", BakeData::id, MObject::kNullObj);
        typed.setStorable(false);
        // Stands for the rigid-body solver reading a GlueSolver's pieces.
        bodyIn = typed.create("BodyIn", "bdi", ZqRigidBodyData::id, MObject::kNullObj);
        typed.setStorable(false);
        typed.setArray(true);
        for (const MObject& a : {time, debris, body, bakeIn, bodyIn})
            addAttribute(a);
        attributeAffects(time, debris);
        attributeAffects(time, body);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        const double frame = block.inputValue(time).asTime().as(MTime::uiUnit());
        ++computes;
        if (plug == debris) {
            MFnPluginData fn;
            MObject data = fn.create(DebrisData::id);
            auto it = script.find(frame);
            if (it != script.end())
                static_cast<DebrisData*>(fn.data())->copyFrom(it->second);
            block.outputValue(debris).set(data);
        } else if (plug == body) {
            if (!hasBody)
                return MS::kSuccess;
            MFnPluginData fn;
            MObject data = fn.create(ZqRigidBodyData::id);
            static_cast<ZqRigidBodyData*>(fn.data())->copyFrom(bodyData);
            block.outputValue(body).set(data);
        } else {
            return MS::kUnknownParameter;
        }
        block.setClean(plug);
        return MS::kSuccess;
    }
    static MObject time, debris, body, bakeIn, bodyIn;
    std::map<double, DebrisData> script;
    ZqRigidBodyData bodyData;
    bool hasBody = true;
    int computes = 0;
};

// One piece's launch state for a record.
struct PieceSpec {
    MVector position;
    MVector velocity;
    int kind = 2;
    int debrisType = 0;
    int rigid = 0;
    MVector end0, end1; // rod ends
    MVector spin;
    MVector axis = MVector(1.0, 0.0, 0.0);
};

class DebrisScene : public PluginSceneTest {
protected:
    static void SetUpTestSuite()
    {
        PluginSceneTest::SetUpTestSuite();
        auto& reg = kx::dg::Registry::instance();
        if (!reg.findType("debrisTestSource")) {
            ASSERT_TRUE(reg.registerNodeType("debrisTestSource", 0x7e5701, &TestSource::creator,
                                             &TestSource::initialize, MPxNode::kDependNode, "debrisTests"));
        }
    }
    void SetUp() override
    {
        PluginSceneTest::SetUp();
        ok("currentUnit -t film");
        ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
    }
    void TearDown() override
    {
        host().run("currentUnit -t film", false);
        PluginSceneTest::TearDown();
    }

    static kx::dg::Graph& graph() { return kx::dg::Graph::instance(); }
    template <typename T>
    static T* pxOf(const std::string& name)
    {
        return dynamic_cast<T*>(kx::dg::nodeOf(plug(name + ".message").node())->px);
    }
    template <typename Data>
    static Data* dataOn(const std::string& path)
    {
        MObject data;
        plug(path).getValue(data);
        MFnPluginData fn(data);
        MPxData* px = fn.data();
        return px && px->typeId() == Data::id ? static_cast<Data*>(px) : nullptr;
    }
    static MVectorArray vectors(const std::string& path)
    {
        MObject data;
        plug(path).getValue(data);
        const auto* d = kx::objectAs<kx::dg::VectorArrayData>(data);
        return d ? d->array : MVectorArray();
    }
    static void setVectors(const std::string& path, const MVectorArray& v)
    {
        MObject data(std::shared_ptr<kx::Object>(std::make_shared<kx::dg::VectorArrayData>(v)));
        plug(path).setValue(data);
    }
    static void setDoubles(const std::string& path, const MDoubleArray& v)
    {
        MObject data(std::shared_ptr<kx::Object>(std::make_shared<kx::dg::DoubleArrayData>(v)));
        plug(path).setValue(data);
    }
    // The handle a node reads for this plug during compute.
    static MDataHandle handleOf(const std::string& path) { return MDataHandle(graph().findCell(plug(path))); }

    void frame(double f) { ok("currentTime " + std::to_string(f)); }

    // A particle shape "debris" with the per-particle attributes the set-up commands add, fed
    // by time1, starting empty at the animation start.
    void makeParticleShape()
    {
        ok("createNode transform -n debris");
        ok("createNode particle -n debrisShape -p debris");
        ok("connectAttr time1.outTime debrisShape.currentTime");
        for (const char* a : {"event", "debrisType", "justCreated", "rigidID"})
            ok(std::string("addAttr -ln ") + a + " -dt doubleArray debrisShape");
    }
    // A DebrisSolver "solver1" on time1, wired to the particle shape as the set-up command
    // wires it, reading NewDebris[index] from a TestSource "source<index>".
    TestSource* makeSolver(bool withShape = true, std::initializer_list<int> sources = {0})
    {
        ok("createNode DebrisSolver -n solver1");
        ok("connectAttr time1.outTime solver1.Time");
        if (withShape) {
            ok("connectAttr debrisShape.fieldData solver1.ParticleData");
            ok("connectAttr debrisShape.event solver1.ParticleEvent");
            ok("connectAttr debrisShape.message solver1.Owner");
            ok("connectAttr solver1.OutParticleForce debrisShape.inputForce[0]");
        }
        TestSource* first = nullptr;
        for (int index : sources) {
            const std::string name = "source" + std::to_string(index);
            ok("createNode debrisTestSource -n " + name);
            ok("connectAttr time1.outTime " + name + ".Time");
            ok("connectAttr " + name + ".Debris solver1.NewDebris[" + std::to_string(index) + "]");
            if (!first)
                first = pxOf<TestSource>(name);
        }
        return first;
    }

    // A record of the given pieces, each a unit square with four UVs, released from `matrix`.
    static DebrisData record(const std::vector<PieceSpec>& pieces, const MMatrix& matrix = MMatrix(),
                             int solverDelay = 0)
    {
        DebrisData d;
        for (const PieceSpec& p : pieces) {
            MeshBuilder mesh;
            for (MPoint corner : {MPoint(0, 0, 0), MPoint(1, 0, 0), MPoint(1, 0, 1), MPoint(0, 0, 1)}) {
                mesh.points.append(corner + p.position);
                mesh.referencePoints.append(corner);
                mesh.vectors.append(MVector(0, 1, 0));
                mesh.uValues.append(static_cast<float>(corner.x));
                mesh.vValues.append(static_cast<float>(corner.z));
            }
            mesh.vertexCount = 4;
            mesh.polygonCount = 1;
            mesh.polygonCounts.append(4);
            mesh.faceValues.append(0);
            mesh.uvCounts.append(4);
            for (int i = 0; i < 4; ++i) {
                mesh.polygonConnects.append(i);
                mesh.uvIds.append(i);
            }
            MVectorArray ends, endVelocities;
            if (p.kind == 2) {
                ends.append(p.end0);
                ends.append(p.end1);
                endVelocities.append(p.velocity);
                endVelocities.append(p.velocity);
            }
            d.appendPiece(p.position, p.velocity, MVector(), 0.25f, 0.75f, p.spin, p.axis, p.kind, p.debrisType,
                          p.rigid, mesh, matrix, p.position, ends, endVelocities, 3, 10.0f, 0.5f, 0.5f, 0.5f, 0.0f,
                          0.05f, 0, MFloatVector(0.5f, 0.1f, 0.5f), p.end0, p.end1, MVector(), MVector(),
                          solverDelay);
        }
        return d;
    }
    static PieceSpec rod(const MVector& a, const MVector& b, const MVector& velocity = MVector())
    {
        PieceSpec p;
        p.position = (a + b) * 0.5;
        p.velocity = velocity;
        p.end0 = a;
        p.end1 = b;
        p.axis = b - a;
        return p;
    }

    // A flat bicubic patch over [0, size]² in x and z at height y(x, z), as surface data.
    static MObject patch(double size, const std::function<double(double, double)>& y)
    {
        MPointArray cvs;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const double x = size * i / 3.0, z = size * j / 3.0;
                cvs.append(MPoint(x, y(x, z), z));
            }
        MDoubleArray knots;
        for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
            knots.append(k);
        MFnNurbsSurfaceData dataFn;
        MObject data = dataFn.create();
        MFnNurbsSurface fn;
        fn.create(cvs, knots, knots, 3, 3, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, false, data);
        return data;
    }

};

inline MObject TestSource::time, TestSource::debris, TestSource::body, TestSource::bakeIn, TestSource::bodyIn;
