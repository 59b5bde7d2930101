// The QuarbDataHandler node: the header and slot table it writes, its Off/Record/Play states
// and write flag, path resolution, and what it does with a file it cannot trust.
#include "RecordFixture.h"

#include "foundation/RecordFile.h"

#include <maya/MFnPluginData.h>

#include <chrono>
#include <cstdio>

namespace {

using Bytes = std::vector<char>;

class QuarbDataHandler : public RecordScene {
protected:
    std::filesystem::path file(const std::string& name) { return scratch / (name + ".qrb"); }
};

TEST_F(QuarbDataHandler, HeaderWithoutConsumersIs524Bytes)
{
    handler("qdh", "empty");
    const RecordData r = step("qdh", 1, 5);
    EXPECT_EQ(r.state, RecordData::kRecording);
    ASSERT_NE(r.stream, nullptr);
    EXPECT_EQ(r.headerBytes, 524);
    step("qdh", 0, 6); // finishes (state 3)
    step("qdh", 0, 7); // closes
    const Bytes data = bytes(file("empty"));
    ASSERT_EQ(data.size(), 524u);
    EXPECT_EQ(at<std::int32_t>(data, 8), 17);
    EXPECT_EQ(at<std::int32_t>(data, 520), 0);
    EXPECT_EQ(at<std::int32_t>(data, 0), r.fileId);
    for (std::size_t i = 12; i < 520; ++i)
        ASSERT_EQ(data[i], 0) << "reserved byte " << i;
}

TEST_F(QuarbDataHandler, SlotsFollowTheLogicalIndicesOfRecordIndex)
{
    handler("qdh", "slots");
    ok("createNode DebrisEmit -n e0");
    ok("createNode DebrisEmit -n e3");
    ok("connectAttr qdh.RecordIndex[0] e0.RecordIndex");
    ok("connectAttr qdh.RecordIndex[3] e3.RecordIndex");
    step("qdh", 1, 5);
    EXPECT_EQ(intValue("qdh.RecordIndex[0]"), 528);
    EXPECT_EQ(intValue("qdh.RecordIndex[3]"), 540);
    step("qdh", 0, 6);
    step("qdh", 0, 7);
    const Bytes data = bytes(file("slots"));
    ASSERT_EQ(data.size(), 548u);
    EXPECT_EQ(at<std::int32_t>(data, 520), 2);
    EXPECT_EQ(at<std::int32_t>(data, 524), 0);
    EXPECT_EQ(at<std::int64_t>(data, 528), 0);
    EXPECT_EQ(at<std::int32_t>(data, 536), 3);
    EXPECT_EQ(at<std::int64_t>(data, 540), 0);
}

TEST_F(QuarbDataHandler, StatesAndTheWriteFlag)
{
    handler("qdh", "states");
    // Record -> Off: the take is finished (every block written) and the file closed at once.
    const RecordData first = step("qdh", 1, 5);
    EXPECT_EQ(first.state, RecordData::kRecording);
    EXPECT_NE(first.take, 0u);
    RecordData r = step("qdh", 0, 6);
    EXPECT_EQ(r.state, RecordData::kOff);
    EXPECT_FALSE(r.writeFlag);
    EXPECT_EQ(r.stream, nullptr);
    EXPECT_EQ(r.take, 0u);

    // Record -> Off for one evaluation -> Record: a new take at once, with a new take number.
    step("qdh", 1, 8);
    EXPECT_EQ(step("qdh", 0, 9).state, RecordData::kOff);
    r = step("qdh", 1, 10);
    EXPECT_EQ(r.state, RecordData::kRecording);
    EXPECT_GT(r.take, first.take);

    // Record -> Play: the take finished and the file opened for reading in one evaluation.
    const RecordData recording = step("qdh", 1, 12);
    r = step("qdh", 2, 13);
    EXPECT_EQ(r.state, RecordData::kPlaying);
    EXPECT_FALSE(r.writeFlag);
    EXPECT_EQ(r.fileId, recording.fileId);

    // Record -> 4: finished with the file open; 4 again raises the flag into it; Record then
    // starts a new take.
    const RecordData third = step("qdh", 1, 14);
    r = step("qdh", 4, 15);
    EXPECT_EQ(r.state, RecordData::kFinished);
    EXPECT_FALSE(r.writeFlag) << "the finishing evaluation has written every block";
    EXPECT_NE(r.stream, nullptr);
    r = step("qdh", 4, 16);
    EXPECT_EQ(r.state, RecordData::kFinished);
    EXPECT_TRUE(r.writeFlag);
    r = step("qdh", 1, 17);
    EXPECT_EQ(r.state, RecordData::kRecording);
    EXPECT_GT(r.take, third.take);

    // 4 while Off raises the flag without a stream.
    step("qdh", 0, 18);
    r = step("qdh", 4, 19);
    EXPECT_EQ(r.state, RecordData::kOff);
    EXPECT_TRUE(r.writeFlag);
    EXPECT_EQ(r.stream, nullptr);
}

TEST_F(QuarbDataHandler, PassingTheAnimationStartRewritesTheHeader)
{
    handler("qdh", "restart");
    ok("createNode DebrisEmit -n e0");
    ok("setAttr e0.ActiveFlag 0");
    ok("connectAttr qdh.RecordIndex[0] e0.RecordIndex");
    ok("playbackOptions -ast 1");
    const RecordData first = step("qdh", 1, 3);
    // A consumer's block offset patched into the slot, and data after the header.
    std::fseek(first.stream, 528, SEEK_SET);
    const std::int64_t stale = 1000;
    std::fwrite(&stale, 8, 1, first.stream);
    std::fseek(first.stream, 0, SEEK_END);
    std::fwrite("data", 1, 4, first.stream);
    const RecordData again = step("qdh", 1, 1);
    EXPECT_EQ(again.state, RecordData::kRecording);
    EXPECT_GE(again.fileId, first.fileId);
    EXPECT_EQ(again.opening, first.opening);
    EXPECT_GT(again.take, first.take) << "another take, whatever the clock says";
    step("qdh", 0, 2);
    step("qdh", 0, 3);
    const Bytes data = bytes(file("restart"));
    EXPECT_EQ(at<std::int64_t>(data, 528), 0) << "the new header forgets the old block";
    EXPECT_EQ(data.size(), 536u + 4u) << "the file is not truncated";
}

TEST_F(QuarbDataHandler, EmptyFileNameTakesTheNodeName)
{
    handler("qdh", "");
    ok("setAttr -type \"string\" qdh.FileName \"\"");
    step("qdh", 1, 5);
    step("qdh", 0, 6);
    step("qdh", 0, 7);
    EXPECT_TRUE(std::filesystem::exists(file("qdh")));
    EXPECT_EQ(ok("getAttr qdh.FileName"), "qdh");
}

TEST_F(QuarbDataHandler, RelativeFilePathResolvesUnderTheWorkspace)
{
    std::filesystem::create_directories(scratch / "records");
    ok("workspace -o \"" + scratch.string() + "\"");
    handler("qdh", "relative");
    ok("setAttr -type \"string\" qdh.FilePath \"records\"");
    step("qdh", 1, 5);
    step("qdh", 0, 6);
    step("qdh", 0, 7);
    EXPECT_TRUE(std::filesystem::exists(scratch / "records" / "relative.qrb"));
}

// The record file's path joins directory and name with one separator, whatever FilePath ends
// with (an empty one is the workspace root), and the handler names the file as a recording starts
// and again as a playback opens it.
TEST_F(QuarbDataHandler, TheRecordFileIsNamedWithOneSeparatorWhenRecordingAndPlaying)
{
    const std::string workspace = ok("workspace -fullName");
    std::filesystem::create_directories(scratch / "records");
    ok("workspace -o \"" + scratch.string() + "\"");
    const std::pair<std::string, std::filesystem::path> cases[] = {
        {"", scratch / "h0.qrb"},
        {"records/", scratch / "records" / "h1.qrb"},
        {scratch.string() + "/records/", scratch / "records" / "h2.qrb"},
        {scratch.string() + "/records", scratch / "records" / "h3.qrb"},
    };
    double t = 5;
    int index = 0;
    for (const auto& [filePath, expected] : cases) {
        const std::string name = "h" + std::to_string(index++);
        handler(name, "");
        ok("setAttr -type \"string\" " + name + ".FilePath \"" + filePath + "\"");
        const std::string said = "FileName: " + expected.string() + "\n";
        ::testing::internal::CaptureStdout();
        step(name, 1, t++);
        const std::string recording = ::testing::internal::GetCapturedStdout();
        step(name, 0, t++);
        step(name, 0, t++);
        EXPECT_TRUE(std::filesystem::is_regular_file(expected)) << "FilePath \"" << filePath << "\"";
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(step(name, 2, t++).state, RecordData::kPlaying) << "FilePath \"" << filePath << "\"";
        const std::string playing = ::testing::internal::GetCapturedStdout();
        step(name, 0, t++);
        EXPECT_NE(recording.find(said), std::string::npos) << "FilePath \"" << filePath << "\": " << recording;
        EXPECT_NE(playing.find(said), std::string::npos) << "FilePath \"" << filePath << "\": " << playing;
    }
    ok("workspace -o \"" + workspace + "\"");
}

TEST_F(QuarbDataHandler, SceneTextNeverReachesMelOrLeavesTheDirectory)
{
    handler("qdh", "safe");
    ok("global int $kxInjected = 0;");
    ok("setAttr -type \"string\" qdh.FilePath \"\\\"; $kxInjected = 1; \\\"\"");
    ::testing::internal::CaptureStdout();
    step("qdh", 1, 5);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok("$kxInjected = $kxInjected;"), "0");
    EXPECT_NE(out.find("Can NOT find directory"), std::string::npos);

    const std::pair<const char*, const char*> refused[] = {{"../escape", "a path"}, {"sub/name", "a separator"},
                                                           {"..", "the parent"}, {".", "the folder itself"},
                                                           {"a\\\\b", "a backslash"}};
    for (const auto& name : refused) {
        ok("setAttr qdh.RecordFlag 0");
        ok("currentTime 6");
        handler("h" + std::to_string(&name - refused), name.first);
        ::testing::internal::CaptureStdout();
        const RecordData r = step("h" + std::to_string(&name - refused), 1, 7);
        const std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.state, RecordData::kOff) << name.second;
        EXPECT_NE(said.find("FileName must name a file"), std::string::npos) << name.second;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.parent_path() / "escape.qrb"));

    // Two dots inside a name are part of the name.
    ok("setAttr h0.RecordFlag 0");
    ok("currentTime 8");
    handler("dots", "v1..2");
    EXPECT_EQ(step("dots", 1, 9).state, RecordData::kRecording);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch / "v1..2.qrb"));
}

// Files the reader must refuse: the node prints why, closes the file and returns to Off.
TEST_F(QuarbDataHandler, RefusesFilesItCannotTrust)
{
    Bytes good(548, 0);
    const std::int64_t stamp = 1234;
    std::memcpy(good.data(), &stamp, 8);
    const std::int32_t version = 17, count = 2, zero = 0, three = 3;
    std::memcpy(good.data() + 8, &version, 4);
    std::memcpy(good.data() + 520, &count, 4);
    std::memcpy(good.data() + 524, &zero, 4);
    std::memcpy(good.data() + 536, &three, 4);

    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    auto with = [&](std::size_t offset, std::int64_t v, std::size_t width) {
        Bytes b = good;
        std::memcpy(b.data() + offset, &v, width);
        return b;
    };
    const std::vector<Case> cases = {
        {"version 16", with(8, 16, 4), "requires version 1.7"},
        {"empty file", Bytes(), "too short"},
        {"cut in the stamp", Bytes(good.begin(), good.begin() + 6), "too short"},
        {"cut before N", Bytes(good.begin(), good.begin() + 300), "too short"},
        {"negative N", with(520, -1, 4), "slot table"},
        {"huge N", with(520, 0x7fffffff, 4), "slot table"},
        {"N one too many", with(520, 3, 4), "slot table"},
        {"cut in a slot", Bytes(good.begin(), good.begin() + 540), "slot table"},
        {"offset into the header", with(528, 100, 8), "outside the file"},
        {"offset past the end", with(540, 4096, 8), "outside the file"},
        {"offset at the end", with(540, 548, 8), "outside the file"},
        {"negative offset", with(540, -528, 8), "outside the file"},
    };
    ok("createNode DebrisEmit -n e0");
    ok("setAttr e0.ActiveFlag 0");
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "bad" + std::to_string(n++);
        {
            std::ofstream out(file(name), std::ios::binary);
            out.write(c.data.data(), static_cast<std::streamsize>(c.data.size()));
        }
        handler(name, name);
        ok("connectAttr -f " + name + ".RecordIndex[3] e0.RecordIndex");
        ::testing::internal::CaptureStdout();
        const RecordData r = step(name, 2, 5 + n);
        const std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.state, RecordData::kOff) << c.what;
        EXPECT_EQ(r.stream, nullptr) << c.what;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(intValue(name + ".RecordIndex[3]"), 0) << c.what << ": no offset is published";
    }

    // The good file plays; an element without a slot keeps its value, the others still match.
    {
        std::ofstream out(file("good"), std::ios::binary);
        Bytes b = with(540, 548, 8);
        b.resize(600, 0);
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    handler("good", "good");
    ok("createNode DebrisEmit -n e1");
    ok("setAttr e1.ActiveFlag 0");
    ok("connectAttr -f good.RecordIndex[1] e1.RecordIndex");
    ok("connectAttr -f good.RecordIndex[3] e0.RecordIndex");
    const RecordData r = step("good", 2, 50);
    EXPECT_EQ(r.state, RecordData::kPlaying);
    EXPECT_EQ(r.fileId, 1234);
    EXPECT_EQ(intValue("good.RecordIndex[1]"), 0);
    EXPECT_EQ(intValue("good.RecordIndex[3]"), 548);
}

// A file the reader refuses stays refused until it changes: playing it evaluation after
// evaluation says why once, not at every evaluation. Another file, or the same file written
// again, is read (and, bad, reported) afresh.
TEST_F(QuarbDataHandler, ARefusedFileIsReportedOncePerFileChange)
{
    auto write = [&](const std::string& name, std::int64_t slotOffset, std::int32_t version) {
        Bytes b(560, 0);
        const std::int64_t stamp = 77;
        const std::int32_t count = 1, index = 0;
        std::memcpy(b.data(), &stamp, 8);
        std::memcpy(b.data() + 8, &version, 4);
        std::memcpy(b.data() + 520, &count, 4);
        std::memcpy(b.data() + 524, &index, 4);
        std::memcpy(b.data() + 528, &slotOffset, 8);
        std::ofstream(file(name), std::ios::binary | std::ios::trunc)
            .write(b.data(), static_cast<std::streamsize>(b.size()));
        // A modification time of its own, however fast the test writes.
        static int written = 0;
        std::filesystem::last_write_time(file(name), std::filesystem::file_time_type::clock::now() +
                                                         std::chrono::seconds(++written));
    };
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    handler("h", "cut");
    ok("createNode DebrisEmit -n e0");
    ok("setAttr e0.ActiveFlag 0");
    ok("connectAttr h.RecordIndex[0] e0.RecordIndex");
    const std::string cut = "Bad QuarbCode File: a header slot points outside the file";
    const std::string version = "Incorrect QuarbCode File Format";
    double t = 1;
    auto play = [&](int evaluations) {
        ::testing::internal::CaptureStdout();
        for (int i = 0; i < evaluations; ++i)
            EXPECT_EQ(step("h", 2, t++).state, RecordData::kOff);
        return ::testing::internal::GetCapturedStdout();
    };

    write("cut", 4096, 17);
    std::string said = play(52);
    EXPECT_EQ(count(said, cut), 1) << said;
    write("cut", 8192, 17); // written again, still damaged
    said = play(5);
    EXPECT_EQ(count(said, cut), 1) << said;
    write("old", 600, 16);
    ok("setAttr -type \"string\" h.FileName \"old\"");
    said = play(5);
    EXPECT_EQ(count(said, version), 1) << said;
    EXPECT_EQ(count(said, cut), 0) << said;
    ok("setAttr -type \"string\" h.FileName \"cut\"");
    said = play(3);
    EXPECT_EQ(count(said, cut), 1) << said << ": another file was refused in between";

    write("cut", 0, 17); // mended: no block yet, but nothing outside the file
    EXPECT_EQ(step("h", 2, t++).state, RecordData::kPlaying);
}

// Two handlers of the scene never write one file: the second is refused, both named, and the
// first one's take goes on.
TEST_F(QuarbDataHandler, AFileAnotherHandlerRecordsIntoIsRefused)
{
    handler("first", "shared");
    handler("second", "shared");
    EXPECT_EQ(step("first", 1, 1).state, RecordData::kRecording);
    ::testing::internal::CaptureStdout();
    const RecordData refused = step("second", 1, 2);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused.state, RecordData::kOff);
    EXPECT_NE(said.find("first is recording into it; second records nothing"), std::string::npos) << said;
    EXPECT_EQ(step("first", 1, 3).state, RecordData::kRecording);
    // Finished, the file is free for another take.
    step("first", 0, 4);
    EXPECT_EQ(step("second", 1, 5).state, RecordData::kRecording);
}

// A file played while another take is recorded into it is read afresh at the next evaluation:
// what the consumers kept of its old bytes belongs to another opening.
TEST_F(QuarbDataHandler, AFileRewrittenWhileItPlaysIsReadAfresh)
{
    handler("player", "live");
    handler("writer", "live");
    step("player", 1, 1);
    step("player", 0, 2);
    const RecordData played = step("player", 2, 3);
    ASSERT_EQ(played.state, RecordData::kPlaying);
    EXPECT_EQ(step("player", 2, 4).opening, played.opening) << "an unchanged file stays open";
    ok("createNode DebrisEmit -n e0");
    ok("setAttr e0.ActiveFlag 0");
    ok("connectAttr writer.RecordIndex[0] e0.RecordIndex");
    step("writer", 1, 5);
    step("writer", 0, 6);
    std::filesystem::last_write_time(file("live"), std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    const RecordData again = step("player", 2, 7);
    EXPECT_EQ(again.state, RecordData::kPlaying);
    EXPECT_NE(again.opening, played.opening);
}

// An open that fails says why, once, until the path changes.
TEST_F(QuarbDataHandler, AFailedOpenSaysWhyOnce)
{
    handler("qdh", "missing");
    ok("setAttr -type \"string\" qdh.FilePath \"" + (scratch / "no" / "such").string() + "\"");
    ::testing::internal::CaptureStdout();
    for (int t = 1; t <= 5; ++t)
        EXPECT_EQ(step("qdh", 1, t).state, RecordData::kOff);
    std::string said = ::testing::internal::GetCapturedStdout();
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(said, "-- FAILED: No such file or directory"), 1) << said;
    EXPECT_EQ(count(said, "OPEN FOR WRITE: "), 1) << said;
    EXPECT_EQ(count(said, "Can NOT find directory"), 1) << said;
    ok("setAttr -type \"string\" qdh.FileName \"other\"");
    ::testing::internal::CaptureStdout();
    step("qdh", 1, 6);
    step("qdh", 1, 7);
    said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(said, "OPEN FOR WRITE: "), 1) << "another path is said again:\n" << said;
}

} // namespace
