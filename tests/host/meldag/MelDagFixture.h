#pragma once
// A fresh scene in the host's interpreter (which keeps the undo queue), with helpers that run
// MEL and read DAG paths.
#include "dg/Graph.h"
#include "mel/MelHost.h"

#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Names = std::vector<std::string>;

class MelDag : public ::testing::Test {
protected:
    void SetUp() override
    {
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Error) errors += text + "\n";
        });
        ASSERT_TRUE(run("file -f -new").ok);
    }
    void TearDown() override { host().interp().setOutput(nullptr); }

    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
    kx::mel::MelRunResult run(const std::string& text) { return host().run(text, true); }
    std::string ok(const std::string& text)
    {
        kx::mel::MelRunResult r = run(text);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asString();
    }
    Names list(const std::string& text)
    {
        kx::mel::MelRunResult r = run(text);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asStringArray();
    }
    void fails(const std::string& text, const std::string& part)
    {
        kx::mel::MelRunResult r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find(part), std::string::npos) << text << " -> " << r.error;
    }
    // Full path of the node a name names ("" when there is none).
    static std::string fullPath(const std::string& name)
    {
        MDagPath p;
        if (!MDagPath::getAPathTo(kx::dg::Graph::instance().findNode(MString(name)), p)) return std::string();
        return p.fullPathName().str();
    }
    // |grp|box|boxShape (a mesh) and |grp|other, a transform without a shape.
    void buildGroup()
    {
        ok("createNode transform -n grp");
        ok("createNode transform -n box -p grp");
        ok("createNode mesh -n boxShape -p box");
        ok("createNode transform -n other -p grp");
    }

    std::string errors;
};
