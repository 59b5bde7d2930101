#pragma once
// The host's one MEL interpreter and the state the host's commands share with the API:
// the undo queue, playback options, workspace and scene name, and the loaded plug-ins.
// MGlobal::executeCommand, MDGModifier::commandToExecute and kxhost all run MEL here.
#include "mel/MelInterpreter.h"
#include "mel/MelUndo.h"

#include <string>
#include <vector>

namespace kx::mel {

struct PlaybackOptions {
    double min = 1.0;
    double max = 24.0;
    double animationStart = 1.0;
    double animationEnd = 48.0;
    double by = 1.0;
};

class MelHost {
public:
    static MelHost& instance();

    MelInterpreter& interp() { return interp_; }
    MelUndoQueue& undoQueue() { return undo_; }

    // Runs MEL. With undoable, what each top-level statement changes becomes one entry of
    // the undo queue; otherwise nothing it does is recorded.
    MelRunResult run(const std::string& text, bool undoable);
    // Runs a line for a modifier and hands back what undoes it.
    bool runForModifier(const std::string& text, std::unique_ptr<MelUndoChunk>& undo);

    PlaybackOptions playback;
    std::string workspaceRoot; // the project directory (default: the working directory)
    std::string sceneName;     // full path of the open scene; empty for an untitled scene

    // Plug-ins loaded with loadPlugin / kxhost --plugin, by name (file name without extension).
    struct Plugin {
        std::string name;
        std::string path;
        void* handle = nullptr;
    };
    // Loads and initialises a plug-in; returns its name, or an empty text with a message.
    std::string loadPlugin(const std::string& pathOrName, std::string& error);
    bool unloadPlugin(const std::string& name, std::string& error);
    const std::vector<Plugin>& plugins() const { return plugins_; }
    const Plugin* findPlugin(const std::string& nameOrPath) const;
    // Unloads every plug-in, last loaded first (kxhost at exit).
    void unloadAll();
    std::vector<std::string> pluginPath;

private:
    MelHost();
    MelInterpreter interp_;
    MelUndoQueue undo_;
    std::vector<Plugin> plugins_;
};

} // namespace kx::mel
