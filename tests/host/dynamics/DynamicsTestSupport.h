/*
 * Wraps the single graph instance in helpers that address plugs by path string. Arrays go in as
 * data objects through setVectors() and setDoubles() and come back by value through vectors() and
 * doubles(). The graph and the message buffer are shared by all tests in the process, so SetUp()
 * resets both. A test typically calls makeParticles(), adds attributes and connections, and then
 * calls frame() from frame 1 onwards.
 */
#pragma once
// A fresh scene per test, with the host's messages captured, and short ways to build and
// step particle networks through the graph API.
#include "dag/DagOps.h"
#include "dg/ArrayData.h"
#include "dg/Graph.h"
#include "dg/Messages.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>
#include <maya/MVectorArray.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline MVectorArray vecs(std::initializer_list<MVector> v)
{
    MVectorArray a;
    for (const MVector& x : v)
        a.append(x);
    return a;
}

inline MDoubleArray dbls(std::initializer_list<double> v)
{
    MDoubleArray a;
    for (double x : v)
        a.append(x);
    return a;
}

inline std::string& capturedMessages()
{
    // One static serves all files that include this header, so the reporter lambda, which captures
    // nothing, and the tests use the same buffer.
    static std::string text;
    return text;
}

class DynamicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the buffer is cleared and the reporter installed, so nothing
        // reported during it counts as a message of the test.
        kx::dg::Graph::instance().newScene();
        capturedMessages().clear();
        kx::dg::setReporter([](const MString& message, bool) { capturedMessages() += message.asChar() + std::string("\n"); });
        // Film is 24 frames per second, matching the division in frame().
        MTime::setUIUnit(MTime::kFilm);
    }
    void TearDown() override { kx::dg::setReporter(nullptr); }

    static kx::dg::Graph& graph() { return kx::dg::Graph::instance(); }
    static MPlug plug(const std::string& path) { return graph().findPlug(MString(path.c_str())); }
    static void connect(const std::string& src, const std::string& dst)
    {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(graph().connect(plug(src), plug(dst))) << src << " -> " << dst;
    }
    static std::string nameOf(const MObject& node) { return kx::dg::nodeOf(node)->name; }

    // A particle shape (under its transform) fed by time1, starting with these particles.
    static MObject makeParticles(const MVectorArray& start, const std::string& name = "particleShape1")
    {
        MObject shape;
        // The call returns the transform and hands the shape back through its last argument.
        kx::dag::createDagNode("particle", MString(name.c_str()), MObject(), nullptr, &shape);
        const std::string n = nameOf(shape);
        graph().connect(plug("time1.outTime"), plug(n + ".currentTime"));
        setVectors(n + ".position0", start);
        return shape;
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
    static MVectorArray vectors(const std::string& path)
    {
        MObject data;
        plug(path).getValue(data);
        const auto* d = kx::objectAs<kx::dg::VectorArrayData>(data);
        // Missing data or data of another type gives an empty array, so check the length before
        // indexing.
        return d ? d->array : MVectorArray();
    }
    static MDoubleArray doubles(const std::string& path)
    {
        MObject data;
        plug(path).getValue(data);
        const auto* d = kx::objectAs<kx::dg::DoubleArrayData>(data);
        return d ? d->array : MDoubleArray();
    }
    // Sets the scene time to a frame (24 fps) and evaluates it as playback does.
    static void frame(double f)
    {
        // The time must be set before the evaluation; frame 1 is 1/24 s, not zero.
        graph().setTimeSeconds(f / 24.0);
        graph().evaluateFrame();
    }
    // A per-particle attribute, as "addAttr -ln NAME -dt doubleArray" adds it.
    static void addPerParticle(const MObject& shape, const char* name, MFnData::Type type = MFnData::kDoubleArray)
    {
        MFnTypedAttribute fn;
        MObject a = fn.create(name, name, type);
        ASSERT_TRUE(MFnDependencyNode(shape).addAttribute(a));
    }
    static const std::string& messages() { return capturedMessages(); }
};
