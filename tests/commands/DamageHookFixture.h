#pragma once
// A scene for damagehook: set-ups built by quarbhook, and a snapshot of every node, DAG parent and
// connection, to tell what a call (and its undo) changed.
#include "HookFixture.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <set>
#include <string>

class DamageHookScene : public HookScene {
protected:
    // A plate set up for destruction: plate_lyr1 (deform surface plate_lyr1_deformShape), its
    // record handler plate_quarbData1 and debris network (plate_debEmit1, plate_primDeb1, ...).
    void setUp(const std::string& name = "plate")
    {
        ok("nurbsPlane -n " + name + " -w 20 -u 4 -v 4 -ch 0");
        ok("select -r " + name);
        ok("quarbhook -new");
    }
    std::set<std::string> scene()
    {
        std::set<std::string> state;
        for (MItDependencyNodes it; !it.isDone(); it.next()) {
            MFnDependencyNode fn(it.thisNode());
            std::string entry = fn.name().asChar();
            if (it.thisNode().hasFn(MFn::kDagNode)) entry += " under " + parentOf(entry);
            state.insert(entry);
            MPlugArray plugs;
            fn.getConnections(plugs);
            for (unsigned i = 0; i < plugs.length(); ++i) {
                MPlugArray sources;
                plugs[i].connectedTo(sources, true, false);
                for (unsigned k = 0; k < sources.length(); ++k)
                    state.insert(std::string(sources[k].name().asChar()) + " -> " + plugs[i].name().asChar());
            }
        }
        return state;
    }
    // What one state has that the other lacks, for readable failures.
    static std::vector<std::string> minus(const std::set<std::string>& a, const std::set<std::string>& b)
    {
        std::vector<std::string> out;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out;
    }
    std::vector<std::string> names(const std::string& pattern) { return list("ls " + pattern); }
    static MObject node(const std::string& name)
    {
        MSelectionList list;
        MObject n;
        if (list.add(name.c_str())) list.getDependNode(0, n);
        return n;
    }
    // The first parent's name ("" for none or the world) and the children's names of a DAG node.
    static std::string parentOf(const std::string& name)
    {
        const MObject n = node(name);
        if (n.isNull() || !n.hasFn(MFn::kDagNode)) return "";
        const MObject p = MFnDagNode(n).parent(0);
        return p.hasFn(MFn::kDagNode) ? MFnDependencyNode(p).name().asChar() : "";
    }
    static std::vector<std::string> childrenOf(const std::string& name)
    {
        std::vector<std::string> out;
        const MObject n = node(name);
        if (n.isNull() || !n.hasFn(MFn::kDagNode)) return out;
        MFnDagNode fn(n);
        for (unsigned i = 0; i < fn.childCount(); ++i) out.push_back(MFnDependencyNode(fn.child(i)).name().asChar());
        return out;
    }
};
