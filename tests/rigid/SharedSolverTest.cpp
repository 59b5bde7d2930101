// Effects that share one rigid-body solver: each effect's debris moves on it as it moves on a
// solver of its own, whatever its link index and whatever else the solver carries.
#include "support/PluginSceneTest.h"

#include "foundation/DebrisSolverData.h"

#include <maya/MFnPluginData.h>
#include <maya/MPlug.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class SharedSolver : public PluginSceneTest
{
protected:
    // A wall as the demo sets one up, `x` along: a plate under an explosive, broken by a Slab,
    // its debris handed to the rigid-body solver over a floor collider.
    void wall(const std::string& name, double x, bool newSolver, int number)
    {
        const std::string plate = name;
        ok("nurbsPlane -n " + plate + " -w 20 -u 12 -v 12 -ch 0; setAttr " + plate + ".tx " + std::to_string(x) +
           "; select -r " + plate + "; quarbhook -newquarb;");
        const std::string n = std::to_string(number);
        ok("explosivehook -dft; setAttr BombLocator" + n + ".ty -1; setAttr BombLocator" + n + ".tx " +
           std::to_string(x) + ";");
        ok("string $l[] = `ls -type Explosive`; string $b = $l[" + std::to_string(number - 1) + "];"
           "setAttr ($b + \".Start\") 6; setAttr ($b + \".Size\") 14; setAttr ($b + \".Velocity\") 9;"
           "setAttr ($b + \".Magnitude\") 5; explosivehook -a $b " + plate + ";");
        ok("select -r " + plate + "_lyr1; damagehook -slab;");
        if (newSolver) {
            ok("rbhook -newsolver; setAttr ZqSolver1.GravityFlag 1;");
            ok("polyCube -n floor -w 200 -h 1 -d 60 -ch 0; setAttr floor.ty -3; select -r floor; rbhook -external;");
        }
        ok("quarbhook -setdebrissolver " + plate + "_lyr1 1; rbhook -attachsolver;");
    }

    // Every frame's debris positions on each of the solver's links `links`.
    std::vector<std::vector<std::vector<float>>> play(const std::vector<int>& links, int frames)
    {
        std::vector<std::vector<std::vector<float>>> all(links.size());
        for (int f = 1; f <= frames; ++f) {
            ok("currentTime " + std::to_string(f));
            for (std::size_t k = 0; k < links.size(); ++k) {
                std::vector<float> n;
                MObject data;
                plug("ZqSolver1.DebrisEmitInfo[" + std::to_string(links[k]) + "]").getValue(data);
                if (const auto* d = dynamic_cast<const DebrisSolverData*>(MFnPluginData(data).data()))
                    for (unsigned i = 0; i < d->positions.length(); ++i)
                        n.insert(n.end(), {d->positions[i].x, d->positions[i].y, d->positions[i].z});
                all[k].push_back(n);
            }
        }
        return all;
    }
};

constexpr int kFrames = 30;

TEST_F(SharedSolver, EachEffectMovesAsItDoesOnASolverOfItsOwn)
{
    // Each wall alone on a solver of its own, then both on the first one's solver: the wall
    // linked first and the one linked second each move as they do alone, from the first piece
    // handed over on.
    std::vector<std::vector<std::vector<float>>> alone;
    for (const auto& [name, x] : {std::pair<const char*, double>{"wallA", 0.0}, {"wallB", 40.0}}) {
        ok("file -f -new");
        ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
        wall(name, x, true, 1);
        alone.push_back(play({0}, kFrames)[0]);
        ASSERT_FALSE(alone.back().back().empty()) << name << " hands no piece over";
    }

    ok("file -f -new");
    ok("playbackOptions -min 1 -max 48 -ast 1 -aet 48");
    wall("wallA", 0.0, true, 1);
    wall("wallB", 40.0, false, 2);
    ok("currentTime 1");
    const std::vector<std::vector<std::vector<float>>> shared = play({0, 1}, kFrames);
    for (std::size_t k = 0; k < 2; ++k)
        for (int f = 0; f < kFrames; ++f)
            EXPECT_EQ(shared[k][static_cast<std::size_t>(f)], alone[k][static_cast<std::size_t>(f)])
                << "link " << k << ", frame " << f + 1;
}

} // namespace
