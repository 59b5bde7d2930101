// Settings that say how many secondary pieces a Slab makes, or how many particles a DebrisEmit
// emits, ask for counts without a bound: whatever they ask, one evaluation makes no more than
// the node holds, and the node says so once, naming itself and the attribute.
#include "support/PluginSceneTest.h"
#include "support/TextCount.h"
#include "support/ReadmeSetUp.h"

#include "foundation/DebrisData.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnPluginData.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using kxtest::occurrences;

class PieceCountBound : public PluginSceneTest {
protected:
    // The README's set-up: a plate with an explosive under it, broken by a Slab on its layer, the
    // explosion strong enough to release pieces from the second frame on.
    void buildPlate()
    {
        for (const char* line : kxtest::kReadmeSlabSetUp)
            ok(line);
        ok("setAttr Explosive1.Start 1");
        ok("setAttr Explosive1.Magnitude 20");
        ok("setAttr Explosive1.Velocity 40");
        ok("setAttr plate_slab1.Tensile 0.01");
    }
    // What `code` warned of.
    std::string warnedBy(const std::function<void()>& code)
    {
        warnings.clear();
        code();
        return warnings;
    }
    static int newDebris()
    {
        MFnPluginData fn(value("plate_slab1.NewDebris"));
        const DebrisData* d = dynamic_cast<const DebrisData*>(fn.constData());
        return d ? d->pieceCount : -1;
    }
};

// The issue's own scene: each count asked of the Slab, at the largest int and beyond any, plays
// the frames, each frame's new debris within what a frame holds, said once.
TEST_F(PieceCountBound, SlabSecondaryCounts)
{
    struct Case {
        const char* set;  // the setting, after which the frames play
        const char* said; // the start of the one message
    } cases[] = {
        {"setAttr plate_slab1.SecDebrisSnapAmt 2147483647", "Slab plate_slab1: SecDebrisSnapAmt 2147483647 asks"},
        // An int attribute holds 1e30 at the largest int: the same count, the same message.
        {"setAttr plate_slab1.SecDebrisSnapAmt 1e30", "Slab plate_slab1: SecDebrisSnapAmt 2147483647 asks"},
        {"setAttr Explosive1.SecondaryFlag 1; setAttr plate_slab1.SecondaryFlag 1; "
         "setAttr plate_slab1.SecDebrisTensile 0.001; "
         "setAttr plate_slab1.SecDebrisAmount 1e30",
         "Slab plate_slab1: SecDebrisAmount 1e+30 asks"},
        {"setAttr Explosive1.CracksFlag 1; setAttr plate_slab1.CracksFlag 1; "
         "setAttr plate_slab1.CrackThreshold 0.0001; "
         "setAttr plate_slab1.SecDebrisCrackAmt 2147483647",
         "Slab plate_slab1: SecDebrisCrackAmt 2147483647 asks"},
        {"setAttr Explosive1.CracksFlag 1; setAttr plate_slab1.CracksFlag 1; "
         "setAttr plate_slab1.CrackThreshold 0.0001; "
         "setAttr plate_slab1.SecDebrisCrackAmt 1e30",
         "Slab plate_slab1: SecDebrisCrackAmt 2147483647 asks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ok("file -f -new");
        buildPlate();
        ok(c.set);
        int most = 0;
        const std::string said = warnedBy([&] {
            for (int f = 1; f <= 4; ++f) {
                ok("currentTime " + std::to_string(f));
                most = std::max(most, newDebris());
            }
        });
        // The released pieces themselves come on top of the secondary ones.
        EXPECT_GT(most, 1000) << "the count is held, not refused";
        EXPECT_LE(most, 10000 + 144) << "no frame makes more than a frame holds";
        EXPECT_EQ(occurrences(said, c.said), 1u) << said;
        EXPECT_TRUE(errors.empty()) << errors;
        errors.clear();
    }
}

// DebrisEmit in playback: a rate beyond any emits at most what one evaluation holds into the
// particle shape, every piece's share cut alike, said once.
TEST_F(PieceCountBound, DebrisEmitRate)
{
    buildPlate();
    // The record file goes to the system's scratch folder, named for this process.
    const std::string folder = testing::TempDir();
    const std::string name = "piece_count_" + std::to_string(getpid());
    ok("setAttr -type \"string\" plate_quarbData1.FilePath \"" + folder + "\"");
    ok("setAttr -type \"string\" plate_quarbData1.FileName \"" + name + "\"");
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{folder + "/" + name + ".qrb"};
    ok("quarbhook -bake plate 1");
    for (int f = 1; f <= 4; ++f)
        ok("currentTime " + std::to_string(f));
    ok("quarbhook -bake plate 2");
    const std::string emitter = ok("string $e[] = `ls -type DebrisEmit`; $e[0]");
    ASSERT_FALSE(emitter.empty());
    ok("particle -n dust");
    ok("connectDynamic -em " + emitter + " dust");
    ok("setAttr " + emitter + ".DebrisEmitFlag 1");
    // The first playback opens the file after the start frame has gone by: the pieces emit from
    // the second on.
    for (int f = 1; f <= 4; ++f)
        ok("currentTime " + std::to_string(f));
    for (const char* rate : {"1e30", "2147483647"}) {
        SCOPED_TRACE(rate);
        ok("setAttr " + emitter + ".DebrisEmitRate " + rate);
        std::vector<int> counts;
        const std::string said = warnedBy([&] {
            for (int f = 1; f <= 4; ++f) {
                ok("currentTime " + std::to_string(f));
                counts.push_back(std::stoi(ok("getAttr dustShape.count")));
            }
        });
        ASSERT_EQ(counts.size(), 4u);
        EXPECT_EQ(counts[0], 0) << "nothing at the start";
        for (std::size_t f = 1; f < counts.size(); ++f) {
            EXPECT_GT(counts[f] - counts[f - 1], 1000) << "the rate is held, not refused";
            EXPECT_LE(counts[f] - counts[f - 1], 100000) << "no evaluation emits more than it holds";
        }
        EXPECT_EQ(occurrences(said, "DebrisEmit " + emitter + ": DebrisEmitRate " +
                                        (std::string(rate) == "1e30" ? "1e+30" : rate) + " asks"),
                  1u)
            << said;
        EXPECT_TRUE(errors.empty()) << errors;
        errors.clear();
    }
}

} // namespace
