#pragma once
// A fresh scene with the plug-in loaded, and queries on its connections.
#include "../plugin/PluginFixture.h"

#include "dg/Registry.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MStatus.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern "C" MStatus initializePlugin(MObject obj);
extern "C" MStatus uninitializePlugin(MObject obj);

class HookScene : public PluginScene {
protected:
    void SetUp() override
    {
        PluginScene::SetUp();
        ASSERT_TRUE(initializePlugin(kx::dg::Registry::pluginObject("kolvex")));
    }
    void TearDown() override
    {
        ok("file -f -new");
        uninitializePlugin(kx::dg::Registry::pluginObject("kolvex"));
        kx::dg::Registry::instance().forgetPlugin("kolvex");
        PluginScene::TearDown();
    }
    // The plug feeding a destination plug ("" when none).
    std::string source(const std::string& plug)
    {
        std::vector<std::string> s = list("listConnections -s 1 -d 0 -p 1 " + plug);
        return s.empty() ? "" : s[0];
    }
    // What running the MEL printed on standard output (where the commands report).
    std::string stdoutOf(const std::string& text)
    {
        ::testing::internal::CaptureStdout();
        ok(text);
        return ::testing::internal::GetCapturedStdout();
    }
    std::vector<std::string> ofType(const std::string& type) { return list("ls -type " + type); }

    // What undo and redo must give back, one sorted line each: every node (DAG nodes by full
    // path), every connection, and the switches the commands set on nodes.
    static std::vector<std::string> sceneState()
    {
        static const char* const kSwitches[] = {"nodeState", "BlockFlag", "ActiveFlag", "inheritsTransform",
                                                "visibility", "template", "SolverOption", "RecordFlag"};
        std::vector<std::string> lines;
        for (MItDependencyNodes it; !it.isDone(); it.next()) {
            const MObject node = it.thisNode();
            MFnDependencyNode fn(node);
            const std::string name =
                node.hasFn(MFn::kDagNode) ? MFnDagNode(node).fullPathName().asChar() : fn.name().asChar();
            lines.push_back("node " + name + " " + fn.typeName().asChar());
            for (const char* attribute : kSwitches) {
                MStatus found;
                const MPlug plug = fn.findPlug(attribute, true, &found);
                if (!found || plug.isNull()) continue;
                std::ostringstream line;
                line << "value " << name << "." << attribute << " " << plug.asDouble();
                lines.push_back(line.str());
            }
            MPlugArray plugs;
            fn.getConnections(plugs);
            for (unsigned i = 0; i < plugs.length(); ++i) {
                MPlugArray from;
                plugs[i].connectedTo(from, true, false);
                for (unsigned k = 0; k < from.length(); ++k)
                    lines.push_back(std::string("link ") + from[k].name().asChar() + " -> " + plugs[i].name().asChar());
            }
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The lines of a scene state that differ from the one wanted: "-" missing, "+" not wanted.
    static std::string stateChanges(const std::vector<std::string>& wanted)
    {
        const std::vector<std::string> now = sceneState();
        std::vector<std::string> missing, extra;
        std::set_difference(wanted.begin(), wanted.end(), now.begin(), now.end(), std::back_inserter(missing));
        std::set_difference(now.begin(), now.end(), wanted.begin(), wanted.end(), std::back_inserter(extra));
        std::string text;
        for (const std::string& line : missing) text += "-" + line + "\n";
        for (const std::string& line : extra) text += "+" + line + "\n";
        return text;
    }
};
