#pragma once
// A DamageObject in a scene: a source node standing in for a Slab (a damaged mesh, its BakeData
// and its translation, all functions of the time the test shapes), a record handler writing into
// a scratch folder, and readers of the node's outputs.
#include "../record/RecordFixture.h"

#include "damage/ZqDamageBake.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnNumericAttribute.h>

#include <functional>
#include <string>

// One frame of the source: a mesh with per-face ids, flags and types.
struct DamageSourceFrame {
    MFloatPointArray points;
    MIntArray counts, connects;
    MFloatArray u, v;
    MIntArray uvCounts, uvIds;
    MIntArray faceIds, faceFlags, faceTypes;
    MVectorArray vectors; // per point; empty: (0, 1, 0) above y = 0 and zero below
    MVector translation;
};

// A closed box of side 1 lifted to height y: upper face (type 0), lower face (1), then the four
// sides, inner (2) and outer (3) in turn; face ids 100 to 105; every face shown; four UVs.
inline DamageSourceFrame damageBox(double y)
{
    DamageSourceFrame f;
    const float h = 0.5f;
    const float corners[8][3] = {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h},
                                 {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
    for (const auto& c : corners)
        f.points.append(MFloatPoint(c[0], c[1] + static_cast<float>(y), c[2]));
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const int types[6] = {0, 1, 2, 3, 2, 3};
    for (int i = 0; i < 6; ++i) {
        f.counts.append(4);
        f.uvCounts.append(4);
        for (int k = 0; k < 4; ++k) {
            f.connects.append(faces[i][k]);
            f.uvIds.append(k);
        }
        f.faceIds.append(100 + i);
        f.faceFlags.append(1);
        f.faceTypes.append(types[i]);
    }
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        f.u.append(us[k]);
        f.v.append(vs[k]);
    }
    f.translation = MVector(y, 0, 0);
    return f;
}

// Publishes the frame `shape` gives for its time.
class KxDamageSource : public MPxNode {
public:
    static MObject time, mesh, bake, translation;
    static std::function<DamageSourceFrame(double)> shape;
    static void* creator() { return new KxDamageSource; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        mesh = t.create("mesh", "ms", MFnData::kMesh);
        t.setStorable(false);
        bake = t.create("bake", "bk", BakeData::id);
        t.setStorable(false);
        MFnNumericAttribute n;
        translation = n.create("translation", "tr", MFnNumericData::k3Double, 0.0);
        n.setStorable(false);
        for (const MObject& a : {time, mesh, bake, translation})
            addAttribute(a);
        for (const MObject& a : {mesh, bake, translation})
            attributeAffects(time, a);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        const DamageSourceFrame f = shape(block.inputValue(time).asTime().value());
        MFnMeshData dataFn;
        MObject data = dataFn.create();
        MFnMesh meshFn;
        meshFn.create(static_cast<int>(f.points.length()), static_cast<int>(f.counts.length()), f.points, f.counts,
                      f.connects, data);
        if (f.u.length()) {
            meshFn.setUVs(f.u, f.v);
            meshFn.assignUVs(f.uvCounts, f.uvIds);
        }
        block.outputValue(mesh).set(data);
        MFnPluginData pluginFn;
        MObject bakeObject = pluginFn.create(BakeData::id);
        BakeData& b = *static_cast<BakeData*>(pluginFn.data());
        b.hasSlabMesh = true;
        b.slabFaceIds = f.faceIds;
        b.slabFaceVisible = f.faceFlags;
        b.slabFaceTypes = f.faceTypes;
        for (unsigned i = 0; i < f.points.length(); ++i) {
            b.slabPoints.append(MPoint(f.points[i].x, f.points[i].y - 10.0, f.points[i].z));
            if (f.vectors.length() == 0)
                b.slabNormals.append(f.points[i].y > 0 ? MVector(0, 1, 0) : MVector());
        }
        if (f.vectors.length())
            b.slabNormals = f.vectors;
        block.outputValue(bake).set(bakeObject);
        block.outputValue(translation).set(f.translation.x, f.translation.y, f.translation.z);
        block.setClean(plug);
        return MS::kSuccess;
    }
};

inline MObject KxDamageSource::time;
inline MObject KxDamageSource::mesh;
inline MObject KxDamageSource::bake;
inline MObject KxDamageSource::translation;
inline std::function<DamageSourceFrame(double)> KxDamageSource::shape;

class DamageScene : public RecordScene {
protected:
    static void SetUpTestSuite()
    {
        RecordScene::SetUpTestSuite();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxDamageSource"))
            r.registerNodeType("kxDamageSource", 0x7f0b11, &KxDamageSource::creator, &KxDamageSource::initialize,
                               MPxNode::kDependNode, "kxTests");
    }
    void SetUp() override
    {
        RecordScene::SetUp();
        KxDamageSource::shape = [](double t) { return damageBox(t); };
    }

    // Source, DamageObject and mesh shapes, wired as the damage set-up wires them.
    void buildScene()
    {
        ok("playbackOptions -ast 1 -min 1");
        ok("createNode kxDamageSource -n src");
        ok("connectAttr time1.outTime src.time");
        ok("createNode DamageObject -n dmg");
        ok("connectAttr time1.outTime dmg.currentTime");
        ok("connectAttr src.mesh dmg.InMesh");
        ok("connectAttr src.bake dmg.BakeInfo");
        ok("connectAttr src.translation dmg.InTranslation");
        ok("createNode transform -n damaged");
        ok("createNode mesh -n damagedShape -p damaged");
        ok("connectAttr dmg.OutMesh damagedShape.inMesh");
        ok("connectAttr dmg.OutTranslation damaged.translate");
        ok("createNode mesh -n referenceShape");
        ok("connectAttr dmg.RefMesh referenceShape.inMesh");
    }
    void recordInto(const std::string& file)
    {
        handler("qdh", file);
        ok("connectAttr qdh.RecordInfo dmg.RecordInfo");
        ok("connectAttr qdh.RecordIndex[0] dmg.RecordIndex");
    }
    // Records frames first..last (one per time), finishes and opens the file for playback.
    void recordFrames(const std::string& file, int first, int last)
    {
        recordInto(file);
        ok("setAttr qdh.RecordFlag 1");
        for (int t = first; t <= last; ++t)
            ok("currentTime " + std::to_string(t));
        ok("setAttr qdh.RecordFlag 2"); // finishes: the block is written in this pass
        ok("currentTime " + std::to_string(last + 1));
        ok("currentTime " + std::to_string(last + 2)); // opens the file for playback
    }
    static MFloatPointArray meshPoints(const std::string& meshPlug)
    {
        MFloatPointArray p;
        MFnMesh(value(meshPlug)).getPoints(p);
        return p;
    }
    static int faceCount(const std::string& meshPlug) { return MFnMesh(value(meshPlug)).numPolygons(); }
    // Height of the first point of the upper face (point 0) on a mesh output.
    static double height(const std::string& meshPlug)
    {
        const MFloatPointArray p = meshPoints(meshPlug);
        return p.length() ? p[0].y : -1.0;
    }
    static DamageSourceFrame box(double y) { return damageBox(y); }
};
