// What the QuarbDataHandler does with a record path that is no record file (a named pipe, a
// device, a directory) and with RecordFlag values that only look like its modes in their low
// bits: the file is never opened, never truncated, and the user is told why.
#include "RecordFixture.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<char>;

class RecordFileSafety : public RecordScene {
protected:
    std::filesystem::path file(const std::string& name) { return scratch / (name + ".qrb"); }

    // The handler's state and what it printed after one evaluation with `flag`.
    std::pair<RecordData, std::string> stepSaying(const std::string& name, int flag, double t)
    {
        ::testing::internal::CaptureStdout();
        const RecordData r = step(name, flag, t);
        return {r, ::testing::internal::GetCapturedStdout()};
    }
};

// A RecordFlag is the whole number set on it: 65537 is not Record, 65538 not Play, 65540 does
// not raise the write flag. Each acts as Off, so an existing recording keeps every byte.
TEST_F(RecordFileSafety, FlagValuesBeyondSixteenBitsActAsOff)
{
    handler("qdh", "kept");
    step("qdh", 1, 5);
    step("qdh", 0, 6);
    step("qdh", 0, 7);
    Bytes recorded = bytes(file("kept"));
    ASSERT_EQ(recorded.size(), 524u);
    recorded.resize(82836, 'x'); // a recording with blocks and frames after its header
    {
        std::ofstream out(file("kept"), std::ios::binary | std::ios::trunc);
        out.write(recorded.data(), static_cast<std::streamsize>(recorded.size()));
    }
    const std::pair<int, const char*> flags[] = {{65537, "Record + 65536"}, {65538, "Play + 65536"},
                                                 {65540, "4 + 65536"},      {-65535, "Record - 65536"},
                                                 {131073, "Record + 131072"}};
    double t = 8;
    for (const auto& f : flags) {
        const RecordData r = step("qdh", f.first, t++);
        EXPECT_EQ(r.state, RecordData::kOff) << f.second;
        EXPECT_EQ(r.stream, nullptr) << f.second;
        EXPECT_FALSE(r.writeFlag) << f.second;
        EXPECT_EQ(bytes(file("kept")), recorded) << f.second << ": the recording is untouched";
    }
}

// The bake command passes its number through to RecordFlag: the same whole value reaches it.
TEST_F(RecordFileSafety, BakeCommandWithAWideNumberLeavesTheRecordingAlone)
{
    ok("nurbsPlane -n plate -w 4 -u 2 -v 2 -ch 0");
    ok("select -r plate");
    ok("quarbhook -newquarb");
    const std::string handlerName = "plate_quarbData1";
    ok("setAttr -type \"string\" " + handlerName + ".FilePath \"" + scratch.string() + "\"");
    ok("setAttr -type \"string\" " + handlerName + ".FileName \"baked\"");
    {
        std::ofstream out(file("baked"), std::ios::binary);
        out << std::string(82836, 'y');
    }
    ok("quarbhook -bake plate 65537");
    ok("currentTime 2");
    ok("currentTime 3");
    EXPECT_EQ(record(handlerName).state, RecordData::kOff);
    EXPECT_EQ(std::filesystem::file_size(file("baked")), 82836u);
}

// Paths that are no regular file are refused before they are opened, in both modes, with the
// reason; a pipe held open by this test would otherwise take the header or yield no file size.
TEST_F(RecordFileSafety, PathsThatAreNoRegularFileAreNeverOpened)
{
    const std::filesystem::path pipe = file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    // Held open for reading and writing, so that an open of the pipe cannot block this test.
    const int held = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    std::filesystem::create_symlink("/dev/zero", file("device"));
    std::filesystem::create_directory(file("folder"));

    struct Case {
        const char* name;
        int flag;
        const char* reason;
    };
    const Case cases[] = {{"pipe", 2, "not a regular file"},   {"pipe", 1, "not a regular file"},
                          {"device", 2, "not a regular file"}, {"device", 1, "not a regular file"},
                          {"folder", 2, "is a directory"},     {"folder", 1, "is a directory"}};
    double t = 5;
    for (const Case& c : cases) {
        const std::string node = std::string("h_") + c.name + std::to_string(c.flag);
        handler(node, c.name);
        const auto [r, said] = stepSaying(node, c.flag, t++);
        const std::string what = std::string(c.name) + " with RecordFlag " + std::to_string(c.flag);
        EXPECT_EQ(r.state, RecordData::kOff) << what;
        EXPECT_EQ(r.stream, nullptr) << what;
        EXPECT_NE(said.find(c.reason), std::string::npos) << what << ": " << said;
        EXPECT_EQ(said.find("too short"), std::string::npos) << what << ": " << said;
        step(node, 0, t++);
    }
    char probe = 0;
    EXPECT_EQ(::read(held, &probe, 1), -1) << "nothing was written into the pipe";
    ::close(held);
    EXPECT_TRUE(std::filesystem::is_directory(file("folder")));
}

} // namespace
