// Each example as `make demo` runs it, and again with one unrelated node created and deleted once
// its set-up is built: the delete clean-up must find nothing of the example to remove, so the
// scene after the delete (every node and connection), what the run prints and every file it
// writes (meshes, record files, the picture of every frame) are the same in both runs. Both runs
// play the first third of the example's frames: the scene comparison covers what later frames
// would show, and the sanitizer build runs every example twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <csignal>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Example {
    const char* name;
    const char* frames; // the frames kxhost plays after the script, or ""
};

// The examples of `make demo`, with the frames it has kxhost play (cut to the first 16).
const Example kExamples[] = {
    {"demo", ""},   {"explosion", "--frames 1 16"}, {"slab", ""},  {"debris", ""},
    {"record", ""}, {"damage", ""},                 {"rigid", ""}, {"sweep", ""},
};

void PrintTo(const Example& example, std::ostream* os)
{
    *os << example.name;
}

const char* const kJunk = "createNode transform -n junk; delete junk; ";

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<char> readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The script cut to the first third of its frames (48 played or recorded, 96 played back at half
// speed), with the extra MEL before its first line that plays frames or starts a recording: by
// then everything the example builds is in the scene. Empty when there is no such line.
std::string prepared(const std::string& script, const std::string& extra)
{
    static const std::regex framesStart(R"(^(for \(\$frame|playbackOptions|quarbhook -bake|.*RecordFlag"\) 1))");
    static const std::regex lastFrame(R"(\$frame <= (48|96);)");
    std::istringstream lines(script);
    std::string out;
    bool inserted = false;
    for (std::string line; std::getline(lines, line);) {
        if (!inserted && std::regex_search(line, framesStart)) {
            out += extra + "\n";
            inserted = true;
        }
        std::smatch m;
        if (std::regex_search(line, m, lastFrame))
            line = m.prefix().str() + "$frame <= " + (m[1] == "48" ? "16" : "32") + ";" + m.suffix().str();
        out += line + "\n";
    }
    return inserted ? out : std::string();
}

// Prints every node of the scene and every connection, in the scene's order.
const char* const kSceneDump =
    "{ string $kxNodes[] = `ls`; print $kxNodes; print `listConnections -c 1 -p 1 $kxNodes`; }";

struct HostRun {
    int status = -1;
    std::string out, err;
};

// Runs kxhost from dir with the plug-in, MEL finding scripts in scriptPath, and the arguments;
// what it prints is kept in stdout.txt and stderr.txt there.
HostRun runKxhost(const fs::path& dir, const std::string& scriptPath, const std::string& arguments)
{
    const std::string command = "cd '" + dir.string() + "' && MAYA_SCRIPT_PATH='" + scriptPath + "' '" +
                                KX_BINARY_DIR + "/kxhost' --plugin '" + KX_BINARY_DIR + "/kolvex.so' " + arguments +
                                " > stdout.txt 2> stderr.txt";
    HostRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readText(dir / "stdout.txt");
    r.err = readText(dir / "stderr.txt");
    return r;
}

// Runs the example's script from dir, as the Makefile runs it: the pictures go to out/NAME.
HostRun runExample(const fs::path& dir, const fs::path& script, const Example& example)
{
    fs::create_directories(dir / "out");
    const std::string source = KX_SOURCE_DIR;
    return runKxhost(dir, source + "/scripts:" + source + "/examples",
                     "--script '" + script.string() + "' " + example.frames + " --snapshot out/" + example.name);
}

std::set<fs::path> filesUnder(const fs::path& root)
{
    std::set<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.insert(fs::relative(e.path(), root));
    return files;
}

// A record file carries the time of its recording: the header's time stamp, whose low half is the
// file id every block repeats. Where each file holds its own id, the two count as equal; every
// other byte must be the same.
::testing::AssertionResult sameRecords(const std::vector<char>& a, const std::vector<char>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " bytes against " << b.size();
    if (a.size() < 8)
        return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "a short file differs";
    char idA[4], idB[4];
    std::memcpy(idA, a.data(), 4);
    std::memcpy(idB, b.data(), 4);
    for (std::size_t i = 0; i < a.size();) {
        if (i + 4 <= a.size() && std::memcmp(&a[i], idA, 4) == 0 && std::memcmp(&b[i], idB, 4) == 0) {
            i += 4;
            continue;
        }
        if (a[i] != b[i])
            return ::testing::AssertionFailure() << "byte " << i << " differs";
        ++i;
    }
    return ::testing::AssertionSuccess();
}

class ExampleRun : public ::testing::TestWithParam<Example> {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    // This process's own folder: two checkouts may run their tests on one machine at once.
    const fs::path scratch = fs::path(KX_BINARY_DIR) / "test_examples" /
                             (std::to_string(getpid()) + "_" + GetParam().name);
};

TEST_P(ExampleRun, AnUnrelatedDeleteChangesNothingItPrintsOrWrites)
{
    const Example& example = GetParam();
    const std::string original =
        readText(fs::path(KX_SOURCE_DIR) / "examples" / (std::string(example.name) + ".mel"));
    const std::string plainScript = prepared(original, kSceneDump);
    const std::string junkScript = prepared(original, kJunk + std::string(kSceneDump));
    ASSERT_FALSE(plainScript.empty()) << "no line of " << example.name << ".mel plays frames";
    const std::string scriptFile = std::string(example.name) + ".mel";
    for (const auto& [folder, text] : {std::make_pair("plain", plainScript), std::make_pair("junk", junkScript)}) {
        fs::create_directories(scratch / folder);
        std::ofstream(scratch / folder / scriptFile, std::ios::binary) << text;
    }

    // The two runs are independent processes, each in its own folder.
    std::future<HostRun> plainRun =
        std::async(std::launch::async, runExample, scratch / "plain", scratch / "plain" / scriptFile, example);
    const HostRun junk = runExample(scratch / "junk", scratch / "junk" / scriptFile, example);
    const HostRun plain = plainRun.get();

    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    ASSERT_EQ(junk.status, 0) << junk.out << junk.err;
    EXPECT_EQ(junk.err.find("kolvex: deleting"), std::string::npos) << junk.err;
    EXPECT_EQ(junk.out, plain.out);
    EXPECT_EQ(junk.err, plain.err);

    const fs::path plainOut = scratch / "plain" / "out", junkOut = scratch / "junk" / "out";
    const std::set<fs::path> files = filesUnder(plainOut);
    ASSERT_EQ(filesUnder(junkOut), files);
    std::size_t pictures = 0;
    std::vector<std::string> differing;
    for (const fs::path& file : files) {
        const std::vector<char> a = readBytes(plainOut / file), b = readBytes(junkOut / file);
        const bool same = file.extension() == ".qrb" ? bool(sameRecords(a, b)) : a == b;
        if (!same)
            differing.push_back(file.string());
        pictures += file.extension() == ".png" ? 1 : 0;
    }
    std::string named;
    for (std::size_t i = 0; i < differing.size() && i < 3; ++i)
        named += " " + differing[i];
    EXPECT_TRUE(differing.empty()) << differing.size() << " of " << files.size() << " files differ:" << named
                                   << (differing.size() > 3 ? " ..." : "");
    EXPECT_GT(pictures, 0u) << "the run drew no frame";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRun, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

// The lines of the README's block that a user puts in a file.
std::string readmeScript()
{
    std::istringstream readme(readText(fs::path(KX_SOURCE_DIR) / "README.md"));
    std::string script;
    bool found = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.find("put these lines in a file") != std::string::npos)
            found = true;
        else if (found && line.rfind("    ", 0) == 0)
            script += line.substr(4) + "\n";
        else if (found && !script.empty())
            break;
    }
    return script;
}

// The README's own commands, put in a file and run as it says: every line works, and the record
// file goes where it says, named as the recording starts and as the playback opens it.
TEST(Readme, TheEffectCommandsRunAsWritten)
{
    const std::string script = readmeScript();
    ASSERT_FALSE(script.empty()) << "the README has no commands to put in a file";

    const fs::path dir = fs::path(KX_BINARY_DIR) / "test_examples" / (std::to_string(getpid()) + "_readme");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "mine.mel") << script;
    const HostRun run = runKxhost(dir, std::string(KX_SOURCE_DIR) + "/scripts", "--script mine.mel");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    const std::string said = "FileName: " + (dir / "plate_quarbData1.qrb").string() + "\n";
    const std::size_t first = run.out.find(said);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(said, first + 1), std::string::npos) << "named once only:\n" << run.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "plate_quarbData1.qrb"));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// Played back as the README says, the first frame shows what was recorded at it: the evaluation
// that ends the recording because the flag is now Play also plays its frame. The slab's damaged
// mesh at frame 1, recorded and then played, is the same mesh.
TEST(Readme, TheFirstPlayedFrameIsTheFrameRecorded)
{
    std::istringstream lines(readmeScript());
    std::string script;
    int frameOnes = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("currentTime 1;", 0) == 0) {
            // The mesh as frame 1 shows it, the first time recorded, the second played.
            const std::string name = ++frameOnes == 1 ? "recorded" : "played";
            line = "currentTime 1; select -r plate_dmgShape1; "
                   "file -force -type \"OBJexport\" -exportSelected \"" + name + ".obj\"; " + line.substr(14);
        }
        script += line + "\n";
    }
    ASSERT_EQ(frameOnes, 2) << "the block records and plays from frame 1";

    const fs::path dir = fs::path(KX_BINARY_DIR) / "test_examples" / (std::to_string(getpid()) + "_readme_first");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "mine.mel") << script;
    const HostRun run = runKxhost(dir, std::string(KX_SOURCE_DIR) + "/scripts", "--script mine.mel");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string recorded = readText(dir / "recorded.obj"), played = readText(dir / "played.obj");
    EXPECT_NE(recorded.find("\nv "), std::string::npos) << "frame 1 shows a mesh:\n" << recorded;
    EXPECT_EQ(played, recorded);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// The debris network of the record example, recording into take.qrb in the folder kxhost runs in.
std::string recordingScene()
{
    const std::string example = readText(fs::path(KX_SOURCE_DIR) / "examples" / "record.mel");
    const std::size_t end = example.find("// Record the 48 frames.");
    std::string scene = example.substr(0, end);
    const std::string out = "FilePath\") \"out\"";
    const std::size_t at = scene.find(out);
    if (end == std::string::npos || at == std::string::npos)
        return std::string();
    scene.replace(at, out.size(), "FilePath\") \".\"");
    const std::string name = "FileName\") \"record\"";
    const std::size_t named = scene.find(name);
    if (named == std::string::npos)
        return std::string();
    scene.replace(named, name.size(), "FileName\") \"take\"");
    return scene + "setAttr controlSurface_quarbData1.RecordFlag 1;\n";
}

// Starts kxhost in dir on the script, its output in stdout.txt; waits until it has printed
// `ready`, sends it `signal`, and returns its exit status (-1 when it did not exit by itself).
int runKxhostUntilSignal(const fs::path& dir, const std::string& script, const std::string& ready, int signal)
{
    const std::string kxhost = std::string(KX_BINARY_DIR) + "/kxhost", plugin = std::string(KX_BINARY_DIR) + "/kolvex.so";
    const std::string scripts = std::string(KX_SOURCE_DIR) + "/scripts:" + KX_SOURCE_DIR + "/examples";
    // Everything the child needs is made before the fork: it only redirects and runs kxhost.
    const int out = open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MAYA_SCRIPT_PATH=", 17) != 0)
            env.emplace_back(*e);
    env.push_back("MAYA_SCRIPT_PATH=" + scripts);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string args[] = {kxhost, "--plugin", plugin, "--script", script};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        execve(kxhost.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out);
    close(err);
    if (child < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (readText(dir / "stdout.txt").find(ready) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// However a kxhost session that records ends (the flag set to Off or Play as its last line, the
// script or the frames to play ending while it records, a SIGTERM or SIGINT), the take is
// finished: the file is the one a recording ended by Off and one more evaluation leaves.
TEST(RecordSession, EveryWayASessionEndsFinishesTheTake)
{
    const std::string scene = recordingScene();
    ASSERT_FALSE(scene.empty()) << "the record example no longer builds its handler as this test expects";
    const std::string frames = "for ($frame = 1; $frame <= 30; $frame++) currentTime $frame;\n";
    const fs::path root = fs::path(KX_BINARY_DIR) / "test_examples" / (std::to_string(getpid()) + "_session");
    fs::remove_all(root);
    auto run = [&](const std::string& name, const std::string& script, const std::string& arguments) {
        const fs::path dir = root / name;
        fs::create_directories(dir);
        std::ofstream(dir / "scene.mel") << script;
        const HostRun r = runKxhost(dir, std::string(KX_SOURCE_DIR) + "/scripts:" + KX_SOURCE_DIR + "/examples",
                                    "--script scene.mel " + arguments);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
        return readBytes(dir / "take.qrb");
    };
    const std::vector<char> finished =
        run("finished", scene + frames + "setAttr controlSurface_quarbData1.RecordFlag 0;\ncurrentTime 31;\n", "");
    const std::int64_t firstSlot = [&] {
        std::int64_t v = 0;
        std::memcpy(&v, finished.data() + 528, 8);
        return v;
    }();
    ASSERT_GT(firstSlot, 0) << "the finished take has its block";

    const std::pair<const char*, std::vector<char>> ended[] = {
        {"Off as the last line", run("off", scene + frames + "setAttr controlSurface_quarbData1.RecordFlag 0;\n", "")},
        {"Play as the last line", run("play", scene + frames + "setAttr controlSurface_quarbData1.RecordFlag 2;\n", "")},
        {"the script ends recording", run("script", scene + frames, "")},
        {"--frames past the script", run("frames", scene, "--frames 1 30")},
    };
    for (const auto& e : ended)
        EXPECT_TRUE(sameRecords(e.second, finished)) << e.first;

    for (int signal : {SIGTERM, SIGINT}) {
        const fs::path dir = root / ("signal" + std::to_string(signal));
        fs::create_directories(dir);
        std::ofstream(dir / "scene.mel") << scene + frames + "print \"recorded\\n\";\nwhile (1) { $frame = 0; }\n";
        EXPECT_EQ(runKxhostUntilSignal(dir, "scene.mel", "recorded\n", signal), 128 + signal)
            << readText(dir / "stdout.txt") << readText(dir / "stderr.txt");
        EXPECT_TRUE(sameRecords(readBytes(dir / "take.qrb"), finished)) << "signal " << signal;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
