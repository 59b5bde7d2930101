#pragma once
// Small plug-in nodes the graph tests drive.
#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxData.h>
#include <maya/MPxNode.h>

namespace dgtest {

// output = input + 1, counting its computes.
class AddNode : public MPxNode {
public:
    static void* creator() { return new AddNode(); }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject input, output, side;
    static const MTypeId id;
    int computes = 0;
};

// Fills the elements of its array output listed in "indices" (a compound count/first/step)
// through a builder: logical indices first, first+step, ...
class ArrayNode : public MPxNode {
public:
    static void* creator() { return new ArrayNode(); }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject count, first, step, values, clip, total;
    static const MTypeId id;
    int computes = 0;
};

class TestData : public MPxData {
public:
    static void* creator() { return new TestData(); }
    void copy(const MPxData& other) override { value = static_cast<const TestData&>(other).value; }
    MTypeId typeId() const override { return id; }
    MString name() const override { return "TestData"; }
    static const MTypeId id;
    int value = 0;
};

// Publishes one TestData object on "data" and refills it in place at every compute.
class PublisherNode : public MPxNode {
public:
    static void* creator() { return new PublisherNode(); }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject input, data;
    static const MTypeId id;
    TestData* published = nullptr;
    int computes = 0;
};

// Reads a TestData object and reports its value; remembers the object it saw.
class ReaderNode : public MPxNode {
public:
    static void* creator() { return new ReaderNode(); }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    static MObject data, seen;
    static const MTypeId id;
    const MPxData* last = nullptr;
    int computes = 0;
};

// Registers the test types once (under the plug-in name "dgtest").
void registerTestTypes();
MObject testPlugin();

} // namespace dgtest
