// What a user reads when a command cannot do its job, or finds nothing to do: a failure says so
// once, naming the command, the node and what it needed; a flag that scripts rely on succeeding
// and that finds nothing to work on succeeds with one warning saying what it passed over and why.
// And undo takes away the array elements a command added, so the next one finds the same slots.
#include "HookFixture.h"

#include <maya/MIntArray.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CommandMessages : public HookScene {
protected:
    void SetUp() override
    {
        HookScene::SetUp();
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Print) printed += text;
            // The interpreter's own line after a failed command ("...: command failed") is no
            // message of the command's.
            else if (kind == kx::mel::MelMessage::Error && text.find(": command failed") == std::string::npos)
                errorLines.push_back(text);
            else if (kind == kx::mel::MelMessage::Warning) warningLines.push_back(text);
        });
    }
    void clearMessages()
    {
        errorLines.clear();
        warningLines.clear();
    }
    static std::string joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }
    // The logical indices an array plug holds, connected or not.
    static std::vector<int> elementsOf(const std::string& plugName)
    {
        MSelectionList list;
        MPlug plug;
        if (!list.add(plugName.c_str()) || !list.getPlug(0, plug)) return {-1};
        MIntArray indices;
        plug.getExistingArrayAttributeIndices(indices);
        std::vector<int> out;
        for (unsigned i = 0; i < indices.length(); ++i) out.push_back(indices[i]);
        return out;
    }

    std::vector<std::string> errorLines, warningLines;
};

// Each case runs on the demo's effect (a plate set up, a slab and a sweep, a solver with a floor
// collider, three rocks glued), after its own preparation.
TEST_F(CommandMessages, EachFailureSaysOnceWhatItNeededAndEachEmptyRunWarnsOnce)
{
    enum Outcome { kFails, kWarns };
    struct Case {
        const char* before;
        const char* command;
        Outcome outcome;
        std::vector<const char*> said; // all in the one message, besides the command's name
    };
    const std::vector<Case> cases = {
        // Failures that used to be reported as success.
        {"", "rbhook -attachObjectToSolver nosuch", kFails, {"rbhook", "nosuch", "Not Found"}},
        {"", "quarbhook -keydetail", kWarns, {"quarbhook", "GlueObject1", "no recording plays back", "-bake"}},
        {"", "quarbhook -mv plate 0 0", kFails, {"quarbhook", "plate has no deform map surface", "layer"}},
        {"", "quarbhook -sdb plate_lyr1 2147483647", kFails, {"quarbhook", "plate_lyr1", "2147483647", "0", "1"}},
        {"", "rbhook -sgs plate_lyr1 2147483647", kFails, {"rbhook", "plate_lyr1", "2147483647", "0", "1"}},
        {"", "quarbhook -sdb plate_lyr1 -1", kFails, {"quarbhook", "plate_lyr1", "-1"}},
        // Failures that used to say it twice, or without the node.
        {"", "rbhook -setsolver nosuchsolver", kFails, {"rbhook", "Solver Not Found", "nosuchsolver"}},
        {"", "quarbhook -bake nosuch 1", kFails, {"quarbhook", "NO SHAPE FOUND", "nosuch"}},
        {"select -r plate_primDeb1", "damagehook -adjustsub 10001", kFails,
         {"damagehook", "at most 10000 sub meshes per node", "10001"}},
        {"select -cl", "fluidhook", kFails, {"fluidhook", "select a fluid"}},
        {"select -cl", "quarbshader 1", kFails,
         {"quarbshader", "No Mesh Shape found", "No Shading Engine found", "select"}},
        // Runs that find nothing to do: they succeed and say why.
        {"select -cl", "quarbhook -newquarb", kWarns, {"quarbhook", "-newquarb", "nothing is selected"}},
        {"select -r plate", "quarbhook -newquarb", kWarns, {"quarbhook", "plate is already set up: plate_lyr1"}},
        {"select -r plateShape", "quarbhook -newquarb", kWarns, {"quarbhook", "plateShape is a shape"}},
        {"select -r floor", "quarbhook -newquarb", kWarns, {"quarbhook", "floor has no NURBS surface"}},
        {"select -cl", "explosivehook -new", kWarns, {"explosivehook", "-new", "nothing is selected"}},
        {"select -r plate_quarbData1", "explosivehook -new", kWarns,
         {"explosivehook", "plate_quarbData1 is no transform"}},
        {"select -cl", "rbhook -external", kWarns, {"rbhook", "-external", "ZqSolver1", "nothing is selected"}},
        {"select -r plate_lyr1", "rbhook -external", kWarns, {"rbhook", "-external", "plate_lyr1"}},
        {"", "rbmerge", kWarns, {"rbmerge", "ZqSolver1", "only"}},
        {"", "rbhook -aos plate_lyr1", kWarns, {"rbhook", "plate_lyr1", "already connected to Solver ZqSolver1"}},
        {"curve -n prof -d 1 -p 0 0 0 -p 1 0 0 -p 1 1 0; select -r rail prof", "damagehook -sweep prfo", kWarns,
         {"damagehook", "No profile", "prfo", "square"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " | " + c.command);
        ok("file -f -new");
        demoEffect();
        ok("curveOnSurface -n rail -d 1 -uv 0.1 0.2 -uv 0.9 0.25 plate_lyr1_deformShape");
        if (*c.before) ok(c.before);
        const std::vector<std::string> before = sceneState();
        clearMessages();
        ::testing::internal::CaptureStdout();
        const bool succeeded = run(c.command).ok;
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::vector<std::string>& said = c.outcome == kFails ? errorLines : warningLines;
        EXPECT_EQ(succeeded, c.outcome == kWarns);
        ASSERT_EQ(said.size(), 1u) << "errors:\n" << joined(errorLines) << "warnings:\n" << joined(warningLines);
        EXPECT_EQ(c.outcome == kFails ? warningLines.size() : errorLines.size(), 0u)
            << joined(errorLines) << joined(warningLines);
        for (const char* part : c.said) EXPECT_NE(said[0].find(part), std::string::npos) << part << " in " << said[0];
        // Said once: not again on standard output.
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        EXPECT_EQ(out.find("NO SHAPE"), std::string::npos) << out;
        EXPECT_EQ(out.find("Fail:"), std::string::npos) << out;
        if (c.outcome == kFails) EXPECT_EQ(stateChanges(before), "") << "a refused call leaves the scene as it was";
    }
}

// Undo of a command that took the next free slot of an array gives the slot back: the next
// recording's header has no empty slot, and the next command takes the same index again.
TEST_F(CommandMessages, UndoTakesAwayTheArrayElementsTheCommandAdded)
{
    struct Case {
        const char* before;
        const char* command;
        std::vector<const char*> arrays;
    };
    const std::vector<Case> cases = {
        {"select -r plate_lyr1", "damagehook -slab", {"plate_quarbData1.RecordIndex"}},
        {"select -r rail", "damagehook -sweep \"\"", {"plate_quarbData1.RecordIndex"}},
        {"select -r rail", "damagehook -defaultsweep 1", {"plate_quarbData1.RecordIndex"}},
        {"select -r rail", "damagehook -recoil \"\" -sweep \"\"", {"plate_quarbData1.RecordIndex"}},
        {"", "quarbhook -addquarb plate", {"plate_quarbData1.RecordIndex"}},
        {"polyCube -n rock4 -ch 0; select -r rock4", "rbhook -glue plate_lyr1",
         {"plate_quarbData1.RecordIndex", "GlueSolver1.OutTranslate", "GlueSolver1.OutRotate",
          "GlueSolver1.InDetailInfo", "ZqSolver1.InDetailInfo"}},
        {"createNode uniformField -n wind", "rbhook -attachfield plate_slab1 wind", {"wind.inputData"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ok("file -f -new");
        demoEffect();
        ok("curveOnSurface -n rail -d 1 -uv 0.1 0.2 -uv 0.9 0.25 plate_lyr1_deformShape");
        if (*c.before) ok(c.before);
        std::vector<std::vector<int>> before;
        for (const char* array : c.arrays) before.push_back(elementsOf(array));
        ok(c.command);
        ok("undo");
        for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(elementsOf(c.arrays[k]), before[k]) << c.arrays[k];
        ok("redo");
        ok("undo");
        for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(elementsOf(c.arrays[k]), before[k]) << c.arrays[k];
    }
}

} // namespace
