#pragma once
// Take tests for two recording nodes that share the handler "qdh", the first at RecordIndex[0]
// and the second at [1]: the user sequences of record, Off and record again, the check that
// playback shows one take, and the stand-in handler that changes the file id between two
// recorded evaluations. `Scene` names the nodes (kNodes), feeds both the value v at time t under
// a RecordFlag and pulls their outputs (go(t, flag, v)), and tells what each shows (shown()).
#include "RecordSource.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    TwoSlotFiles files;
};
