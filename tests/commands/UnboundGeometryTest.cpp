// A Slab, Sweep or QuarbSurface whose surface or curve input gives it no geometry (the shapes
// feeding it are blocked before they ever evaluated, or the input is not connected) says so once
// per input, through the warning display, naming itself, the input and what the input needed,
// however often it evaluates; and it goes on without crashing. A node that cannot build for want
// of its inputs says why once while that lasts. Once the input binds again, a later failure is
// said anew.
#include "HookFixture.h"
#include "support/ReadmeSetUp.h"

#include "explosives/SurfaceReader.h"
#include "explosives/SurfaceWriter.h"
#include "explosives/ZqQuarbSurface.h"
#include "foundation/InputCheck.h"

#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class UnboundGeometry : public HookScene {
protected:
    void SetUp() override
    {
        HookScene::SetUp();
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Warning) warningLines.push_back(text);
            else if (kind == kx::mel::MelMessage::Error) errorLines.push_back(text);
        });
    }
    // The README's effect: a plate set up, an explosive under it, a Slab on its layer and a Sweep
    // along a curve drawn on the layer, with the default profile.
    void readmeEffect()
    {
        for (const char* line : kxtest::kReadmeSlabSetUp)
            ok(line);
        ok("curveOnSurface -d 3 -uv 0.1 0.45 -uv 0.5 0.5 -uv 0.9 0.55 plate_lyr1_deformShape");
        ok("select -r curve1");
        ok("damagehook -sweep \"\"");
    }
    // Asks for the outputs of the Slab and the Sweep, as a viewport or a scene dump does.
    static void pull()
    {
        for (const char* name : {"plate_slab1.OutMesh", "plate_slab1.NewDebris", "plate_sweep1.OutMesh",
                                 "plate_sweep1.OutCurve", "plate_sweep1.NewDebris", "plate_quarbSurf1.Target[0]"}) {
            MSelectionList list;
            MPlug plug;
            ASSERT_TRUE(list.add(name) && list.getPlug(0, plug)) << name;
            MObject data;
            plug.getValue(data);
        }
    }
    // Frames 1 to 6, the start frame again (the nodes build their readers anew there) and 2 to
    // 4, asking for the outputs at each.
    void playAndPull()
    {
        for (int frame : {1, 2, 3, 4, 5, 6, 1, 2, 3, 4}) {
            ok("currentTime " + std::to_string(frame));
            pull();
        }
    }
    // The warnings that name the node and the input, as "node: ...input: ".
    std::vector<std::string> saidAbout(const std::string& node, const std::string& input) const
    {
        std::vector<std::string> found;
        for (const std::string& line : warningLines)
            if (line.find(" " + node + ": ") != std::string::npos &&
                line.find(": " + input + ": ") != std::string::npos)
                found.push_back(line);
        return found;
    }
    static std::string joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

    std::vector<std::string> warningLines, errorLines;
};

struct Input {
    const char* node;
    const char* input;
    const char* words; // the reader's own words for the failed binding
    const char* needed;
};

// Every surface and curve input the two nodes read, each fed by a DAG shape.
const std::vector<Input> kInputs = {
    {"plate_slab1", "SourceCG", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_slab1", "TargetCG[0]", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_slab1", "TargetCG[1]", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_slab1", "TargetCG[2]", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_slab1", "TargetCG[3]", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_sweep1", "SourceCG", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_sweep1", "TargetCG[0]", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_sweep1", "TargetCG[1]", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_sweep1", "TargetCG[2]", "A)Error createing surface function set:", "a NURBS surface"},
    {"plate_sweep1", "InCurve", "ERRROR creating curve function --set:", "a NURBS curve"},
    {"plate_sweep1", "InProfile", "ERRROR creating curve function --set:", "a NURBS curve"},
    {"plate_quarbSurf1", "Source", "d)Error createing surface function set: (kInvalidParameter)", "a NURBS surface"},
};

// What a node that cannot build says, once, with the inputs blocked.
struct Refusal {
    const char* node; // as the message names it: type and name
    const char* said;
};
const std::vector<Refusal> kRefusals = {
    {"Slab plate_slab1: ", "the deform target has an empty parameter domain, nothing to build"},
    // Every input is connected: the sweep says which give nothing, not that they are unconnected.
    {"Sweep plate_sweep1: ",
     "InCurve is connected but gives no geometry, InProfile is connected but gives no geometry, SourceCG is "
     "connected but gives no geometry, TargetCG[0] is connected but gives no geometry; the sweep waits for the "
     "next start frame"},
};

// rbhook -block freezes every DAG node before the shapes ever evaluated: they keep the output
// they had, none, and the Slab and the Sweep read nothing on every input. Each input is said
// once, however many frames and rebuilds follow.
TEST_F(UnboundGeometry, BlockedShapesAreSaidOncePerInputNamingTheNode)
{
    readmeEffect();
    ok("rbhook -block true");
    warningLines.clear();
    errorLines.clear();
    ::testing::internal::CaptureStderr();
    playAndPull();
    const std::string console = ::testing::internal::GetCapturedStderr();

    for (const Input& in : kInputs) {
        SCOPED_TRACE(std::string(in.node) + "." + in.input);
        const std::vector<std::string> said = saidAbout(in.node, in.input);
        ASSERT_EQ(said.size(), 1u) << joined(warningLines);
        EXPECT_NE(said[0].find(in.words), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(in.needed), std::string::npos) << said[0];
        // What feeds it, and why it gives nothing.
        EXPECT_NE(said[0].find("blocking"), std::string::npos) << said[0];
    }
    std::size_t aboutBinding = 0;
    for (const std::string& line : warningLines)
        if (line.find("createing") != std::string::npos || line.find("ERRROR") != std::string::npos) ++aboutBinding;
    EXPECT_EQ(aboutBinding, kInputs.size()) << joined(warningLines);
    EXPECT_EQ(errorLines.size(), 0u) << joined(errorLines);
    // Said through the warning display only, not again on the console.
    EXPECT_EQ(console.find("createing"), std::string::npos) << console;
    EXPECT_EQ(console.find("ERRROR"), std::string::npos) << console;
    for (const char* text : {"Error in creating surface", "must all be connected", "nothing to build"})
        EXPECT_EQ(console.find(text), std::string::npos) << console;
    // The QuarbSurface's targets are copies of its Source: their failed copies are that same
    // failure, already said.
    for (const std::string& line : warningLines)
        EXPECT_EQ(line.find("Error in creating surface"), std::string::npos) << line;
    for (const Refusal& r : kRefusals) {
        std::size_t count = 0;
        for (const std::string& line : warningLines)
            if (line.rfind(r.node, 0) == 0 && line.find(r.said) != std::string::npos) ++count;
        EXPECT_EQ(count, 1u) << r.node << r.said << "\n" << joined(warningLines);
    }

    // Thawed, the shapes evaluate and every input binds: nothing more is said.
    ok("rbhook -block false");
    warningLines.clear();
    playAndPull();
    for (const Input& in : kInputs) EXPECT_EQ(saidAbout(in.node, in.input).size(), 0u) << in.node << "." << in.input;
    for (const Refusal& r : kRefusals)
        for (const std::string& line : warningLines) EXPECT_NE(line.rfind(r.node, 0), 0u) << line;
}

// A Slab made by hand with only its time connected reads an empty SourceCG at its rebuild and at
// every frame after: one warning naming the Slab and SourceCG, which is not connected. Given a
// surface it binds and says nothing; given then a shape that is blocking before it ever
// evaluated, the new failure is said anew, once.
TEST_F(UnboundGeometry, UnconnectedSourceIsSaidOnceAndAnewAfterAGoodRead)
{
    ok("nurbsPlane -n plate -w 20 -u 12 -v 12 -ch 0");
    ok("createNode Slab -n loose");
    ok("connectAttr time1.outTime loose.Time");
    const auto play = [this] {
        for (int frame : {1, 2, 3, 1, 2}) {
            ok("currentTime " + std::to_string(frame));
            MSelectionList list;
            MPlug plug;
            ASSERT_TRUE(list.add("loose.OutMesh") && list.getPlug(0, plug));
            MObject data;
            plug.getValue(data);
        }
    };
    warningLines.clear();
    play();
    std::vector<std::string> said = saidAbout("loose", "SourceCG");
    ASSERT_EQ(said.size(), 1u) << joined(warningLines);
    EXPECT_NE(said[0].find("Slab loose"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("A)Error createing surface function set:"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("a NURBS surface"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("not connected"), std::string::npos) << said[0];
    EXPECT_EQ(saidAbout("loose", "TargetCG[0]").size(), 0u) << "an unconnected target is not read";

    ok("connectAttr plateShape.worldSpace[0] loose.SourceCG");
    warningLines.clear();
    play();
    EXPECT_EQ(saidAbout("loose", "SourceCG").size(), 0u) << joined(warningLines);

    ok("nurbsPlane -n frozen -w 4 -u 2 -v 2 -ch 0");
    ok("setAttr frozenShape.nodeState 2");
    ok("connectAttr -f frozenShape.worldSpace[0] loose.SourceCG");
    warningLines.clear();
    play();
    said = saidAbout("loose", "SourceCG");
    ASSERT_EQ(said.size(), 1u) << joined(warningLines);
    EXPECT_NE(said[0].find("frozenShape.worldSpace[0]"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("blocking"), std::string::npos) << said[0];
}

} // namespace


namespace {

// Each node made by hand: a failure is said once over frames and start frames, the node working
// says nothing, and the same failure coming back is said anew, once. The frozen shape is blocking
// before it ever evaluated, so it gives nothing.
struct Phases {
    const char* name;
    std::vector<const char*> setup;
    const char* pulled;
    const char* firstSaid;
    std::vector<const char*> fix;
    std::vector<const char*> breakAgain;
    const char* againSaid;
};

TEST_F(UnboundGeometry, ANodeThatCannotWorkSaysWhyOnceAndAnewAfterItWorked)
{
    const std::vector<Phases> cases = {
        {"Slab without targets",
         {"createNode Slab -n loose", "connectAttr time1.outTime loose.Time"},
         "loose.OutMesh",
         "Slab loose: no deform target surface connected, nothing to build",
         {"connectAttr plateShape.worldSpace[0] loose.SourceCG",
          "connectAttr plateShape.worldSpace[0] loose.TargetCG[0]"},
         {"disconnectAttr plateShape.worldSpace[0] loose.TargetCG[0]"},
         "Slab loose: no deform target surface connected, nothing to build"},
        {"Sweep without a profile",
         {"createNode Sweep -n loose", "connectAttr time1.outTime loose.Time",
          "connectAttr plateShape.worldSpace[0] loose.SourceCG",
          "connectAttr plateShape.worldSpace[0] loose.TargetCG[0]",
          "connectAttr railShape.worldSpace[0] loose.InCurve"},
         "loose.OutCurve",
         "Sweep loose: the sweep needs a curve on InCurve and InProfile and a surface on SourceCG and TargetCG[0]: "
         "InProfile is not connected; the sweep waits for the next start frame",
         {"connectAttr outlineShape.worldSpace[0] loose.InProfile"},
         {"disconnectAttr outlineShape.worldSpace[0] loose.InProfile"},
         "Sweep loose: the sweep needs a curve on InCurve and InProfile and a surface on SourceCG and TargetCG[0]: "
         "InProfile is not connected; the sweep waits for the next start frame"},
        {"QuarbSurface on a blocked shape",
         {"createNode QuarbSurface -n loose", "connectAttr time1.outTime loose.InTime",
          "createNode nurbsSurface -n copyShape", "connectAttr loose.Target[0] copyShape.create",
          "connectAttr frozenShape.worldSpace[0] loose.Source"},
         "loose.Target[0]",
         "QuarbSurface loose: Source: d)Error createing surface function set: (kInvalidParameter)",
         {"connectAttr -f plateShape.worldSpace[0] loose.Source"},
         {"connectAttr -f frozenShape.worldSpace[0] loose.Source"},
         "QuarbSurface loose: Source: d)Error createing surface function set: (kInvalidParameter)"},
    };
    for (const Phases& c : cases) {
        SCOPED_TRACE(c.name);
        ok("file -f -new");
        ok("playbackOptions -min 1 -max 10 -ast 1 -aet 10");
        ok("nurbsPlane -n plate -w 20 -u 12 -v 12 -ch 0");
        ok("nurbsPlane -n frozen -w 4 -u 2 -v 2 -ch 0");
        ok("setAttr frozenShape.nodeState 2");
        ok("curve -d 1 -n rail -p -8 0 0 -p 0 0 0.5 -p 8 0 0");
        ok("curve -d 1 -n outline -p -1 -1 0 -p 1 -1 0 -p 1 1 0 -p -1 1 0 -p -1 -1 0");
        for (const char* mel : c.setup) ok(mel);
        const auto play = [&] {
            warningLines.clear();
            for (int frame : {1, 2, 3, 1, 2}) {
                ok("currentTime " + std::to_string(frame));
                MSelectionList list;
                MPlug plug;
                ASSERT_TRUE(list.add(c.pulled) && list.getPlug(0, plug)) << c.pulled;
                MObject data;
                plug.getValue(data);
            }
        };
        const auto countOf = [&](const std::string& text) {
            std::size_t n = 0;
            for (const std::string& line : warningLines) n += line.find(text) != std::string::npos;
            return n;
        };
        play();
        EXPECT_EQ(countOf(c.firstSaid), 1u) << joined(warningLines);
        for (const char* mel : c.fix) ok(mel);
        play();
        EXPECT_EQ(countOf(" loose: "), 0u) << "working, it says nothing\n" << joined(warningLines);
        for (const char* mel : c.breakAgain) ok(mel);
        play();
        EXPECT_EQ(countOf(c.againSaid), 1u) << joined(warningLines);
        EXPECT_EQ(errorLines.size(), 0u) << joined(errorLines);
    }
}

// A target copy that fails on its own is said once while it lasts, naming the node and the
// target; when the Source gives nothing and has said so, the failed copy is that same failure
// and adds nothing.
TEST_F(UnboundGeometry, AFailedTargetCopyIsSaidOnceUnlessTheSourceSaidIt)
{
    ok("nurbsPlane -n plate -w 20 -u 4 -v 4 -ch 0");
    ok("createNode QuarbSurface -n loose");
    MSelectionList list;
    MObject node;
    MPlug surfacePlug;
    ASSERT_TRUE(list.add("loose") && list.getDependNode(0, node));
    ASSERT_TRUE(list.add("plateShape.worldSpace[0]") && list.getPlug(1, surfacePlug));
    MObject surface;
    surfacePlug.getValue(surface);
    ASSERT_FALSE(surface.isNull());

    InputCheck check;
    check.setNode(node);
    SurfaceWriter writer(MDataHandle(), ReadInput{&check, &ZqQuarbSurface::Target, 2, &ZqQuarbSurface::Source});
    warningLines.clear();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(writer.create(MObject()).isNull());
    ASSERT_EQ(warningLines.size(), 1u) << joined(warningLines);
    EXPECT_EQ(warningLines[0].rfind("QuarbSurface loose: Target[2]: Error in creating surface: (kInvalidParameter)", 0),
              0u)
        << warningLines[0];
    EXPECT_NE(warningLines[0].find("made from Source"), std::string::npos) << warningLines[0];

    // A good copy ends it; the next failure is said anew.
    EXPECT_FALSE(writer.create(surface).isNull());
    EXPECT_TRUE(writer.create(MObject()).isNull());
    EXPECT_EQ(warningLines.size(), 2u) << joined(warningLines);

    // The Source gives nothing and says so: the copies that fail with it say nothing more.
    EXPECT_FALSE(writer.create(surface).isNull());
    warningLines.clear();
    SurfaceReader reader(MDataHandle(), ReadInput{&check, &ZqQuarbSurface::Source});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(writer.create(reader.object).isNull());
    ASSERT_EQ(warningLines.size(), 1u) << joined(warningLines);
    EXPECT_NE(warningLines[0].find("Source: d)Error createing surface function set:"), std::string::npos)
        << warningLines[0];
    EXPECT_NE(warningLines[0].find("it is not connected"), std::string::npos) << warningLines[0];
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(console.find("Error in creating surface"), std::string::npos) << console;
    EXPECT_EQ(console.find("createing"), std::string::npos) << console;
}

} // namespace
