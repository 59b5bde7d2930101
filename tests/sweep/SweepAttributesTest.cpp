// The Sweep node's attributes: defaults, hard and soft limits, keyable and stored flags, enum
// fields, and which inputs dirty which outputs.
#include "SweepSceneFixture.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnEnumAttribute.h>

#include "dg/Cell.h"

#include <map>
#include <set>

// Checks the attribute interface of the Sweep node by driving a live node with setAttr and
// getAttr, and by reading its attribute objects directly. The first two tests compare the text
// getAttr prints, the third inspects flags, counts and enum fields, and the last looks at dirty
// bits in the graph's cells. That last test depends on order: the outputs must be evaluated and
// clean before an input is set, and must not be evaluated again before their dirty bits are read.
class SweepAttributes : public SweepScene {
protected:
    static bool isDirty(const std::string& path)
    {
        // A plug without a cell counts as not dirty, so a false result alone does not prove that
        // the output was ever computed.
        kx::dg::Cell* cell = kx::dg::Graph::instance().cellOf(plug(path), false);
        return cell && cell->dirty;
    }
};

TEST_F(SweepAttributes, DefaultsOfANewNode)
{
    ok("createNode Sweep -n sweep1");
    // Values are compared as text, so each must be written just as getAttr prints it, such as 0.2
    // and not 0.20. The map is walked in name order, not in the order of the table.
    const std::map<std::string, std::string> defaults = {
        {"SweepFlag", "1"},        {"DebrisFlag", "1"},         {"EvenTexUFlag", "1"},       {"EvenTexVFlag", "1"},
        {"CapTopFlag", "1"},       {"CapBottomFlag", "1"},      {"CapInteriorFlag", "1"},    {"RigidDebrisFlag", "1"},
        {"BlockFlag", "0"},        {"BendFlag", "0"},           {"RotEndFlag", "0"},         {"QuadFlag", "0"},
        {"OvTexUStepFlag", "0"},   {"OvTexVStepFlag", "0"},     {"StickyBaseFlag", "0"},     {"SecondaryFlag", "0"},
        {"RigidSecDebrisFlag", "0"}, {"UseRecoilGraphFlag", "0"}, {"DebrisDelayFlag", "0"},
        {"CapOption", "1"},        {"CutsOption", "0"},         {"MinRandomCut", "1"},       {"MaxRandomCut", "5"},
        {"FirstCut", "2"},         {"Seed", "7"},               {"Tensile", "1"},            {"RecoilOption", "0"},
        {"RecoilFaderTimeSpan", "50"}, {"RBStandinOption", "0"}, {"BendMagnitude", "0.2"},   {"TexUStep", "0.1"},
        {"TexULength", "1"},       {"CracksPerLength", "1"},    {"CrackDepth", "0.2"},       {"DebrisDelay", "5"},
        {"RBSolverDelay", "2"},    {"RBDensity", "10"},         {"RBBounciness", "0.5"},     {"RBAngularDamping", "0.05"},
        {"SecDebrisScaleMin", "0.02"}, {"SecDebrisLength", "2"}, {"SecDebrisWidth", "0.4"},  {"RecoilDelta", "0.2"},
        {"RecoilFrequency", "1"},  {"DebrisRandRot", "1"},      {"SecDebrisRandRot", "2"},   {"SubDividePath", "0"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(ok("getAttr sweep1." + d.first), d.second) << d.first;
}

TEST_F(SweepAttributes, HardLimitsClampSoftOnesDoNot)
{
    ok("createNode Sweep -n sweep1");
    struct Case {
        const char* attribute;
        const char* set;
        const char* read;
    };
    // Where read differs from set, a hard limit is at work: RBBounciness 2 comes back as 1 and -1
    // as 0, which covers both ends. Where they agree, the value must pass unclamped. SubDividePath
    // has both kinds of row: -2 is raised to 0, while 25 is kept.
    const Case cases[] = {
        {"SubDividePath", "-2", "0"}, {"FirstCut", "0", "1"},      {"SecondCut", "-4", "1"},
        {"ThirdCut", "0", "1"},       {"MinRandomCut", "0", "1"},  {"MaxRandomCut", "0", "1"},
        {"DebrisDelay", "0", "1"},    {"RBSolverDelay", "-1", "0"}, {"RBDensity", "-3", "0"},
        {"RBBounciness", "2", "1"},   {"RBBounciness", "-1", "0"}, {"Tensile", "-5", "-5"},
        {"Seed", "300", "300"},       {"BendMagnitude", "3", "3"}, {"SubDividePath", "25", "25"},
    };
    for (const Case& c : cases) {
        ok(std::string("setAttr sweep1.") + c.attribute + " " + c.set);
        EXPECT_EQ(ok(std::string("getAttr sweep1.") + c.attribute), c.read) << c.attribute << " set to " << c.set;
    }
}

TEST_F(SweepAttributes, FlagsAndEnumFields)
{
    ok("createNode Sweep -n sweep1");
    MFnDependencyNode fn(kx::dg::Graph::instance().findNode("sweep1"));
    int keyable = 0, keyableChildren = 0, topLevel = 0;
    std::set<std::string> names;
    for (unsigned i = 0; i < fn.attributeCount(); ++i) {
        MFnAttribute a(fn.attribute(i));
        const std::string name = a.name().asChar();
        // The cast matters because isupper is undefined for a negative char.
        if (name.empty() || !isupper(static_cast<unsigned char>(name[0])))
            continue; // the host's own node attributes
        names.insert(name);
        // Children of compound attributes are tallied apart, so the totals below cover parentless
        // attributes only.
        if (!a.parent().isNull()) {
            keyableChildren += a.isKeyable();
            continue;
        }
        ++topLevel;
        keyable += a.isKeyable();
    }
    // These totals pin the node's interface: adding or removing an attribute, or changing its
    // keyable flag, means updating them.
    EXPECT_EQ(topLevel, 98);
    EXPECT_EQ(keyable, 55);
    EXPECT_EQ(keyableChildren, 2);

    // Writable has no column because the loop expects it of every row, outputs included.
    struct Flag {
        const MObject* attribute;
        bool storable, readable;
    };
    const Flag flags[] = {
        {&ZqSweepNode::OutMesh, false, true},  {&ZqSweepNode::NewDebris, false, true},
        {&ZqSweepNode::Time, false, true},     {&ZqSweepNode::DamageMatrix, true, false},
        {&ZqSweepNode::RBID, true, true},      {&ZqSweepNode::ArrayCut, true, true},
        {&ZqSweepNode::TexUStep, true, true},  {&ZqSweepNode::TargetCG, false, true},
    };
    for (const Flag& f : flags) {
        MFnAttribute a(*f.attribute);
        EXPECT_EQ(a.isStorable(), f.storable) << a.name().asChar();
        EXPECT_EQ(a.isReadable(), f.readable) << a.name().asChar();
        EXPECT_TRUE(a.isWritable()) << a.name().asChar();
    }
    EXPECT_TRUE(MFnAttribute(ZqSweepNode::TargetCG).isArray());
    EXPECT_TRUE(MFnAttribute(ZqSweepNode::RecoilFader).isArray());

    MFnEnumAttribute standIn(ZqSweepNode::RBStandinOption);
    EXPECT_EQ(standIn.fieldName(0), MString("Hull"));
    EXPECT_EQ(standIn.fieldName(2), MString("Box Standin"));
    // The enum's values have a gap: 0 and 2 are named but 1 is not, so asking for field 1 must
    // return a failing status, which converts to false.
    MStatus noField;
    standIn.fieldName(1, &noField);
    EXPECT_FALSE(noField);
    EXPECT_EQ(MFnEnumAttribute(ZqSweepNode::CapOption).fieldName(1), MString("Center Point"));
    EXPECT_EQ(MFnEnumAttribute(ZqSweepNode::RecoilOption).fieldName(1), MString("ON DELTA"));
    EXPECT_EQ(MFnEnumAttribute(ZqSweepNode::DebrisTrajectoryOption).fieldName(3), MString("Pressure Normal"));
    EXPECT_EQ(MFnEnumAttribute(ZqSweepNode::RecoilFader_interp).fieldName(3), MString("Smooth"));
}

TEST_F(SweepAttributes, WhichInputsDirtyWhichOutputs)
{
    buildScene();
    // The set text is appended to "setAttr sweep1.", so it holds an attribute name and a value. An
    // output missing from dirtied must stay clean.
    struct Case {
        std::string set;
        std::set<std::string> dirtied;
    };
    const std::set<std::string> none;
    // The settings stay in force for later rows, except BlockFlag, which the loop resets. A row
    // with none leaves all five outputs clean, so its new value is not picked up until something
    // else, such as the time, dirties them.
    const Case cases[] = {
        {"Tensile 2", none},
        {"BlockFlag 1", none},
        {"SweepFlag 0", none},
        {"RecoilMagnitude 1", none},
        {"StickyBaseFlag 1", none},
        {"RBDensity 3", none},
        {"DebrisDelay 3", none},
        {"BendMagnitude 0.5", {"OutCurve"}},
        {"NormalOffset 0.1", {"OutTranslation", "OutMesh"}},
        {"AngleOffset 0.1", {"OutMesh", "OutTranslation", "OutCurve"}},
        {"BendFlag 1", {"OutCurve", "OutMesh", "OutTranslation"}},
        {"SubDividePath 1", {"OutMesh", "BakeInfo"}},
        {"CutsOption 1", {"OutMesh", "BakeInfo"}},
        {"CapTopFlag 0", {"OutMesh", "BakeInfo"}},
        {"CracksPerLength 2", {"OutMesh", "BakeInfo"}},
        {"TexULength 2", {"OutMesh"}},
        {"Seed 9", {"OutMesh"}},
        {"RotTopVertical 10", {"OutMesh"}},
    };
    const char* const outputs[] = {"OutCurve", "OutMesh", "OutTranslation", "NewDebris", "BakeInfo"};
    for (const Case& c : cases) {
        // Undoes the BlockFlag row before the frame is evaluated, since a blocked node holds its
        // outputs frozen.
        ok("setAttr sweep1.BlockFlag 0");
        frame(2);
        // An output already dirty here would make the check after the set meaningless, so this
        // asserts and ends the test.
        for (const char* o : outputs)
            ASSERT_FALSE(isDirty(std::string("sweep1.") + o)) << o << " before " << c.set;
        ok("setAttr sweep1." + c.set);
        // Checks both directions: after NormalOffset, OutTranslation and OutMesh must be dirty and
        // the other three must not.
        for (const char* o : outputs)
            EXPECT_EQ(isDirty(std::string("sweep1.") + o), c.dirtied.count(o) == 1) << o << " after " << c.set;
    }
    // The time dirties all five.
    ok("setAttr sweep1.BlockFlag 0");
    frame(2);
    // Sets the time by command instead of calling frame, which would evaluate the outputs and
    // clear the dirty bits read next.
    ok("currentTime 3");
    for (const char* o : outputs)
        EXPECT_TRUE(isDirty(std::string("sweep1.") + o)) << o;
}
