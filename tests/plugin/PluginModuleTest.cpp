// The built module, loaded and unloaded through MEL the way kxhost and Maya load it.
#include "PluginFixture.h"

#include "BuildConfig.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

const std::string kModule = std::string(KX_BINARY_DIR) + "/kolvex.so";

TEST_F(PluginScene, TheModuleLoadsThroughMelAndUnloadsCleanly)
{
    ok("loadPlugin \"" + kModule + "\"");
    const std::vector<std::string> data = {"DebrisData",    "BakeData",       "RecordData",   "DebrisSolverData",
                                           "RigidBodyData", "ConstraintData", "ExplosiveData"};
    EXPECT_EQ(list("pluginInfo -q -data kolvex"), data);
    EXPECT_EQ(ok("pluginInfo -q -version kolvex"), "kolvex 1.7 (Build R4)");
    EXPECT_EQ(ok("global int $QK_RampVersion; $QK_RampVersion"), std::to_string(KOLVEX_RAMP_VERSION));
    EXPECT_TRUE(errors.empty()) << errors;

    ok("unloadPlugin kolvex");
    EXPECT_EQ(ok("pluginInfo -q -loaded kolvex"), "0");
    EXPECT_EQ(kx::dg::Registry::instance().findData(0x107380), nullptr);
}

TEST(PluginModule, ExportsTheApiVersionItWasBuiltFor)
{
    void* handle = ::dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    const char* version = static_cast<const char*>(::dlsym(handle, "MApiVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, KOLVEX_API_VERSION_STRING);
    EXPECT_NE(::dlsym(handle, "initializePlugin"), nullptr);
    EXPECT_NE(::dlsym(handle, "uninitializePlugin"), nullptr);
    ::dlclose(handle);
}

} // namespace

namespace {

// kxhost as `make demo` runs it: the plug-in's scripts found through MAYA_SCRIPT_PATH.
TEST(PluginModule, KxhostLoadsItWithItsScriptsAndUnloadsIt)
{
    const std::string outFile = ::testing::TempDir() + "/kolvex_kxhost_" + std::to_string(getpid()) + ".txt";
    const std::string cmd = "MAYA_SCRIPT_PATH=" + std::string(KX_SOURCE_DIR) + "/scripts " + KX_BINARY_DIR +
                            "/kxhost --quiet --plugin " + kModule +
                            " -c 'print ($QK_RampVersion + \" \" + size(`pluginInfo -q -data kolvex`) + \"\\n\")'"
                            " -c 'print (\"[\" + $QK_CURRENTRIGIDSOLVER + \"]\\n\")'"
                            " -c 'unloadPlugin kolvex; print (`pluginInfo -q -loaded kolvex` + \"\\n\")'"
                            " > " + outFile + " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(outFile);
    std::stringstream out;
    out << in.rdbuf();
    std::remove(outFile.c_str());
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_EQ(out.str(), std::to_string(KOLVEX_RAMP_VERSION) + " 7\n[]\n0\n");
}

} // namespace
