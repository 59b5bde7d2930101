/*
 * Gives each test an empty scene with fixed units in the one shared MEL interpreter, and collects
 * the error messages it prints. Tests send MEL through helpers that expect success or failure;
 * these record a failed check and let the test go on.
 */
#pragma once
// A fresh scene in the host interpreter, with helpers that run MEL and check its results.
#include "mel/MelHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Error)
                errors += text + "\n";
        });
        ASSERT_TRUE(host().run("file -f -new", false).ok);
        ASSERT_TRUE(host().run("currentUnit -l cm -a deg -t film", false).ok);
    }
    void TearDown() override
    {
        host().run("currentUnit -l cm -a deg -t film", false);
        // The interpreter outlives the fixture, and the callback holds this, so it must be taken
        // out before the fixture is destroyed.
        host().interp().setOutput(nullptr);
    }
    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }

    kx::mel::MelValue ok(const std::string& text)
    {
        kx::mel::MelRunResult r = host().run(text, true);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value;
    }
    std::vector<double> numbers(const std::string& text)
    {
        const kx::mel::MelValue v = ok(text);
        std::vector<double> out;
        for (size_t i = 0; i < v.arraySize(); ++i)
            out.push_back(v.element(i).asFloat());
        return out;
    }
    // Expects the command to fail with an error containing part. An empty part is found in any
    // string, so it checks the failure alone.
    void fails(const std::string& text, const std::string& part)
    {
        kx::mel::MelRunResult r = host().run(text, true);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find(part), std::string::npos) << text << " -> " << r.error;
    }
    std::string errors;
};
