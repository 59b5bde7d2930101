// The kxhost program, run as users run it, and plug-in loading through MEL.
#include "MelSceneFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The scratch files and folders of this test process, removed when it ends.
struct ScratchPaths {
    std::vector<std::string> paths;
    ~ScratchPaths()
    {
        std::error_code ignored;
        for (const std::string& path : paths)
            std::filesystem::remove_all(path, ignored);
    }
};

// A scratch path of this test process: two checkouts may run their tests on one machine at once.
std::string scratch(const std::string& name)
{
    static ScratchPaths made;
    made.paths.push_back(::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name);
    return made.paths.back();
}

struct HostRun {
    int status;
    std::string out;
};

HostRun kxhost(const std::string& args)
{
    // Tests run in parallel processes: each writes its own file.
    const std::string outFile =
        scratch(std::string("kxhost_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    const std::string cmd = std::string(KX_BINARY_DIR) + "/kxhost " + args + " > " + outFile + " 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return HostRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str()};
}

std::string writeScript(const std::string& name, const std::string& text)
{
    const std::string path = scratch(name);
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(Kxhost, RunsScriptThenCommandsThenFrames)
{
    const std::string script = writeScript("kx_frames.mel",
                                           "global int $kxFrames = 0;\n"
                                           "print \"script\\n\";\n");
    // Single quotes keep the shell away from the back-quotes.
    HostRun r = kxhost("--script " + script + " -c 'print (\"c1 \" + `currentTime -q` + \"\\n\")'" +
                       " -c 'playbackOptions -by 2' --frames 1 5 -c 'print (\"done \" + `currentTime -q`)'");
    EXPECT_EQ(r.status, 0) << r.out;
    // Commands run after the script, frames after the commands (stepping by the playback step).
    EXPECT_NE(r.out.find("script\nc1 0\ndone 0"), std::string::npos) << r.out;
}

TEST(Kxhost, FailingStatementGivesNonZeroExitAndStops)
{
    const std::string script = writeScript("kx_fail.mel", "print \"before\\n\";\nint $x = 1 / 0;\nprint \"after\\n\";\n");
    HostRun r = kxhost("--script " + script + " -c \"print never\"");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("before"), std::string::npos);
    EXPECT_EQ(r.out.find("after"), std::string::npos);
    EXPECT_EQ(r.out.find("never"), std::string::npos);
    EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
    EXPECT_NE(kxhost("--plugin /no/such/plugin.so").status, 0);
    EXPECT_NE(kxhost("--frames 1").status, 0);
    EXPECT_NE(kxhost("--bogus").status, 0);
}

TEST(Kxhost, LoadsThePluginAndRunsTheDemo)
{
    // With pictures drawn, as `make demo` runs it, so the glued rocks are drawn and recorded.
    const std::string pictures = scratch("kx_demo_frames");
    const std::string restingHeights = " -c 'for ($r in {\"rock1\", \"rock2\", \"rock3\"}) { float $m[] = "
                                       "`getAttr ($r + \".worldMatrix\")`; print (\"rests at \" + $m[13] + \"\\n\"); }'";
    HostRun r = kxhost(std::string("--quiet --plugin ") + KX_BINARY_DIR + "/kolvex.so --script " + KX_SOURCE_DIR +
                       "/examples/demo.mel --snapshot " + pictures + restingHeights);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("kolvex node types"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kolvex commands"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kolvex data types"), std::string::npos) << r.out;
    // The rocks, played back from the record file at the last frame, lie on the floor, whose
    // top is at -2.5 (rocks are 1 high).
    std::istringstream lines(r.out);
    int resting = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("rests at ", 0) != 0) continue;
        const double y = std::atof(line.c_str() + 9);
        EXPECT_GT(y, -2.1) << line;
        EXPECT_LT(y, -1.6) << line;
        ++resting;
    }
    EXPECT_EQ(resting, 3) << r.out;
}

TEST_F(MelScene, LoadPluginInfoAndUnload)
{
    const std::string path = std::string(KX_BINARY_DIR) + "/kolvex.so";
    EXPECT_EQ(list("loadPlugin \"" + path + "\""), (Names{"kolvex"}));
    EXPECT_EQ(ok("pluginInfo -q -loaded kolvex"), "1");
    EXPECT_EQ(ok("pluginInfo -q -path kolvex"), path);
    ok("pluginInfo -q -dependNode kolvex");
    ok("pluginInfo -q -command kolvex");
    ok("pluginInfo -q -data kolvex");
    ok("unloadPlugin kolvex");
    EXPECT_EQ(ok("pluginInfo -q -loaded kolvex"), "0");
    fails("pluginInfo -q -dependNode kolvex", "not loaded");
    fails("loadPlugin \"/no/such/plugin.so\"", "Cannot load plug-in");
    fails("unloadPlugin kolvex", "not loaded");
}
