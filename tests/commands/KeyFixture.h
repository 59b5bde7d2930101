#pragma once
// A scene whose data handler plays a record file written by hand, and queries on keyed curves.
#include "DebrisRecordFile.h"
#include "HookFixture.h"

#include <maya/MFnAnimCurve.h>
#include <maya/MFnDagNode.h>
#include <maya/MIntArray.h>
#include <maya/MSelectionList.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class KeyScene : public HookScene {
protected:
    void SetUp() override
    {
        HookScene::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::path(KX_BINARY_DIR) / "test_keying" /
                  (std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
    }
    // A data handler playing `file` (saved as <scratch>/<name>.qrb).
    void playing(const std::string& handler, const std::string& name, const RecordBytes& file)
    {
        file.save(scratch / (name + ".qrb"));
        ok("createNode QuarbDataHandler -n " + handler);
        ok("connectAttr time1.outTime " + handler + ".Time");
        ok("setAttr -type \"string\" " + handler + ".FilePath \"" + scratch.string() + "\"");
        ok("setAttr -type \"string\" " + handler + ".FileName \"" + name + "\"");
        ok("setAttr " + handler + ".RecordFlag 2");
        ok("currentTime 1");
    }
    // An emitter under transform `parent`, fed by the handler's slot 0.
    void emitter(const std::string& name, const std::string& parent, const std::string& handler)
    {
        ok("createNode transform -n " + parent);
        ok("createNode DebrisEmit -n " + name + " -p " + parent);
        ok("connectAttr " + handler + ".RecordInfo " + name + ".RecordInfo");
        ok("connectAttr " + handler + ".RecordIndex[0] " + name + ".RecordIndex");
    }
    static MObject node(const std::string& name)
    {
        MSelectionList l;
        MObject n;
        if (l.add(name.c_str()))
            l.getDependNode(0, n);
        return n;
    }
    // The children of a DAG node, of one API type (kInvalid: all).
    static std::vector<MObject> children(const std::string& name, MFn::Type type = MFn::kInvalid)
    {
        std::vector<MObject> c;
        MFnDagNode dag(node(name));
        for (unsigned i = 0; i < dag.childCount(); ++i)
            if (type == MFn::kInvalid || dag.child(i).apiType() == type)
                c.push_back(dag.child(i));
        return c;
    }
    static MFnAnimCurve curve(const std::string& name)
    {
        MSelectionList l;
        MObject node;
        if (l.add(name.c_str()))
            l.getDependNode(0, node);
        return MFnAnimCurve(node);
    }
    // "time:value" for every key of a curve.
    static std::vector<std::pair<double, double>> keys(const std::string& name)
    {
        std::vector<std::pair<double, double>> k;
        MFnAnimCurve c = curve(name);
        for (unsigned i = 0; i < c.numKeys(); ++i)
            k.emplace_back(c.time(i).value(), c.value(i));
        return k;
    }

    std::filesystem::path scratch;
};
