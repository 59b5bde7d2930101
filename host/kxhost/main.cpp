// kxhost: loads plug-ins into the host and runs MEL against them, frame by frame.
#include "dg/Graph.h"
#include "dg/Messages.h"
#include "mel/MelHost.h"
#include "mel/MelStop.h"
#include "view/FrameDrawer.h"
#include "view/Viewport.h"

#include <maya/MString.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: kxhost [--plugin PATH]... [--script FILE.mel] [-c \"MEL\"]... "
                 "[--frames START END] [--snapshot DIR] [--quiet]\n");
}

// The signal that asked the program to end (SIGTERM, SIGINT), 0 while none has. The run stops at
// the next MEL statement or frame and ends as a finished run does: the scene closes, so that what
// the plug-in holds (a recording's blocks) reaches its files. A second signal ends it at once.
volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int signal)
{
    g_stopSignal = signal;
}

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool parseNumber(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return *text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> pluginPaths;
    // Scripts and commands run in the order they are given.
    struct Step {
        bool isScript;
        std::string text;
    };
    std::vector<Step> steps;
    bool frames = false;
    double frameStart = 1.0, frameEnd = 0.0;
    bool quiet = false;
    std::string snapshotDir;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--plugin") && i + 1 < argc) {
            pluginPaths.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--script") && i + 1 < argc) {
            steps.push_back(Step{true, argv[++i]});
        } else if (!std::strcmp(a, "-c") && i + 1 < argc) {
            steps.push_back(Step{false, argv[++i]});
        } else if (!std::strcmp(a, "--frames") && i + 2 < argc) {
            if (!parseNumber(argv[i + 1], frameStart) || !parseNumber(argv[i + 2], frameEnd)) {
                std::fprintf(stderr, "kxhost: --frames needs two numbers\n");
                return 2;
            }
            frames = true;
            i += 2;
        } else if (!std::strcmp(a, "--snapshot") && i + 1 < argc) {
            snapshotDir = argv[++i];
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

    // Line by line, as a script editor shows it: whoever watches the output (a pipeline, a log)
    // sees each line as it is printed, and a run that is stopped loses none.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    kx::mel::MelHost& host = kx::mel::MelHost::instance();
    catchStopSignals();
    kx::mel::setStopFlag(&g_stopSignal);
    if (quiet) {
        // Quiet keeps what MEL prints and the errors; it drops info and warnings.
        host.interp().setOutput([](kx::mel::MelMessage kind, const std::string& text) {
            if (kind == kx::mel::MelMessage::Print) std::fputs(text.c_str(), stdout);
            else if (kind == kx::mel::MelMessage::Error) std::fprintf(stderr, "// Error: %s\n", text.c_str());
        });
    }

    if (!snapshotDir.empty()) {
        // Every evaluated frame from here on is drawn and written to the folder.
        std::string error;
        if (!kx::view::startSnapshots(snapshotDir, error)) {
            std::fprintf(stderr, "kxhost: --snapshot: %s\n", error.c_str());
            return 2;
        }
    }

    int failures = 0;
    for (const auto& path : pluginPaths) {
        std::string error;
        std::string name = host.loadPlugin(path, error);
        if (name.empty()) {
            host.interp().error(error);
            ++failures;
        } else if (!quiet) {
            host.interp().info("// loaded plug-in " + name + " from " + path);
        }
    }
    if (failures == 0) {
        for (const Step& step : steps) {
            if (failures) break;
            if (!step.isScript) {
                if (!host.run(step.text, true).ok) ++failures;
                continue;
            }
            const std::string& script = step.text;
            std::ifstream in(script, std::ios::binary);
            if (!in) {
                host.interp().error("cannot read script " + script);
                ++failures;
                continue;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            // The script's folder is where its own "source" lines look first.
            const auto slash = script.find_last_of('/');
            host.interp().addScriptPath(slash == std::string::npos ? "." : script.substr(0, slash));
            // Each top-level statement of the script becomes an entry of the undo queue.
            kx::mel::MelUndoChunk unused;
            host.interp().setUndoRecorder(&unused);
            kx::mel::MelRunResult r = host.interp().execute(ss.str(), script);
            host.interp().setUndoRecorder(nullptr);
            if (!r.ok) ++failures;
        }
        if (failures == 0 && frames) {
            const double step = host.playback.by > 0.0 ? host.playback.by : 1.0;
            for (double f = frameStart; f <= frameEnd + 1e-9 && failures == 0 && !g_stopSignal; f += step)
                if (!host.run("currentTime " + kxFormatDouble(f), false).ok) ++failures;
        }
        // Without frames to step, the snapshot is of the scene as the scripts left it.
        if (failures == 0 && !frames && !snapshotDir.empty())
            kx::dg::Graph::instance().evaluateFrame();
        // A frame that could not be written is a failed run, not a quiet gap in the pictures.
        if (!snapshotDir.empty() && kx::view::snapshotFailures() > 0)
            ++failures;
    }
    // The session ends: Maya says so before its scene goes.
    kx::dg::raiseSceneMessage(MSceneMessage::kMayaExiting);
    std::fflush(stdout);
    host.unloadAll();
    // The GL context goes before the exit handlers run: the GL library's own may already have
    // torn down what it needs, above all after a draw that failed half way.
    kx::view::stopSnapshots();
    kx::view::Viewport::close();
    if (g_stopSignal)
        return 128 + static_cast<int>(g_stopSignal);
    return failures ? 1 : 0;
}
