#pragma once
// The host's MEL interpreter with a fresh scene, the plug-in's scripts on the script path and
// the messages captured.
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class PluginScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        host().interp().setScriptPath({std::string(KX_SOURCE_DIR) + "/scripts"});
        host().interp().setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Print) printed += text;
            else if (kind == kx::mel::MelMessage::Error) errors += text + "\n";
            else messages += text + "\n";
        });
        ASSERT_TRUE(run("file -f -new").ok);
    }
    void TearDown() override { host().interp().setOutput(nullptr); }

    static kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
    kx::mel::MelRunResult run(const std::string& text) { return host().run(text, true); }
    // Runs MEL that must succeed and returns its result as text.
    std::string ok(const std::string& text)
    {
        kx::mel::MelRunResult r = run(text);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asString();
    }
    std::vector<std::string> list(const std::string& text)
    {
        kx::mel::MelRunResult r = run(text);
        EXPECT_TRUE(r.ok) << text << "\n" << errors;
        return r.value.asStringArray();
    }
    bool exists(const std::string& node) { return ok("objExists " + node) == "1"; }

    std::string printed, errors, messages;
};
