// A release sequence with a fixed seed against stored values: any change in the order of the
// random draws, or in what a release computes, changes these numbers.
#include "SlabRig.h"

#include <cstdio>
#include <vector>

using namespace slabtest;

namespace {

struct Released {
    int frame, debrisType;
    double end[2][3];
    double endVelocity[2][3];
    double velocity[3];
};

std::vector<Released> runSequence()
{
    Rig rig;
    Rock& r = *rig.rock;
    r.cellCountU = r.cellCountV = 6;
    r.boxSizeU = r.boxSizeV = 2;
    r.thickness = 0.5;
    r.debrisFlag = true;
    r.tensile = 0.8;
    r.debrisDamping = 0.5;
    r.debrisInheritedRot = 0.7;
    r.secDebrisSnapAmt = 1;
    randomDebris(r);
    r.seed = 23;
    r.previousTime = MTime(1.0, MTime::uiUnit());
    r.reset();
    std::vector<Released> out;
    for (int frame = 1; frame <= 4; ++frame) {
        if (frame > 1)
            rig.moveDeform([](const MPoint& p) { return MVector(0.05 * p.y, 0, 0.3 + 0.06 * p.x); });
        r.currentTime = MTime(frame, MTime::uiUnit());
        r.step();
        for (unsigned k = 0; k < static_cast<unsigned>(r.debris.pieceCount) && out.size() < 4; ++k) {
            Released rec{frame, r.debris.debrisTypes[k], {}, {}, {}};
            for (unsigned e = 0; e < 2; ++e)
                for (unsigned a = 0; a < 3; ++a) {
                    rec.end[e][a] = r.debris.endPositions[2 * k + e][a];
                    rec.endVelocity[e][a] = r.debris.endVelocities[2 * k + e][a];
                }
            for (unsigned a = 0; a < 3; ++a)
                rec.velocity[a] = r.debris.velocities[k][a];
            out.push_back(rec);
        }
        r.shiftFrame(r.currentTime);
    }
    return out;
}

} // namespace

TEST(SlabReleaseSequence, MatchesTheStoredRecords)
{
    const std::vector<Released> got = runSequence();
    if (std::getenv("KX_PRINT_RELEASES")) {
        for (const Released& r : got) {
            std::printf("{%d, %d, {{%.17g, %.17g, %.17g}, {%.17g, %.17g, %.17g}}, {{%.17g, %.17g, %.17g}, {%.17g, "
                        "%.17g, %.17g}}, {%.17g, %.17g, %.17g}},\n",
                        r.frame, r.debrisType, r.end[0][0], r.end[0][1], r.end[0][2], r.end[1][0], r.end[1][1],
                        r.end[1][2], r.endVelocity[0][0], r.endVelocity[0][1], r.endVelocity[0][2],
                        r.endVelocity[1][0], r.endVelocity[1][1], r.endVelocity[1][2], r.velocity[0], r.velocity[1],
                        r.velocity[2]);
        }
    }
    // Frame 2: the first piece and its snap fragment, then the next piece and its fragment.
    const std::vector<Released> expected = {
        {2, 0, {{6.6718457152708304, 0.085159014694726087, 0.7000552658721656}, {10.191433629153114, 3.2466770180840765, 0.40084454928433977}}, {{0.99986314840633839, -0.89952291824581587, 9.1244542717653658}, {1.6835372012828633, -1.5866528735603951, 10.546872694051501}}, {1.2818981452190159, -1.1876811958282443, 9.3972699803807167}},
        {2, 1, {{10.19381041022924, 3.2973745817780262, 0.68733477027021572}, {10.352398816368442, 3.3988095436710757, 0.98209619273832249}}, {{3.899471206677767, 1.215378922845016, 26.592703286767605}, {3.9500760675956541, 1.2190291792380654, 26.564220564083971}}, {3.9247736371367106, 1.2172040510415407, 26.578461925425788}},
        {2, 0, {{6.8385123819374964, 3.4184923480280593, 0.7000552658721656}, {10.35810029581978, 6.5800103514174095, 0.40084454928433977}}, {{2.8262627291891564, -1.0199717816855938, 9.4424433433094546}, {3.2711881101074907, -1.2945926147615985, 10.470325401753609}}, {2.9033891340629401, -1.10211321023277, 9.4817519529510861}},
        {2, 1, {{9.8077632378022184, 3.284403796932188, 0.78326806112769021}, {10.631866015060265, 3.2554512312138706, 0.9503153084674365}}, {{6.8600246695049343, 1.8347034054071327, 23.674288192653545}, {6.8495887543513199, 1.8769586883064757, 23.733095899292568}}, {6.8548067119281271, 1.8558310468568042, 23.703692045973057}},
    };
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "record " << k);
        EXPECT_EQ(got[k].frame, expected[k].frame);
        EXPECT_EQ(got[k].debrisType, expected[k].debrisType);
        for (int e = 0; e < 2; ++e)
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(got[k].end[e][a], expected[k].end[e][a], 1e-9);
                EXPECT_NEAR(got[k].endVelocity[e][a], expected[k].endVelocity[e][a], 1e-9);
            }
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(got[k].velocity[a], expected[k].velocity[a], 1e-9);
    }
}
