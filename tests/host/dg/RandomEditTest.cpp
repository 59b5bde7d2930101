// Random edits (connect, disconnect, set, delete, modifier undo/redo) on a small graph:
// nothing crashes, and every value read afterwards is what a fresh evaluation gives.
#include "TestNodes.h"

#include "dg/Graph.h"
#include "dg/Object.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <random>
#include <vector>

using namespace dgtest;
using kx::dg::Graph;

namespace {

class RandomEdits : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomEdits, GraphStaysConsistent)
{
    registerTestTypes();
    Graph& g = Graph::instance();
    g.newScene();
    std::mt19937 rng(GetParam());
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<MObject> nodes;
    std::vector<std::unique_ptr<MDGModifier>> mods;
    const char* types[] = {"AddNode", "AddNode", "ArrayNode", "PublisherNode", "ReaderNode"};
    for (int i = 0; i < 12; ++i)
        nodes.push_back(g.createNode(types[i % 5]));

    auto alive = [&](const MObject& o) {
        MFnDependencyNode fn(o);
        return !g.findNode(fn.name()).isNull() && g.findNode(fn.name()) == o;
    };
    auto randomPlug = [&](bool output) {
        MFnDependencyNode fn(nodes[pick(nodes.size())]);
        MString t = fn.typeName();
        if (t == "AddNode")
            return fn.findPlug(output ? (pick(2) ? "output" : "side") : "input");
        if (t == "ArrayNode")
            return output ? fn.findPlug("values").elementByLogicalIndex(static_cast<unsigned>(pick(4)))
                          : (pick(2) ? fn.findPlug("count")
                                     : fn.findPlug("clip").elementByLogicalIndex(static_cast<unsigned>(pick(4))));
        if (t == "PublisherNode")
            return fn.findPlug(output ? "data" : "input");
        return fn.findPlug(output ? "seen" : "data");
    };

    for (int step = 0; step < 1500; ++step) {
        switch (pick(9)) {
        case 0: g.connect(randomPlug(true), randomPlug(false), pick(2) == 0); break;
        case 1: g.disconnect(randomPlug(true), randomPlug(false)); break;
        case 2: randomPlug(false).setValue(static_cast<double>(pick(7))); break;
        case 3: randomPlug(true).asDouble(); break;
        case 4: {
            MObject o = nodes[pick(nodes.size())];
            if (alive(o))
                g.deleteNode(o);
            break;
        }
        case 5: {
            auto mod = std::make_unique<MDGModifier>();
            nodes.push_back(mod->createNode(types[pick(5)]));
            mod->connect(randomPlug(true), randomPlug(false));
            MObject victim = nodes[pick(nodes.size())];
            if (alive(victim))
                mod->deleteNode(victim);
            mod->doIt();
            mods.push_back(std::move(mod));
            break;
        }
        case 6:
            if (!mods.empty())
                mods[pick(mods.size())]->undoIt();
            break;
        case 7:
            if (!mods.empty())
                mods[pick(mods.size())]->doIt();
            break;
        default: g.setTimeSeconds(static_cast<double>(step)); break;
        }
    }

    // Nodes on a cycle evaluate once per pull with a stale value somewhere in the loop, by
    // design; every other adder reports input + 1.
    std::map<kx::Object*, std::vector<kx::Object*>> next;
    for (const kx::dg::PlugPair& p : g.allConnections())
        next[p.src.node().get()].push_back(p.dst.node().get());
    auto onCycle = [&](kx::Object* start) {
        std::vector<kx::Object*> todo(next[start]);
        std::set<kx::Object*> seen;
        while (!todo.empty()) {
            kx::Object* n = todo.back();
            todo.pop_back();
            if (n == start)
                return true;
            if (seen.insert(n).second)
                for (kx::Object* m : next[n])
                    todo.push_back(m);
        }
        return false;
    };
    int checked = 0;
    for (const MObject& o : g.nodes()) {
        MFnDependencyNode fn(o);
        if (fn.typeName() != "AddNode" || onCycle(o.get()))
            continue;
        double in = fn.findPlug("input").asDouble();
        EXPECT_DOUBLE_EQ(fn.findPlug("output").asDouble(), in + 1.0) << fn.name();
        EXPECT_DOUBLE_EQ(fn.findPlug("side").asDouble(), in * 2.0) << fn.name();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

} // namespace
