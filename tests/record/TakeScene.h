#pragma once
// Take tests for two recording nodes that share the handler "qdh", the first at RecordIndex[0]
// and the second at [1]: the user sequences of record, Off and record again, the check that
// playback shows one take, and the stand-in handler that changes the file id between two
// recorded evaluations. `Scene` names the nodes (kNodes), feeds both the value v at time t under
// a RecordFlag and pulls their outputs (go(t, flag, v)), tells what each shows (shown()), and
// switches its source to another layout (otherLayout(): other sizes, so that the frames of a
// file of it lie elsewhere), pulls one node's outputs alone (pullOnly(i)), and takes a node's
// outputs from the shapes a change of time evaluates (hide(i)).
#include "RecordSource.h"

#include "foundation/OwedBlocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

template <typename Scene> class TakeScene : public Scene {
protected:
    // Times, each with the value both nodes must show there in playback.
    using Played = std::vector<std::pair<double, double>>;

    // Records 100 + t at times 1 to 10, Off, then 200 + t at times 5 to 8 (away from the
    // animation start), Off. Frame 0 is the second take's first time, and PlayBackStart (1)
    // maps to it.
    Played recordOffRecord()
    {
        for (int t = 1; t <= 10; ++t)
            this->go(t, 1, 100 + t);
        this->go(11, 0); // finishes
        this->go(12, 0); // closes
        for (int t = 5; t <= 8; ++t)
            this->go(t, 1, 200 + t);
        this->go(9, 0);
        this->go(10, 0);
        return {{1, 205}, {9, 208}, {2, 206}, {4, 208}};
    }
    // The same, the second take scrubbed back to the animation start after time 7, where it
    // starts over: 300 + t at times 1 to 4.
    Played recordOffRecordScrub()
    {
        for (int t = 1; t <= 10; ++t)
            this->go(t, 1, 100 + t);
        this->go(11, 0);
        this->go(12, 0);
        for (int t = 5; t <= 7; ++t)
            this->go(t, 1, 200 + t);
        for (int t = 1; t <= 4; ++t)
            this->go(t, 1, 300 + t);
        this->go(5, 0);
        this->go(6, 0);
        return {{1, 301}, {8, 304}, {3, 303}, {4, 304}};
    }
    // Plays the file at each time and expects both nodes to show the value recorded for it,
    // every block and frame read without a complaint.
    void expectPlayed(const Played& timesAndValues)
    {
        std::vector<std::pair<double, double>> shown;
        ::testing::internal::CaptureStdout();
        this->go(50, 2); // opens the file for playback
        for (const auto& tv : timesAndValues) {
            this->go(tv.first, 2);
            shown.push_back(this->shown());
        }
        const std::string said = ::testing::internal::GetCapturedStdout();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const double t = timesAndValues[i].first, v = timesAndValues[i].second;
            EXPECT_NEAR(shown[i].first, v, 1e-4) << Scene::kNodes[0] << " at time " << t;
            EXPECT_NEAR(shown[i].second, v, 1e-4) << Scene::kNodes[1] << " at time " << t;
        }
        for (const char* complaint : {"Bad", "damaged", "ERROR"})
            EXPECT_EQ(said.find(complaint), std::string::npos) << said;
    }

    // Points the handler at folder/name.qrb.
    void useFile(const std::filesystem::path& folder, const std::string& name)
    {
        this->ok("setAttr -type \"string\" qdh.FilePath \"" + folder.string() + "\"");
        this->ok("setAttr -type \"string\" qdh.FileName \"" + name + "\"");
    }
    // Gives the record file `to` the file id of `from`, in its header and in every block it
    // points to: two takes written within one second of each other.
    static void shareFileId(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        const std::int64_t stamp = Scene::template at<std::int64_t>(Scene::bytes(from), 0);
        std::vector<char> data = Scene::bytes(to);
        std::memcpy(data.data(), &stamp, 8);
        const std::int32_t id = static_cast<std::int32_t>(stamp & 0xffffffffLL);
        const std::int32_t slots = Scene::template at<std::int32_t>(data, 520);
        for (std::int32_t i = 0; i < slots; ++i) {
            const std::int64_t block = Scene::template at<std::int64_t>(data, 528 + 12 * static_cast<std::size_t>(i));
            ASSERT_GT(block, 0) << "slot " << i;
            std::memcpy(data.data() + block, &id, 4);
        }
        std::ofstream(to, std::ios::binary | std::ios::trunc)
            .write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    // Two takes with one file id: "takes" in the scene folder, 100 + t at times 1 to 6, and
    // folder/name.qrb, in the other layout, 200 + t at times 1 to 4. Then plays the first,
    // showing 103 at time 3.
    void recordTwoTakesOfOneId(const std::filesystem::path& folder, const std::string& name)
    {
        for (int t = 1; t <= 6; ++t)
            this->go(t, 1, 100 + t);
        this->go(7, 0);
        this->go(8, 0);
        std::filesystem::create_directories(folder);
        useFile(folder, name);
        this->otherLayout();
        for (int t = 1; t <= 4; ++t)
            this->go(t, 1, 200 + t);
        this->go(5, 0);
        this->go(6, 0);
        shareFileId(this->scratch / "takes.qrb", folder / (name + ".qrb"));
        useFile(this->scratch, "takes");
        this->go(50, 2);
        this->go(3, 2);
        EXPECT_NEAR(this->shown().first, 103, 1e-4) << Scene::kNodes[0];
        EXPECT_NEAR(this->shown().second, 103, 1e-4) << Scene::kNodes[1];
    }
    // After `switchFiles` has turned the handler to the second take, both nodes show what a fresh
    // playback of it shows, without a complaint.
    void expectTheSecondTakePlayed(const std::function<void()>& switchFiles)
    {
        ::testing::internal::CaptureStdout();
        switchFiles();
        std::vector<std::pair<double, double>> shown;
        for (double t : {4.0, 2.0, 3.0}) {
            this->go(t, 2);
            shown.push_back(this->shown());
        }
        const std::string said = ::testing::internal::GetCapturedStdout();
        const double times[] = {4.0, 2.0, 3.0};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(shown[i].first, 200 + times[i], 1e-4) << Scene::kNodes[0] << " at time " << times[i];
            EXPECT_NEAR(shown[i].second, 200 + times[i], 1e-4) << Scene::kNodes[1] << " at time " << times[i];
        }
        for (const char* complaint : {"Bad", "amaged", "ERROR"})
            EXPECT_EQ(said.find(complaint), std::string::npos) << said;
    }
    // The switches: another FileName while playing; another FileName, the handler Off for one
    // evaluation of its own (the nodes see none), then Play; or another FilePath while playing.
    void switchFileNameWhilePlaying(const std::string& name)
    {
        this->ok("setAttr -type \"string\" qdh.FileName \"" + name + "\"");
    }
    void switchFileNameUnseen(const std::string& name)
    {
        this->ok("setAttr -type \"string\" qdh.FileName \"" + name + "\"");
        this->ok("setAttr qdh.RecordFlag 0");
        this->ok("dgeval qdh.RecordInfo");
    }

    // Records 100 + t at times 1 to 4; the recording ends (RecordFlag Off) in a pass that
    // evaluates node `seen` alone, as a batch script that pulls nothing else does. The other
    // node never sees the write flag, yet its take is in the file when the handler closes it.
    void endSeenByOneNodeThenPlay(int seen)
    {
        for (int t = 1; t <= 4; ++t)
            this->go(t, 1, 100 + t);
        this->ok("setAttr qdh.RecordFlag 0");
        this->pullOnly(seen);
        expectPlayed({{1, 101}, {4, 104}, {2, 102}});
    }

    // Records 100 + t at times 1 to 6 and ends the recording with `end`, with no evaluation after
    // it; the scene then ends (`file -f -new`). The file, played in a fresh scene, holds both
    // nodes' takes, every frame as recorded.
    void expectEndedTakePlayed(const std::function<void()>& end)
    {
        for (int t = 1; t <= 6; ++t)
            this->go(t, 1, 100 + t);
        end();
        this->ok("file -f -new");
        const std::filesystem::path file = this->scratch / "takes.qrb";
        const std::vector<char> kept = Scene::bytes(file);
        this->SetUp();
        std::ofstream(file, std::ios::binary).write(kept.data(), static_cast<std::streamsize>(kept.size()));
        expectPlayed({{1, 101}, {6, 106}, {3, 103}, {2, 102}, {5, 105}, {4, 104}});
    }
    // The ways a recording ends that the scene can show, each followed by the end of the scene.
    void expectEveryEndingPlayed()
    {
        const std::pair<const char*, std::function<void()>> endings[] = {
            {"Off, no evaluation", [this] { this->ok("setAttr qdh.RecordFlag 0"); }},
            {"Play, no evaluation", [this] { this->ok("setAttr qdh.RecordFlag 2"); }},
            {"Off, one evaluation", [this] { this->go(7, 0); }},
            {"handler deleted", [this] { this->ok("delete qdh"); }},
            {"handler deleted, one evaluation", [this] {
                 this->ok("delete qdh");
                 this->feed(107);
                 this->ok("currentTime 7");
                 this->shown();
             }},
            {"the scene ends", [] {}},
        };
        for (const auto& ending : endings) {
            SCOPED_TRACE(ending.first);
            this->ok("file -f -new");
            this->SetUp();
            expectEndedTakePlayed(ending.second);
        }
    }

    // The header slot field of node i in the file (0 when the node wrote no block).
    std::int64_t slotOf(const std::filesystem::path& file, int i)
    {
        return Scene::template at<std::int64_t>(Scene::bytes(file), 528 + 12 * static_cast<std::size_t>(i));
    }
    // Records 100 + t at times 1 to 6 with both nodes; then node `seen` alone (the other one no
    // longer evaluated) records 300 + t at times 1 to 4, the recording started over at the
    // animation start. The other node's frames belong to the take abandoned there: its slot
    // stays empty, whether or not the clock ticked between, and `seen` plays its new take.
    void expectARestartAbandonsTheTakeBefore(int seen)
    {
        for (int t = 1; t <= 6; ++t)
            this->go(t, 1, 100 + t);
        this->hide(1 - seen);
        for (int t = 1; t <= 4; ++t)
            goOnly(seen, t, 1, 300 + t);
        goOnly(seen, 5, 0);
        EXPECT_EQ(slotOf(this->scratch / "takes.qrb", 1 - seen), 0) << Scene::kNodes[1 - seen];
        EXPECT_NE(slotOf(this->scratch / "takes.qrb", seen), 0) << Scene::kNodes[seen];
        this->go(50, 2);
        for (int t = 1; t <= 4; ++t) {
            this->go(t, 2);
            const std::pair<double, double> shown = this->shown();
            EXPECT_NEAR(seen == 0 ? shown.first : shown.second, 300 + t, 1e-4) << "time " << t;
        }
    }
    // The nodes are fed v at time t under the flag, and node i alone is pulled.
    void goOnly(int i, double t, int flag, double v = -1.0)
    {
        this->feed(v);
        this->ok("setAttr qdh.RecordFlag " + std::to_string(flag));
        this->ok("currentTime " + std::to_string(t));
        this->pullOnly(i);
    }

    // Both nodes take their record from a kxRecordSource and their slots from TwoSlotFiles.
    void standIn()
    {
        KxRecordSource::begin();
        this->ok("createNode kxRecordSource -n rec");
        this->ok("connectAttr time1.outTime rec.time");
        for (int i = 0; i < 2; ++i) {
            const std::string node = Scene::kNodes[i];
            this->ok("connectAttr -f rec.info " + node + ".RecordInfo");
            this->ok("disconnectAttr qdh.RecordIndex[" + std::to_string(i) + "] " + node + ".RecordIndex");
            this->ok("setAttr " + node + ".RecordIndex " + std::to_string(TwoSlotFiles::kSlots[i]));
        }
    }
    void TearDown() override
    {
        KxRecordSource::infoObject = MObject();
        Scene::TearDown();
    }
    // Through the stand-in: records 100 + t at times 1 to 3 into a file of id 11, then 200 + t at
    // times 4 and 5 into one of id 22 with no evaluation that does not record between, and
    // finishes at time 6. Returns the second file.
    std::FILE* recordIntoTwoFiles()
    {
        std::FILE* first = files.make(11);
        KxRecordSource::publish(first, 11, RecordData::kRecording);
        for (int t = 1; t <= 3; ++t)
            this->go(t, 0, 100 + t);
        std::FILE* second = files.make(22);
        KxRecordSource::publish(second, 22, RecordData::kRecording);
        for (int t = 4; t <= 5; ++t)
            this->go(t, 0, 200 + t);
        KxRecordSource::publish(second, 22, RecordData::kFinished, true);
        this->go(6, 0);
        return second;
    }
    // Through the stand-in: records 100 + t at times 1 to 3 into take 1 of a file, then the file's
    // take becomes 2 (its header rewritten) with no evaluation of the nodes, and the handler
    // finishes take 2. The nodes' frames are of take 1: nothing is written for them.
    void expectAnOlderTakeNotWritten()
    {
        std::FILE* file = files.make(11);
        KxRecordSource::publish(file, 11, RecordData::kRecording, false, 1);
        for (int t = 1; t <= 3; ++t)
            this->go(t, 0, 100 + t);
        KxRecordSource::publish(file, 11, RecordData::kRecording, false, 2);
        std::fseek(file, 0, SEEK_END);
        OwedBlocks::collect(1, 2, file, 11, RecordFile::headerBytes(2));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(TwoSlotFiles::blockAt(file, i), 0) << Scene::kNodes[i];
        // A frame of take 2 is owed to take 2, and written as it finishes.
        this->go(4, 0, 104);
        std::fseek(file, 0, SEEK_END);
        OwedBlocks::collect(1, 2, file, 11, RecordFile::headerBytes(2));
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(TwoSlotFiles::blockAt(file, i), 0) << Scene::kNodes[i];
    }
    TwoSlotFiles files;
};
