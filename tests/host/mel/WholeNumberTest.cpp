// Numbers stored in attributes of whole numbers (integers, enums, booleans), whichever way they
// arrive: set, over a connection or from an animation curve. Each is held to its type's range and
// to the attribute's hard limits; a NaN is refused, named and said once, and the plug keeps its
// value. What a node reads of them through its handles is always a defined conversion.
#include "MelSceneFixture.h"

#include "dg/Messages.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>

#include <climits>
#include <functional>

namespace {

// Reads each of its inputs the way a node reads settings of whole numbers.
class KxWhole : public MPxNode {
public:
    static MObject count, small, mode, flag, limited, real, result;
    static void* creator() { return new KxWhole; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        count = n.create("count", "cnt", MFnNumericData::kInt, 0);
        n.setKeyable(true);
        small = n.create("small", "sml", MFnNumericData::kShort, 0);
        n.setKeyable(true);
        flag = n.create("flag", "flg", MFnNumericData::kBoolean, 0);
        n.setKeyable(true);
        limited = n.create("limited", "lim", MFnNumericData::kInt, 1);
        n.setMin(0);
        n.setMax(5);
        n.setKeyable(true);
        real = n.create("real", "rl", MFnNumericData::kDouble, 0.0);
        n.setKeyable(true);
        result = n.create("result", "res", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        MFnEnumAttribute e;
        mode = e.create("mode", "md", 0);
        e.addField("off", 0);
        e.addField("on", 1);
        e.setKeyable(true);
        for (MObject* a : {&count, &small, &mode, &flag, &limited, &real, &result})
            addAttribute(*a);
        for (MObject* a : {&count, &small, &mode, &flag, &limited, &real})
            attributeAffects(*a, result);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != result) return MS::kUnknownParameter;
        read.count = block.inputValue(count).asInt();
        read.countAsShort = block.inputValue(count).asShort();
        read.countAsChar = block.inputValue(count).asChar();
        read.small = block.inputValue(small).asShort();
        read.mode = block.inputValue(mode).asShort();
        read.flag = block.inputValue(flag).asBool();
        read.limited = block.inputValue(limited).asInt();
        read.realAsInt = block.inputValue(real).asInt();
        read.realAsShort = block.inputValue(real).asShort();
        block.outputValue(result).set(1.0);
        block.setClean(plug);
        return MS::kSuccess;
    }
    struct Read {
        int count = 0;
        short countAsShort = 0;
        char countAsChar = 0;
        short small = 0;
        short mode = 0;
        bool flag = false;
        int limited = 0;
        int realAsInt = 0;
        short realAsShort = 0;
    } read;
};
MObject KxWhole::count, KxWhole::small, KxWhole::mode, KxWhole::flag, KxWhole::limited, KxWhole::real,
    KxWhole::result;

// How a value reaches w1's attribute: each path takes the MEL value text and the attribute.
struct Path {
    const char* name;
    std::function<std::string(const std::string& attr, const std::string& value)> mel;
};

const Path kPaths[] = {
    {"setAttr", [](const std::string& attr, const std::string& v) { return "setAttr w1." + attr + " (" + v + ")"; }},
    {"connection",
     [](const std::string& attr, const std::string& v) {
         return "connectAttr -f src.real w1." + attr + "; setAttr src.real (" + v + ")";
     }},
    {"key",
     [](const std::string& attr, const std::string& v) {
         return "setKeyframe -t 1 -v (" + v + ") -at " + attr + " w1; currentTime 1";
     }},
};

class WholeNumbers : public MelScene {
protected:
    static void SetUpTestSuite()
    {
        MelScene::SetUpTestSuite();
        if (!kx::dg::Registry::instance().findType("kxWhole"))
            kx::dg::Registry::instance().registerNodeType("kxWhole", 0x7f0150, &KxWhole::creator,
                                                          &KxWhole::initialize, MPxNode::kDependNode, "kxTests");
    }
    void SetUp() override
    {
        MelScene::SetUp();
        // The graph's own refusals, as the script editor shows them.
        sink = &errors;
        kx::dg::setReporter([](const MString& message, bool) { *sink += message.asChar() + std::string("\n"); });
        ok("createNode kxWhole -n w1; createNode kxWhole -n src; currentTime 0");
        // MEL has no literal for these: 1e300 * 1e300 overflows to infinity.
        ok("global float $inf; $inf = 1e300 * 1e300; global float $nan; $nan = $inf - $inf");
    }
    // Sends value to w1.attr along a path and has w1 read its inputs.
    void send(const Path& path, const std::string& attr, const std::string& value)
    {
        const kx::mel::MelRunResult r = run("global float $inf; global float $nan; " + path.mel(attr, value));
        EXPECT_TRUE(r.ok || std::string(path.name) == "setAttr") << r.error;
        MFnDependencyNode fn(kx::dg::Graph::instance().findNode("w1"));
        MPlug(fn.object(), KxWhole::result).asDouble();
    }
    void TearDown() override
    {
        kx::dg::setReporter(nullptr);
        MelScene::TearDown();
    }
    static std::string* sink;
    const KxWhole::Read& read()
    {
        MFnDependencyNode fn(kx::dg::Graph::instance().findNode("w1"));
        return static_cast<KxWhole*>(fn.userNode())->read;
    }
};

std::string* WholeNumbers::sink = nullptr;

// Every path holds a value to the attribute's type and hard limits, and the node reads it as
// stored; an out-of-range double read as a smaller integer saturates.
TEST_F(WholeNumbers, EveryPathHoldsAValueToItsTypeAndLimits)
{
    struct Row {
        const char* attr;
        const char* value;
        long long stored; // what getAttr gives back and the node reads
    };
    const Row rows[] = {
        {"count", "2147483647", INT_MAX},  {"count", "1e30", INT_MAX},     {"count", "-1e30", INT_MIN},
        {"count", "$inf", INT_MAX},        {"count", "-2.75", -2},         {"count", "4000000000", INT_MAX},
        {"small", "2147483647", SHRT_MAX}, {"small", "-1e30", SHRT_MIN},   {"small", "-7.5", -7},
        {"mode", "2147483647", SHRT_MAX},  {"mode", "1e30", SHRT_MAX},     {"mode", "-$inf", SHRT_MIN},
        {"flag", "1e30", 1},               {"flag", "0.25", 1},            {"flag", "0", 0},
        {"limited", "2147483647", 5},      {"limited", "1e30", 5},         {"limited", "-3", 0},
        {"limited", "4.9", 4},
    };
    for (const Path& path : kPaths) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(path.name) + " " + row.attr + " " + row.value);
            ok("file -f -new; createNode kxWhole -n w1; createNode kxWhole -n src; currentTime 0");
            errors.clear();
            send(path, row.attr, row.value);
            EXPECT_EQ(errors, "");
            EXPECT_EQ(ok(std::string("getAttr w1.") + row.attr), std::to_string(row.stored));
            const KxWhole::Read& r = read();
            const std::string attr = row.attr;
            if (attr == "count") {
                EXPECT_EQ(r.count, row.stored);
                EXPECT_EQ(r.countAsShort, row.stored > SHRT_MAX ? SHRT_MAX : row.stored < SHRT_MIN ? SHRT_MIN : row.stored);
                EXPECT_EQ(r.countAsChar, row.stored > CHAR_MAX ? CHAR_MAX : row.stored < CHAR_MIN ? CHAR_MIN : row.stored);
            }
            if (attr == "small") {
                EXPECT_EQ(r.small, row.stored);
            } else if (attr == "mode") {
                EXPECT_EQ(r.mode, row.stored);
            } else if (attr == "flag") {
                EXPECT_EQ(r.flag, row.stored != 0);
            } else if (attr == "limited") {
                EXPECT_EQ(r.limited, row.stored);
            }
        }
    }
}

// A double attribute keeps what it is given; read as a whole number it saturates.
TEST_F(WholeNumbers, ADoubleReadAsAWholeNumberSaturates)
{
    struct Row {
        const char* value;
        int asInt;
        short asShort;
    };
    const Row rows[] = {{"1e30", INT_MAX, SHRT_MAX}, {"-$inf", INT_MIN, SHRT_MIN}, {"$nan", 0, 0}, {"-40000.5", -40000, SHRT_MIN}};
    for (const Path& path : kPaths) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(path.name) + " " + row.value);
            ok("file -f -new; createNode kxWhole -n w1; createNode kxWhole -n src; currentTime 0");
            send(path, "real", row.value);
            EXPECT_EQ(read().realAsInt, row.asInt);
            EXPECT_EQ(read().realAsShort, row.asShort);
        }
    }
}

// A NaN is refused by every whole-number attribute on every path: the plug keeps its value and
// the refusal names it, once while the NaN stays.
TEST_F(WholeNumbers, ANaNIsRefusedNamingThePlugAndTheValueIsKept)
{
    for (const Path& path : kPaths) {
        for (const char* attr : {"count", "small", "mode", "flag", "limited"}) {
            SCOPED_TRACE(std::string(path.name) + " " + attr);
            ok("file -f -new; createNode kxWhole -n w1; createNode kxWhole -n src; currentTime 0");
            ok(std::string("setAttr w1.") + attr + " 1");
            errors.clear();
            send(path, attr, "$nan");
            EXPECT_NE(errors.find(std::string("w1.") + attr), std::string::npos) << errors;
            EXPECT_NE(errors.find("NaN"), std::string::npos) << errors;
            EXPECT_EQ(ok(std::string("getAttr w1.") + attr), "1");
            const std::string first = errors;
            if (std::string(path.name) != "setAttr") {
                // Read again at another frame: the NaN is still there and not said again.
                ok("currentTime 2; setAttr src.real (0 + $nan)");
                MFnDependencyNode fn(kx::dg::Graph::instance().findNode("w1"));
                MPlug(fn.object(), KxWhole::result).asDouble();
                EXPECT_EQ(errors, first);
            }
            const KxWhole::Read& r = read();
            const std::string a = attr;
            const int seen = a == "count" ? r.count : a == "small" ? r.small : a == "mode" ? r.mode
                           : a == "flag"  ? r.flag  : r.limited;
            EXPECT_EQ(seen, 1) << "the node reads the kept value";
        }
    }
}

// Setting several values at once, a NaN among them leaves every one as it was.
TEST_F(WholeNumbers, ASetAttrWithARefusedValueChangesNothing)
{
    ok("setAttr w1.count 3");
    fails("setAttr w1.count \"nan\"", "w1.count");
    EXPECT_EQ(ok("getAttr w1.count"), "3");
}

// Arrays of 32-bit integers given by setAttr and read by a plug-in command's caller.
TEST_F(WholeNumbers, IntegerArraysHoldTheirElementsToTheirRange)
{
    ok("addAttr -ln ints -dt Int32Array w1");
    ok("setAttr w1.ints -type Int32Array 3 1e30 (-$inf) -2.5");
    const std::vector<std::string> got = list("getAttr w1.ints");
    EXPECT_EQ(got, (Names{"2147483647", "-2147483648", "-2"}));
    fails("setAttr w1.ints -type Int32Array 1 $nan", "NaN");
    fails("setAttr w1.ints -type Int32Array 1e30 1", "element count");
    fails("setAttr w1.ints -type Int32Array $nan 1", "element count");
    ok("addAttr -ln reals -dt doubleArray w1");
    fails("setAttr w1.reals -type doubleArray 1e30 1", "element count");
    ok("addAttr -ln points -dt vectorArray w1");
    fails("setAttr w1.points -type vectorArray $inf 1 2 3", "element count");
}

} // namespace
