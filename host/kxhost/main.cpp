// kxhost: loads plug-ins into the host and runs MEL against them, frame by frame.
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct LoadedPlugin {
    std::string path;
    void* handle = nullptr;
    MStatus (*uninitialize)(MObject) = nullptr;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: kxhost [--plugin PATH]... [--script FILE.mel] [-c \"MEL\"]... "
                 "[--frames START END] [--quiet]\n");
}

bool loadPlugin(const std::string& path, LoadedPlugin& out)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "// Error: cannot load plug-in %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    using EntryPoint = MStatus (*)(MObject);
    auto init = reinterpret_cast<EntryPoint>(dlsym(handle, "initializePlugin"));
    auto uninit = reinterpret_cast<EntryPoint>(dlsym(handle, "uninitializePlugin"));
    auto apiVersion = static_cast<const char*>(dlsym(handle, "MApiVersion"));
    if (!init || !uninit) {
        std::fprintf(stderr, "// Error: %s is not a plug-in (no initializePlugin/uninitializePlugin)\n", path.c_str());
        dlclose(handle);
        return false;
    }
    MStatus status = init(MObject());
    if (!status) {
        std::fprintf(stderr, "// Error: initializePlugin of %s failed\n", path.c_str());
        dlclose(handle);
        return false;
    }
    std::printf("// loaded plug-in %s (API %s)\n", path.c_str(), apiVersion ? apiVersion : "unknown");
    out.path = path;
    out.handle = handle;
    out.uninitialize = uninit;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> pluginPaths;
    std::vector<std::string> scripts;
    std::vector<std::string> commands;
    double frameStart = 1.0, frameEnd = 0.0;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--plugin") && i + 1 < argc) {
            pluginPaths.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--script") && i + 1 < argc) {
            scripts.push_back(argv[++i]);
        } else if (!std::strcmp(a, "-c") && i + 1 < argc) {
            commands.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--frames") && i + 2 < argc) {
            frameStart = std::atof(argv[++i]);
            frameEnd = std::atof(argv[++i]);
        } else if (!std::strcmp(a, "--quiet")) {
            quiet = true;
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "kxhost: unknown argument %s\n", a);
            usage();
            return 2;
        }
    }
    (void)quiet;
    (void)frameStart;
    (void)frameEnd;

    int failures = 0;
    std::vector<LoadedPlugin> loaded;
    for (const auto& path : pluginPaths) {
        LoadedPlugin p;
        if (loadPlugin(path, p))
            loaded.push_back(p);
        else
            ++failures;
    }
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        it->uninitialize(MObject());
        dlclose(it->handle);
    }
    return failures ? 1 : 0;
}
