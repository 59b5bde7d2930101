// What the solver says about a body it refuses names the solver and the node the body stands
// for, as a user with many bodies looks for it: a collider by its ZqRigidBody, a glued piece by
// the node that feeds its glue solver, a debris piece by its number in its debris solver.
#include "SolverFixture.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>

#include <cstdio>
#include <limits>

namespace {

// Stands where a glue solver sits: hands element k of InDetailInfo on to element k of
// OutDetailInfo, as the glue solver hands on its pieces' records.
class KxGlueRelay : public MPxNode
{
public:
    inline static MObject time, in, out;
    static void* creator() { return new KxGlueRelay; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        in = t.create("InDetailInfo", "idti", ZqRigidBodyData::id, MObject::kNullObj);
        t.setArray(true);
        out = t.create("OutDetailInfo", "odti", ZqRigidBodyData::id, MObject::kNullObj);
        t.setArray(true);
        t.setWritable(false);
        t.setUsesArrayDataBuilder(true);
        addAttribute(time);
        addAttribute(in);
        addAttribute(out);
        attributeAffects(time, out);
        attributeAffects(in, out);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        block.inputValue(time);
        MArrayDataHandle inputs = block.inputArrayValue(in);
        MArrayDataHandle outputs = block.outputArrayValue(out);
        MArrayDataBuilder builder = outputs.builder();
        for (unsigned e = 0; e < inputs.elementCount(); ++e, inputs.next())
            builder.addElement(inputs.elementIndex()).set(inputs.inputValue().data());
        outputs.set(builder);
        outputs.setAllClean();
        block.setClean(plug);
        return MS::kSuccess;
    }
};

class SolverMessages : public SolverScene
{
protected:
    static void SetUpTestSuite()
    {
        SolverScene::SetUpTestSuite();
        kx::dg::Registry& r = kx::dg::Registry::instance();
        if (!r.findType("kxGlueRelay"))
            r.registerNodeType("kxGlueRelay", 0x7f0105, &KxGlueRelay::creator, &KxGlueRelay::initialize,
                               MPxNode::kDependNode, "kxTests");
    }
};

ZqRigidBodyData& unplaced(ZqRigidBodyData& d, std::int32_t id)
{
    d.valid = true;
    d.bodyId = id;
    d.standInOption = 2;
    d.boxDimensions = MFloatVector(1, 1, 1);
    d.density = 1.0f;
    d.geometryMatrix(3, 1) = std::numeric_limits<double>::quiet_NaN();
    return d;
}

TEST_F(SolverMessages, RefusalsNameTheNodeThatFeedsTheBody)
{
    // rock -> glue.InDetailInfo[3], glue.OutDetailInfo[3] -> solver.InDetailInfo[0]
    unplaced(source("rock").bodyData, 4);
    ok("createNode kxGlueRelay -n glue");
    ok("connectAttr time1.outTime glue.time");
    ok("connectAttr rock.body glue.InDetailInfo[3]");
    ok("connectAttr glue.OutDetailInfo[3] solver.InDetailInfo[0]");
    ok("createNode kxRigidSource -n rockOut");
    ok("connectAttr solver.OutDetailInfo[0] rockOut.inBody");
    unplaced(externalBody("groundBody", 5), 9);
    readyPiece(debrisSource("debris", 2), 0, MVector(0, 1, 0), MVector()).position.y =
        std::numeric_limits<double>::infinity();

    warnings.clear();
    for (int f = 1; f <= 3; ++f) {
        frame(f);
        bodyOut(0);
        debrisOut(2);
    }
    const std::string printed = warnings;
    for (const char* line : {"ZqSolver solver: groundBody refused: its GeometryMatrix is not a finite number\n",
                             "ZqSolver solver: rock refused: its GeometryMatrix is not a finite number\n",
                             "ZqSolver solver: debris piece 100 of debris refused: its pose, motion or size is not "
                             "a finite number\n"}) {
        const std::size_t at = printed.find(line);
        EXPECT_NE(at, std::string::npos) << line << printed;
        EXPECT_EQ(printed.find(line, at + 1), std::string::npos) << "said once: " << line;
    }
    EXPECT_EQ(printed.find("body 4"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("body 9"), std::string::npos) << printed;
}

} // namespace
