// Host commands about the session: time and playback, units, workspace and scene file,
// file tests, plug-ins, noise, undo and redo.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "geom/ObjExport.h"
#include "dg/Messages.h"
#include "mel/MelCommandArgs.h"
#include "mel/MelFileRead.h"
#include "mel/MelHost.h"
#include "mel/MelNoise.h"

#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MFn.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MTime.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::mel {

namespace {

using kx::dg::Graph;

// What a refresh of a visible scene pulls at a new time: particle shapes, geometry outputs,
// plug-in locators and the world matrices of shown shapes, which draw when the view is open
// (see Graph::evaluateFrame).
void evaluateFrame() { Graph::instance().evaluateFrame(); }

// The graph holds time in seconds while the command speaks the current UI time unit. Under film
// (24 frames per second), currentTime 48 stores 2 seconds, and -q converts those back to 48.
MelValue currentTimeCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-u", "-update", MSyntax::kBoolean);
    syntax.enableQuery();
    // The parser leaves the time optional because -q takes none; the count check after the query
    // branch makes it mandatory for a set.
    syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
    MelCommandArgs args(c, syntax);
    Graph& g = Graph::instance();
    if (args.isQuery()) return MelValue(MTime(g.timeSeconds(), MTime::kSeconds).as(MTime::uiUnit()));
    if (args.objectCount() != 1) throw MelError("currentTime: give a time or -q");
    double t;
    // Infinity and NaN are refused here, before the graph's time or the undo record can take them.
    if (!args.getCommandArgument(0, t) || !std::isfinite(t))
        throw MelError("currentTime: \"" + args.object(0) + "\" is not a time");
    // Both ends of the change are kept in seconds, so undo and redo land on the same moment even
    // if the UI time unit was switched in between.
    const double before = g.timeSeconds();
    g.setTimeSeconds(MTime(t, MTime::uiUnit()).as(MTime::kSeconds));
    // With no -update flag the scene is evaluated; "-update false" only moves the time. The undo
    // and redo functions below evaluate in either case.
    if (!args.has("-u") || args.boolean("-u")) evaluateFrame();
    if (c.interp.recordingUndo()) {
        const double after = g.timeSeconds();
        c.interp.recordUndo(std::make_unique<MelLambdaUndo>([before] { Graph::instance().setTimeSeconds(before); evaluateFrame(); },
                                                            [after] { Graph::instance().setTimeSeconds(after); evaluateFrame(); }));
    }
    return MelValue(t);
}

MelValue playbackOptionsCommand(MelCall& c)
{
    // Nodes query the start at every evaluation: the syntax is made once.
    static const MSyntax syntax = [] {
        MSyntax s;
        s.addFlag("-min", "-minTime", MSyntax::kDouble);
        s.addFlag("-max", "-maxTime", MSyntax::kDouble);
        s.addFlag("-ast", "-animationStartTime", MSyntax::kDouble);
        s.addFlag("-aet", "-animationEndTime", MSyntax::kDouble);
        s.addFlag("-by", "-by", MSyntax::kDouble);
        s.enableQuery();
        s.enableEdit();
        return s;
    }();
    MelCommandArgs args(c, syntax);
    PlaybackOptions& p = MelHost::instance().playback;
    // Pairs a flag with the member it stands for, so that query and edit walk one table. A new
    // option needs a row here and a flag in the syntax above.
    struct Field {
        const char* flag;
        double PlaybackOptions::*member;
    };
    const Field fields[] = {{"-min", &PlaybackOptions::min},
                            {"-max", &PlaybackOptions::max},
                            {"-ast", &PlaybackOptions::animationStart},
                            {"-aet", &PlaybackOptions::animationEnd},
                            {"-by", &PlaybackOptions::by}};
    // A query answers one value, and the table's order decides which: "-q -max -min" gives the
    // minimum, because -min is the first row.
    if (args.isQuery()) {
        for (const auto& f : fields)
            if (args.has(f.flag)) return MelValue(p.*(f.member));
        throw MelError("playbackOptions: -q needs one of -min -max -ast -aet -by");
    }
    // Edits are collected in a copy, so a refused -by leaves the live options as they were,
    // including a -min given in the same call. The check is written as a negated comparison so
    // that NaN is refused along with zero and negative steps.
    PlaybackOptions next = p;
    for (const auto& f : fields)
        if (args.has(f.flag)) next.*(f.member) = args.number(f.flag);
    // Nodes divide frame numbers by the step: a zero or negative step is refused.
    if (!(next.by > 0.0)) throw MelError("playbackOptions: -by must be greater than 0");
    // The whole struct is saved rather than the flags given: undo puts all of the options back to
    // their values before this command.
    const PlaybackOptions before = p;
    p = next;
    if (c.interp.recordingUndo())
        c.interp.recordUndo(std::make_unique<MelLambdaUndo>([before] { MelHost::instance().playback = before; },
                                                            [next] { MelHost::instance().playback = next; }));
    return MelValue();
}

// The unit is a plain int so that one row type and one pair of lookups serve the three different
// Maya enums; currentUnitCommand casts back to the right enum.
struct UnitName {
    const char* name;
    int unit;
};
const UnitName kLinear[] = {{"mm", MDistance::kMillimeters}, {"cm", MDistance::kCentimeters}, {"m", MDistance::kMeters},
                            {"km", MDistance::kKilometers},  {"in", MDistance::kInches},      {"ft", MDistance::kFeet},
                            {"yd", MDistance::kYards},       {"mi", MDistance::kMiles}};
const UnitName kTime[] = {{"game", MTime::kGames},   {"film", MTime::kFilm},      {"pal", MTime::kPALFrame},
                          {"ntsc", MTime::kNTSCFrame}, {"show", MTime::kShowScan}, {"palf", MTime::kPALField},
                          {"ntscf", MTime::kNTSCField}, {"sec", MTime::kSeconds},  {"millisec", MTime::kMilliseconds},
                          {"min", MTime::kMinutes},   {"hour", MTime::kHours}};
const UnitName kAngle[] = {{"deg", MAngle::kDegrees}, {"rad", MAngle::kRadians}};

// Gives the MEL name of a unit by linear search, taking the table's size from its type. A unit
// that has no row yields an empty string, not an error.
template <size_t N>
const char* unitName(const UnitName (&table)[N], int unit)
{
    for (const auto& u : table)
        if (u.unit == unit) return u.name;
    return "";
}

// The reverse lookup, which throws instead of returning a fallback. The spelling must match a row
// exactly, case included: "film" in kTime gives MTime::kFilm, "Film" is an error.
template <size_t N>
int unitByName(const UnitName (&table)[N], const std::string& name)
{
    for (const auto& u : table)
        if (name == u.name) return u.unit;
    throw MelError("currentUnit: unknown unit \"" + name + "\"");
}

MelValue currentUnitCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-l", "-linear", MSyntax::kString);
    syntax.addFlag("-t", "-time", MSyntax::kString);
    syntax.addFlag("-a", "-angle", MSyntax::kString);
    syntax.enableQuery();
    MelCommandArgs args(c, syntax);
    // One unit is answered per query: -time goes before -angle, and the linear unit is the answer
    // when neither is given.
    if (args.isQuery()) {
        if (args.has("-t")) return MelValue(unitName(kTime, MTime::uiUnit()));
        if (args.has("-a")) return MelValue(unitName(kAngle, MAngle::uiUnit()));
        return MelValue(unitName(kLinear, MDistance::uiUnit()));
    }
    // Validate everything before changing anything.
    const int lin = args.has("-l") ? unitByName(kLinear, args.text("-l")) : MDistance::uiUnit();
    const int tim = args.has("-t") ? unitByName(kTime, args.text("-t")) : MTime::uiUnit();
    const int ang = args.has("-a") ? unitByName(kAngle, args.text("-a")) : MAngle::uiUnit();
    // The setters run only after all three lookups have passed: "-l mm -t xyz" throws at the time
    // lookup with the linear unit still unchanged. A unit that was not named is set to its present
    // value.
    MDistance::setUIUnit(static_cast<MDistance::Unit>(lin));
    MTime::setUIUnit(static_cast<MTime::Unit>(tim));
    MAngle::setUIUnit(static_cast<MAngle::Unit>(ang));
    return MelValue();
}

MelValue workspaceCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-fn", "-fullName");
    syntax.addFlag("-rd", "-rootDirectory");
    syntax.addFlag("-o", "-openWorkspace");
    syntax.enableQuery();
    syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
    MelCommandArgs args(c, syntax);
    // A reference to the host's own string: the assignment under -o changes the workspace for
    // later commands.
    std::string& root = MelHost::instance().workspaceRoot;
    if (args.has("-o")) {
        if (args.objectCount() != 1) throw MelError("workspace -o needs a directory");
        // stat follows symbolic links, so a link to a directory is accepted as the workspace root.
        struct stat st;
        if (::stat(args.object(0).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw MelError("workspace: \"" + args.object(0) + "\" is not a directory");
        root = args.object(0);
        return MelValue(root);
    }
    if (args.has("-fn")) return MelValue(root);
    // The root directory is given with exactly one slash added where it is missing: "/proj"
    // becomes "/proj/", while "/proj/" and an empty root come back unchanged. The empty test must
    // stay first, because back() on an empty string is undefined.
    if (args.has("-rd")) return MelValue(root.empty() || root.back() == '/' ? root : root + "/");
    throw MelError("workspace: use -q -fn, -fullName or -q -rd");
}

std::string shortSceneName(const std::string& path)
{
    // With no slash in the path, find_last_of returns npos and adding 1 wraps to 0, so the whole
    // name is kept: "/a/b.ma" gives "b.ma", and "b.ma" gives itself.
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name;
}

// file -force -type "OBJexport" -exportSelected PATH: the selected meshes (and those below the
// selected transforms) as Wavefront OBJ.
std::string exportSelected(const MelCommandArgs& args)
{
    if (args.objectCount() != 1) throw MelError("file -exportSelected: name the file to write");
    // The type may be left out; OBJexport is then assumed, and it is the one type accepted.
    const std::string type = args.has("-typ") ? args.text("-typ") : std::string("OBJexport");
    if (type != "OBJexport") throw MelError("file -exportSelected: unknown file type \"" + type + "\"");
    const std::string path = args.object(0);
    struct stat st;
    // Without -force anything already at the path stops the export, a directory as much as a file.
    if (!args.has("-f") && ::stat(path.c_str(), &st) == 0)
        throw MelError("file -exportSelected: " + path + " exists (use -force to replace it)");
    MSelectionList sel;
    MGlobal::getActiveSelectionList(sel);
    // meshShapesIn takes plain nodes and finds the shapes to write. An empty result is refused
    // before writeObj is called, so a wrong selection does not touch the target file.
    std::vector<MObject> nodes;
    for (const auto& item : sel.items()) nodes.push_back(item.node);
    const std::vector<MDagPath> meshes = kx::geom::meshShapesIn(nodes);
    if (meshes.empty()) throw MelError("file -exportSelected: no mesh is selected");
    std::string why;
    if (!kx::geom::writeObj(meshes, path, &why)) throw MelError("file -exportSelected: " + why);
    return path;
}

// Opens a scene saved as MEL (the lines Maya writes: createNode, setAttr, connectAttr...): the
// scene is emptied, then the file is run with MFileIO::isReadingFile() true, and kAfterOpen is
// raised once it is read.
std::string openScene(MelCommandArgs& args)
{
    if (args.objectCount() != 1) throw MelError("file -open: give the scene file");
    const std::string path = args.object(0);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MelError("file -open: cannot read " + path);
    // The whole file is read into memory before the present scene is touched: a path that cannot
    // be opened throws above, with the scene, its name and the undo queue intact.
    std::stringstream text;
    text << in.rdbuf();
    MelHost& host = MelHost::instance();
    kx::dg::raiseSceneMessage(MSceneMessage::kBeforeOpen);
    Graph::instance().newScene();
    // Undo entries recorded against the old scene must not be replayed on the new one, so the
    // queue is emptied together with the graph.
    host.undoQueue().clear();
    host.interp().clearCache();
    MGlobal::clearSelectionList();
    // Set before the file runs, so that a script line asking for the scene name already gets the
    // new path.
    host.sceneName = path;
    {
        // The block limits the lifetime of this object to the run of the file: it is destroyed
        // before kAfterOpen is raised, and also when the error below leaves the block. On that
        // error kAfterOpen is not raised.
        FileReading reading;
        if (!host.interp().execute(text.str(), path).ok) throw MelError("file -open: " + path + " could not be read");
    }
    kx::dg::raiseSceneMessage(MSceneMessage::kAfterOpen);
    return path;
}

MelValue fileCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-sn", "-sceneName");
    syntax.addFlag("-shn", "-shortName");
    syntax.addFlag("-wcn", "-withoutCopyNumber");
    syntax.addFlag("-new", "-newFile");
    syntax.addFlag("-f", "-force");
    syntax.addFlag("-rn", "-rename", MSyntax::kString);
    syntax.addFlag("-typ", "-type", MSyntax::kString);
    syntax.addFlag("-es", "-exportSelected");
    syntax.addFlag("-o", "-open");
    syntax.enableQuery();
    syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
    MelCommandArgs args(c, syntax);
    MelHost& host = MelHost::instance();
    // The modes are tried in a fixed order and the first match wins: query, -new, -rename,
    // -exportSelected, then -open. A call with -q therefore never changes the scene.
    if (args.isQuery()) {
        if (!args.has("-sn")) throw MelError("file -q: only -sceneName is supported");
        if (host.sceneName.empty()) return MelValue(std::string());
        return MelValue(args.has("-shn") ? shortSceneName(host.sceneName) : host.sceneName);
    }
    // Does the same clearing as openScene, but raises no scene message itself. The returned
    // "untitled" is only the result: sceneName stays empty, and a later -q -sceneName gives an
    // empty string.
    if (args.has("-new")) {
        Graph::instance().newScene();
        host.sceneName.clear();
        host.undoQueue().clear();
        host.interp().clearCache();
        MGlobal::clearSelectionList();
        return MelValue(std::string("untitled"));
    }
    // Changes only the name the host remembers; nothing is written or moved on disk.
    if (args.has("-rn")) {
        host.sceneName = args.text("-rn");
        return MelValue(host.sceneName);
    }
    if (args.has("-es")) return MelValue(exportSelected(args));
    if (args.has("-o")) return MelValue(openScene(args));
    throw MelError("file: use -q -sceneName, -new, -open, -rename or -exportSelected");
}

MelValue filetestCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-d", "-directory");
    syntax.addFlag("-f", "-file");
    syntax.addFlag("-r", "-readable");
    syntax.addFlag("-w", "-writable");
    syntax.addFlag("-e", "-exists");
    syntax.setObjectType(MSyntax::kStringObjects, 1, 1);
    MelCommandArgs args(c, syntax);
    const std::string path = args.object(0);
    struct stat st;
    // A path that stat cannot reach answers 0 whichever flags were given. This is also the whole
    // test for -exists, which needs no line of its own below.
    if (::stat(path.c_str(), &st) != 0) return MelValue(0);
    // Several flags combine with "and": "-d -w" on a directory that cannot be written gives 0.
    // With -exists alone, ok keeps this starting value.
    bool ok = true;
    if (args.has("-d")) ok = ok && S_ISDIR(st.st_mode);
    if (args.has("-f")) ok = ok && S_ISREG(st.st_mode);
    if (args.has("-r")) ok = ok && ::access(path.c_str(), R_OK) == 0;
    if (args.has("-w")) ok = ok && ::access(path.c_str(), W_OK) == 0;
    return MelValue(ok ? 1 : 0);
}

// Walks the raw arguments itself, since it takes any number of plug-ins. They load in the order
// given, and a failure ends the command without unloading those loaded before it.
MelValue loadPluginCommand(MelCall& c)
{
    MelValue::StringArray names;
    for (const auto& a : c.args) {
        if (a.flag) {
            if (a.value.s() == "-qt" || a.value.s() == "-quiet") continue;
            throw MelError("loadPlugin: invalid flag " + a.value.s());
        }
        std::string error;
        // An empty name is the failure signal, with the reason in error. The result lists the
        // names the host returns, not the arguments as typed.
        std::string name = MelHost::instance().loadPlugin(a.value.asString(), error);
        if (name.empty()) throw MelError("loadPlugin: " + error);
        names.push_back(name);
    }
    if (names.empty()) throw MelError("loadPlugin: no plug-in given");
    return MelValue(std::move(names));
}

MelValue unloadPluginCommand(MelCall& c)
{
    // Stops at the first plug-in that cannot be unloaded; those earlier in the list are not loaded
    // again.
    for (const auto& a : c.args) {
        if (a.flag) continue; // -force is refused implicitly: a plug-in in use stays loaded
        std::string error;
        if (!MelHost::instance().unloadPlugin(a.value.asString(), error)) throw MelError("unloadPlugin: " + error);
    }
    return MelValue();
}

MelValue pluginInfoCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-dn", "-dependNode");
    syntax.addFlag("-c", "-command");
    syntax.addFlag("-d", "-data");
    syntax.addFlag("-l", "-loaded");
    syntax.addFlag("-p", "-path");
    syntax.addFlag("-v", "-version");
    syntax.addFlag("-vd", "-vendor");
    syntax.enableQuery();
    syntax.setObjectType(MSyntax::kStringObjects, 1, 1);
    MelCommandArgs args(c, syntax);
    const MelHost::Plugin* loaded = MelHost::instance().findPlugin(args.object(0));
    // Must come before the check below: a script asks -loaded about plug-ins that may be absent
    // and expects 0, while the other queries treat absence as an error.
    if (args.has("-l")) return MelValue(loaded ? 1 : 0);
    if (!loaded) throw MelError("pluginInfo: plug-in \"" + args.object(0) + "\" is not loaded");
    // The registry is searched by the name the host holds, not by the argument. The record may be
    // null, and the answers taken from it then become empty arrays or strings.
    const kx::dg::PluginRecord* rec = kx::dg::Registry::instance().findPlugin(loaded->name);
    // Takes a pointer so that a missing record can be passed as null, which gives an empty array.
    auto list = [&](const std::vector<std::string>* v) {
        MelValue::StringArray out;
        if (v) out.assign(v->begin(), v->end());
        return MelValue(std::move(out));
    };
    if (args.has("-dn")) return list(rec ? &rec->nodeTypes : nullptr);
    if (args.has("-c")) return list(rec ? &rec->commands : nullptr);
    if (args.has("-d")) return list(rec ? &rec->dataTypes : nullptr);
    if (args.has("-p")) return MelValue(loaded->path);
    if (args.has("-v")) return MelValue(rec ? rec->version : std::string());
    if (args.has("-vd")) return MelValue(rec ? rec->vendor : std::string());
    throw MelError("pluginInfo: use -q with -dependNode, -command, -data, -loaded, -path, -version or -vendor");
}

MelValue noiseCommand(MelCall& c)
{
    if (c.args.size() != 1 || c.args[0].flag) throw MelError("noise takes one number");
    const MelValue& v = c.args[0].value;
    double x = v.asFloat();
    // A string is accepted if strtod consumes all of it: "1.5" passes, while "1.5x" leaves end at
    // the x and throws. The empty string needs its own test, because there end already points at
    // the terminator.
    if (!v.isNumber()) {
        const std::string t = v.asString();
        char* end = nullptr;
        x = std::strtod(t.c_str(), &end);
        if (t.empty() || *end) throw MelError("noise: \"" + t + "\" is not a number");
    }
    return MelValue(melNoise(x));
}

// Replays one entry of the queue. Nothing the replay runs is recorded anew: the entry holds
// all of it. An entry that cannot be replayed completely is reported as a failure of the
// command, so that a half-restored scene never passes for a restored one.
MelValue replayCommand(MelCall& c, bool undo)
{
    std::string label;
    // Starts as true because the queue leaves it and the label untouched when there is nothing to
    // replay.
    bool complete = true;
    // The recorder is taken off for the replay and put back afterwards, so that the commands that
    // follow in the same execution are recorded again.
    MelUndoChunk* recorder = c.interp.setUndoRecorder(nullptr);
    MelUndoQueue& queue = MelHost::instance().undoQueue();
    const bool any = undo ? queue.undo(&label, &complete) : queue.redo(&label, &complete);
    c.interp.setUndoRecorder(recorder);
    const std::string what = undo ? "undo" : "redo";
    // An exhausted queue is a warning, not an error, so a script that undoes too often keeps
    // running.
    if (!any) {
        c.interp.warning("There are no more commands to " + what + ".");
        return MelValue();
    }
    // Appending "ne" turns "undo" into "undone" and "redo" into "redone". The entry has already
    // moved to the other side of the queue when this throws, so the opposite command can still be
    // run on it.
    if (!complete) throw MelError(what + ": \"" + label + "\" could not be " + what + "ne completely");
    c.interp.info(std::string(undo ? "// Undo: " : "// Redo: ") + label);
    return MelValue();
}

MelValue undoCommand(MelCall& c)
{
    return replayCommand(c, true);
}

MelValue redoCommand(MelCall& c)
{
    return replayCommand(c, false);
}

// The handlers above have internal linkage, so this table is what ties them to their MEL names; a
// new command needs a row here. It is built during static initialisation, when objects of other
// source files may not exist yet.
const MelCommandRegistration registrations[] = {
    MelCommandRegistration(hostCommand("currentTime", currentTimeCommand)),
    MelCommandRegistration(hostCommand("playbackOptions", playbackOptionsCommand)),
    MelCommandRegistration(hostCommand("currentUnit", currentUnitCommand)),
    MelCommandRegistration(hostCommand("workspace", workspaceCommand)),
    MelCommandRegistration(hostCommand("file", fileCommand)),
    MelCommandRegistration(hostCommand("filetest", filetestCommand)),
    MelCommandRegistration(hostCommand("loadPlugin", loadPluginCommand)),
    MelCommandRegistration(hostCommand("unloadPlugin", unloadPluginCommand)),
    MelCommandRegistration(hostCommand("pluginInfo", pluginInfoCommand)),
    MelCommandRegistration(hostCommand("noise", noiseCommand)),
    MelCommandRegistration(hostCommand("undo", undoCommand)),
    MelCommandRegistration(hostCommand("redo", redoCommand)),
};

} // namespace

} // namespace kx::mel
