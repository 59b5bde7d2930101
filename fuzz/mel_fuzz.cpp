// Runs any text as MEL in the host, the way a script given to kxhost runs: lexer, parser,
// interpreter and the scene commands, with undo recorded. Afterwards everything the text did is
// undone and the scene starts anew, so each input meets the same empty scene.
//
// Commands that reach outside the process (files, plug-ins, the workspace) are left out.
#include "dg/Graph.h"
#include "mel/MelCommandTable.h"
#include "mel/MelHost.h"
#include "mel/MelInterpreter.h"
#include "mel/MelUndo.h"

#include <maya/MGlobal.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool setUp()
{
    for (const char* name : {"file", "workspace", "loadPlugin", "unloadPlugin", "source"})
        kx::mel::melCommands().remove(name);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    kx::mel::MelHost& host = kx::mel::MelHost::instance();
    {
        kx::mel::MelInterpreter mel;
        mel.setOutput([](kx::mel::MelMessage, const std::string&) {});
        mel.setScriptPath({});
        mel.setUndoQueue(&host.undoQueue());
        mel.setStatementLimit(20000);
        kx::mel::MelUndoChunk scratch;
        mel.setUndoRecorder(&scratch);
        mel.execute(std::string(reinterpret_cast<const char*>(data), size));
        mel.setUndoRecorder(nullptr);
        for (int k = 0; k < 1000 && host.undoQueue().undo(); ++k) {
        }
    }
    kx::dg::Graph::instance().newScene();
    host.undoQueue().clear();
    MGlobal::clearSelectionList();
    return 0;
}
