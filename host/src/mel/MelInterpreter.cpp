/*
 * Runs MEL text by walking the syntax tree that MelParser builds. Host text enters at execute and
 * goes through evaluate, which either runs a plain command line straight away or parses the text
 * and hands it to runProgram; from there exec handles statements and eval expressions, and calls
 * branch to procedures or command handlers. Local variables share one stack, locals_, where
 * frameBase_ marks what the running code may see and scopeBase_ marks where the innermost block
 * begins. Expression statements leave their value in lastValue_, and return passes its value
 * through returnValue_. Errors are thrown as MelError, so state that is changed for a call or
 * block is put back by destructors.
 */
#include "mel/MelInterpreter.h"
#include "mel/MelStop.h"

#include "mel/MelParser.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace kx::mel {

namespace {

// callProc tests this before it counts the new call, so with 200 calls active the next one fails
// with a MEL error instead of running the host out of stack.
constexpr int kMaxCallDepth = 200;
// eval, back-quoted eval and source each run text anew, deeper on the host's stack than a
// procedure call: their nesting gets a bound of its own.
constexpr int kMaxRunDepth = 100;
// When the cache holds this many texts it is emptied as a whole before the next one goes in, so
// there is no record of age or use to maintain.
constexpr size_t kMaxCachedTexts = 8192;

// Keeps the low 32 bits, so int arithmetic done in long long wraps round instead of overflowing a
// signed int, which C++ leaves undefined. 2147483647 + 1 comes out as -2147483648.
int wrapInt(long long v) { return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(v))); }

bool isFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts. A directory, a device or a
    // path that cannot be examined does not.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What is wrong with $name[i] when $name is no array.
std::string notAnArray(const std::string& name, MelType type)
{
    if (type == MelType::Matrix) return "$" + name + " is a matrix: its cells are $" + name + "[row][column]";
    return "$" + name + " is not an array";
}

// $m of $m[r][c]: errors about the cell point at it.
const VarExpr& cellVariable(const IndexExpr& cell)
{
    // Neither cast is checked. Call this only for an index expression whose base is itself an
    // index expression over a variable; the callers test the base's kind first.
    return static_cast<const VarExpr&>(*static_cast<const IndexExpr&>(*cell.base).base);
}

// Handles just the three operators that applyBinary passes on for two vectors; another operator
// would give a zero vector, not an error.
MelVector vecOp(Tok op, const MelVector& a, const MelVector& b)
{
    switch (op) {
    case Tok::Plus: return {a.x + b.x, a.y + b.y, a.z + b.z};
    case Tok::Minus: return {a.x - b.x, a.y - b.y, a.z - b.z};
    // Cross product: <<1,0,0>> ^ <<0,1,0>> gives <<0,0,1>>, and swapping the operands flips the
    // sign.
    case Tok::Caret: return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    default: return {};
    }
}

} // namespace

// Saves what a procedure call, a top-level run or a block changes, and puts it back however
// the code leaves (normally, by break/return, or by an error unwinding through it).
struct MelInterpreter::Frame {
    MelInterpreter& in;
    // These are positions in the stack, not pointers or iterators, because locals_ may reallocate
    // while the framed code runs.
    size_t locals, frameBase, scopeBase;
    bool inProc;
    std::shared_ptr<ProcTable> scriptProcs;
    std::string sourceName;
    // With false, just the stack marks and inProc_ are put back, and the script's procedures and
    // source name stay as the code left them.
    bool restoreContext;
    Frame(MelInterpreter& i, bool context)
        : in(i), locals(i.locals_.size()), frameBase(i.frameBase_), scopeBase(i.scopeBase_), inProc(i.inProc_),
          restoreContext(context)
    {
        if (context) {
            scriptProcs = i.scriptProcs_;
            sourceName = i.sourceName_;
        }
    }
    ~Frame()
    {
        // Drops the bindings pushed since the frame began. A variable that is also held by
        // globals_ lives on, because a binding only shares ownership of it.
        in.locals_.resize(locals);
        in.frameBase_ = frameBase;
        in.scopeBase_ = scopeBase;
        in.inProc_ = inProc;
        if (restoreContext) {
            // Moving is fine here since the frame is being destroyed and its saved copies have no
            // further use.
            in.scriptProcs_ = std::move(scriptProcs);
            in.sourceName_ = std::move(sourceName);
        }
    }
};

MelInterpreter::MelInterpreter(MelCommandTable& commands) : commands_(commands)
{
    // The path is read once, at construction. Entries are separated by colons and empty ones are
    // dropped, so "/a::/b" gives the two directories /a and /b.
    if (const char* env = std::getenv("MAYA_SCRIPT_PATH")) {
        std::stringstream ss(env);
        std::string dir;
        while (std::getline(ss, dir, ':'))
            if (!dir.empty()) scriptPath_.push_back(dir);
    }
    // Room for 64 bindings up front spares shallow code the repeated regrowth of the stack.
    locals_.reserve(64);
}

MelInterpreter::~MelInterpreter() = default;

// An installed output_ receives the bare text and its kind, and takes over completely; the
// prefixes and newlines below belong to the console fallback alone.
void MelInterpreter::emit(MelMessage kind, const std::string& text)
{
    if (output_) {
        output_(kind, text);
        return;
    }
    switch (kind) {
    // Print adds no newline, so the text has to bring its own; the other kinds are whole messages
    // and get one.
    case MelMessage::Print: std::fputs(text.c_str(), stdout); break;
    case MelMessage::Info: std::printf("%s\n", text.c_str()); break;
    case MelMessage::Warning: std::fprintf(stderr, "// Warning: %s\n", text.c_str()); break;
    case MelMessage::Error: std::fprintf(stderr, "// Error: %s\n", text.c_str()); break;
    }
}

MelValue MelInterpreter::global(const std::string& name) const
{
    // Returns a copy, or a void value for an unknown name, so asking for a global never creates
    // it.
    auto it = globals_.find(name);
    return it == globals_.end() ? MelValue() : it->second->value;
}

// Gives a double in [0, 1) and advances rand48_, so each interpreter has its own sequence, apart
// from the C library's shared generator.
double MelInterpreter::randomUnit() { return erand48(rand48_); }

void MelInterpreter::seedRandom(long seed)
{
    // Lays out the state as srand48 does: a fixed low word, then the low and high halves of the
    // seed. Only 32 bits of the seed count, so seeds that differ by a multiple of 2^32 give the
    // same sequence.
    rand48_[0] = 0x330e;
    rand48_[1] = static_cast<unsigned short>(seed & 0xffff);
    rand48_[2] = static_cast<unsigned short>((seed >> 16) & 0xffff);
}

// Does not return: it throws with the line and column of the node. Several functions with a result
// end in a call to it and rely on that.
void MelInterpreter::fail(const Node& at, const std::string& message) const
{
    throw MelError(message, at.line, at.column);
}

std::string MelInterpreter::place(const MelError& err) const
{
    std::string text;
    if (!sourceName_.empty()) text = "file " + sourceName_ + " ";
    return text + err.describe();
}

// ---------------------------------------------------------------- running text

std::shared_ptr<Program> MelInterpreter::parseCached(const std::string& text, const std::string& sourceName)
{
    // Only text without a source name is looked up or stored, so a file is parsed afresh each time
    // it is sourced and edits to it are picked up.
    if (sourceName.empty()) {
        auto it = cache_.find(text);
        if (it != cache_.end()) return it->second;
    }
    // A parse error throws from here, before anything is stored, so the cache holds only programs
    // that parsed.
    MelParser parser(text, sourceName);
    auto program = parser.parseProgram();
    if (sourceName.empty()) {
        // Clearing is possible even while a cached program runs, because evaluate holds its own
        // shared pointer to it for the whole run.
        if (cache_.size() >= kMaxCachedTexts) cache_.clear();
        cache_.emplace(text, program);
    }
    return program;
}

MelValue MelInterpreter::runProgram(const std::shared_ptr<Program>& program)
{
    // All global procedures are registered before the first statement runs, so code may call one
    // that is defined further down. A definition replaces an earlier one of the same name, and it
    // stays registered even if a statement below fails.
    for (const auto& proc : program->globalProcs) {
        globalProcs_[proc->name] = proc;
        ++procGeneration_;
    }
    // Script-local procedures count as a change too, because findProc looks at them before the
    // global ones and they can hide a name.
    if (!program->localProcs->empty()) ++procGeneration_;

    // Must come before the assignments below, as it saves the values they overwrite. It also ends
    // the run's locals: between runs only what is in globals_ survives.
    Frame frame(*this, true);
    // Raising both marks to the top of the stack hides the caller's locals, so text run by eval
    // inside a procedure does not see that procedure's variables. With inProc_ false it sees the
    // globals instead.
    frameBase_ = scopeBase_ = locals_.size();
    inProc_ = false;
    scriptProcs_ = program->localProcs;
    sourceName_ = program->sourceName;
    // Cleared so that text without an expression statement returns a void value and not the result
    // of earlier code.
    lastValue_ = MelValue();
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{++runDepth_};
    // Only the outermost run splits its work into undo steps, one for each statement. Text run
    // from within a statement keeps recording into that statement's chunk, so one undo takes back
    // everything the statement caused.
    const bool chunked = runDepth_ == 1 && undoQueue_ && recorder_;
    for (size_t index = 0; index < program->statements.size(); ++index) {
        const auto& stmt = program->statements[index];
        const std::string& label = program->statementTexts[index];
        Flow f;
        if (chunked) {
            auto chunk = std::make_unique<MelUndoChunk>();
            MelUndoChunk* outer = recorder_;
            recorder_ = chunk.get();
            try {
                f = exec(*stmt);
            } catch (...) {
                // The recorder is put back first. What the statement changed before it failed is
                // still pushed under its label, so a half-done statement can be undone as well.
                recorder_ = outer;
                if (!chunk->empty()) undoQueue_->push(label, std::move(chunk));
                throw;
            }
            recorder_ = outer;
            if (!chunk->empty()) undoQueue_->push(label, std::move(chunk));
        } else {
            f = exec(*stmt);
        }
        if (f == Flow::Return) fail(*stmt, "return outside of a procedure");
        // A break or continue that no loop or switch has consumed ends up here.
        if (f != Flow::Normal) fail(*stmt, std::string(f == Flow::Break ? "break" : "continue") + " outside of a loop");
    }
    // A member is not moved implicitly on return, so the move is spelled out. The enclosing
    // statement, if there is one, sets lastValue_ again when it finishes.
    return std::move(lastValue_);
}

// Text without a source name takes one of two routes. On first sight it is tried as a plain
// command line, which needs no parsing; when it comes again it is parsed and cached, and later
// runs find the tree ready.
MelValue MelInterpreter::evaluate(const std::string& text, const std::string& sourceName)
{
    // Checked before any work, so recursion through eval or source ends in a MEL error. At the
    // limit of 100 active runs the next one is refused.
    if (runDepth_ >= kMaxRunDepth) throw MelError("eval or source nested too deeply");
    if (sourceName.empty() && cache_.find(text) == cache_.end()) {
        // The lowest bit is forced on so that a stored hash can never be 0. The mask picks a slot
        // correctly only while the size of seenOnce_ is a power of two.
        const size_t h = std::hash<std::string>()(text) | 1;
        size_t& slot = seenOnce_[h & (seenOnce_.size() - 1)];
        // Two texts that share a slot push each other out, which merely means another try at the
        // short route. If two texts share the whole hash, the second goes to the parser, which
        // handles plain lines as well.
        if (slot != h) {
            slot = h;
            MelValue result;
            // A false result means that no handler was started, so falling through to the parser
            // cannot run the command twice.
            if (runSimpleCommand(text, result)) return result;
        }
    }
    auto program = parseCached(text, sourceName);
    return runProgram(program);
}

// Scans the text by hand and calls the handler directly. It must return false for anything the
// grammar could read differently, and must decide that before the handler starts; from then on it
// returns true or throws.
bool MelInterpreter::runSimpleCommand(const std::string& text, MelValue& result)
{
    // The shape: name word word ... [;] where no word needs the full grammar.
    const char* p = text.c_str();
    // The end comes from the size, so a zero byte inside the text does not cut the scan short; the
    // word loop below turns such text away.
    const char* end = p + text.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (p < end && space(*p))
        ++p;
    const char* nameStart = p;
    // The cast matters: isalpha is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    if (p == end || !(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) return false;
    while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
        ++p;
    // The name must end at white space, a semicolon or the end of the text, so "foo(1)" and
    // "foo.x" are left to the parser.
    if (p < end && !space(*p) && *p != ';') return false;
    const std::string name(nameStart, p);
    // Keywords and special forms are never in the command table; a name found there is a
    // plain command unless a procedure of that name hides it.
    const MelCommand* cmd = commands_.find(name);
    // A command with an owner is treated like a missing one and asked for again through resolver_.
    // The words of the language are ruled out first, so the resolver is never asked for "if" or
    // "int".
    if (!cmd || !cmd->owner.empty()) {
        static const char* const special[] = {"if", "else", "while", "do", "for", "switch", "case", "default",
                                              "break", "continue", "return", "proc", "global", "int", "float",
                                              "string", "vector", "matrix", "catch", "catchQuiet", "true", "false",
                                              "on", "off", "yes", "no"};
        for (const char* k : special)
            if (name == k) return false;
        if (resolver_) cmd = resolver_(name);
    }
    // A command with output arguments needs variables to write back to, which plain words cannot
    // supply. A procedure of the same name has to win here because evalCall gives it precedence
    // too.
    if (!cmd || cmd->outArgs || findProc(name)) return false;

    // The list is a member so that its storage is reused from one line to the next.
    simpleArgs_.clear();
    for (;;) {
        while (p < end && space(*p))
            ++p;
        if (p == end) break;
        // One semicolon may end the line. In "a 1; b 2" more text follows it, so the whole line
        // goes to the parser and the arguments gathered so far are dropped.
        if (*p == ';') {
            ++p;
            while (p < end && space(*p))
                ++p;
            if (p != end) return false;
            break;
        }
        const char* w = p;
        if (*p == '"') {
            // A plain quoted word (no escapes) is a string argument, as the grammar makes it;
            // anything fancier goes to the parser.
            const char* close = p + 1;
            while (close < end && *close != '"' && *close != '\\' && *close != '\n')
                ++close;
            // Reached on a backslash, a line break or a missing closing quote: the parser decodes
            // the escape or reports the error.
            if (close == end || *close != '"') return false;
            p = close + 1;
            if (p < end && !space(*p) && *p != ';') return false;
            MelArg arg;
            arg.value = MelValue(std::string(w + 1, close));
            simpleArgs_.push_back(std::move(arg));
            continue;
        }
        while (p < end && !space(*p)) {
            // Characters that start a variable, a group, a back-quoted command or a string give up
            // the short route. The semicolon shares the list but merely ends the word, so
            // "sphere;" still works.
            switch (*p) {
            case ';':
            case '"':
            case '`':
            case '(':
            case ')':
            case '{':
            case '}':
            case '$':
            case '\'':
            case '\0':
                if (*p != ';') return false;
                break;
            case '/':
                // A slash gives up only when it opens a comment, so a word such as a/b stays
                // whole.
                if (p + 1 < end && (p[1] == '/' || p[1] == '*')) return false;
                break;
            case '<':
                // A double < opens a vector literal, which needs the grammar.
                if (p + 1 < end && p[1] == '<') return false;
                break;
            default: break;
            }
            if (*p == ';') break;
            ++p;
        }
        MelArg arg;
        // Reading two characters is fine even for a one-character word at the very end, since the
        // string's terminating zero follows it. Quoted words never get here, so a quoted "-x" is
        // text and not a flag.
        if (melLooksLikeFlag(std::string(w, 2))) {
            arg.value = MelValue(std::string(w, p));
            arg.flag = true;
        } else {
            // classifyWord decides between int, float and text. Columns count from 1, so a word at
            // offset 0 is reported at column 1.
            Token t = classifyWord(std::string(w, p), 1, static_cast<int>(w - text.c_str()) + 1);
            if (t.kind == Tok::Int) arg.value = MelValue(t.intValue);
            else if (t.kind == Tok::Float) arg.value = MelValue(t.floatValue);
            else arg.value = MelValue(std::move(t.text));
        }
        simpleArgs_.push_back(std::move(arg));
    }

    MelArgList args;
    args.swap(simpleArgs_); // a nested simple line may reuse the member while this one runs
    struct GiveBack {
        MelArgList& member;
        MelArgList& mine;
        ~GiveBack()
        {
            // Keeps whichever list has the larger storage. Values left in it by the swap are
            // cleared when the next plain line starts.
            if (member.capacity() < mine.capacity()) member.swap(mine);
        }
    } giveBack{simpleArgs_, args};

    const int column = static_cast<int>(nameStart - text.c_str()) + 1;
    // The last argument is false for command syntax, the same meaning that callCommand gives it.
    MelCall call{*this, cmd->name, args, false};
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{++runDepth_};
    std::unique_ptr<MelUndoChunk> chunk;
    MelUndoChunk* outer = recorder_;
    // The same rule as in runProgram: only the outermost run opens an undo step of its own.
    if (runDepth_ == 1 && undoQueue_ && recorder_) {
        chunk = std::make_unique<MelUndoChunk>();
        recorder_ = chunk.get();
    }
    // Runs on a normal return and on an error alike, so the recorder is put back and partial
    // changes remain undoable. It is declared after chunk and is therefore destroyed before it,
    // while the chunk still exists.
    struct Finish {
        MelInterpreter& in;
        MelUndoChunk* outer;
        std::unique_ptr<MelUndoChunk>& chunk;
        const std::string& text;
        ~Finish()
        {
            in.recorder_ = outer;
            if (chunk && !chunk->empty()) {
                std::string label = text;
                // The label loses trailing blanks, semicolons and newlines, then leading white
                // space: "  move 1 2; " becomes "move 1 2".
                while (!label.empty() && (label.back() == ' ' || label.back() == ';' || label.back() == '\n'))
                    label.pop_back();
                const size_t first = label.find_first_not_of(" \t\n\r");
                in.undoQueue_->push(first == std::string::npos ? label : label.substr(first), std::move(chunk));
            }
        }
    } finish{*this, outer, chunk, text};
    // Every failure leaves as a MelError with a place, because evalCatch handles no other type. A
    // MelError that has a place keeps it, as it points closer to the cause.
    try {
        result = cmd->handler(call);
    } catch (MelError& err) {
        if (!err.hasPlace()) err.setPlace(1, column);
        throw;
    } catch (const std::bad_alloc&) {
        throw MelError(name + ": out of memory", 1, column);
    } catch (const std::exception& ex) {
        throw MelError(name + ": " + ex.what(), 1, column);
    } catch (...) {
        throw MelError(name + ": failed with an unknown exception", 1, column);
    }
    return true;
}

// The host's way in: exceptions from parsing, running and handlers are turned into a failed result
// and also reported through error, so the caller tests ok rather than catching.
MelRunResult MelInterpreter::execute(const std::string& text, const std::string& sourceName)
{
    MelRunResult r;
    try {
        r.value = evaluate(text, sourceName);
    } catch (const MelError& err) {
        r.ok = false;
        r.error = err.what();
        r.line = err.line();
        r.column = err.column();
        // The file name comes from the argument. By now the frames have unwound and sourceName_ is
        // back to what it was before the run.
        std::string where = sourceName.empty() ? err.describe() : "file " + sourceName + " " + err.describe();
        error(where);
    } catch (const std::exception& ex) {
        r.ok = false;
        r.error = ex.what();
        error(r.error);
    } catch (...) {
        r.ok = false;
        r.error = "a command failed with an unknown exception";
        error(r.error);
    }
    return r;
}

std::string MelInterpreter::findScript(const std::string& name) const
{
    // An empty result means not found, and callers test for that.
    if (name.empty()) return std::string();
    // The length test leaves out a name that is just ".mel", which has nothing before the
    // extension.
    auto withExt = [](const std::string& p) { return p.size() > 4 && p.compare(p.size() - 4, 4, ".mel") == 0; };
    // A name with a slash is taken as a path and the script directories are not searched. The
    // exact name is tried before the one with .mel added.
    if (name.find('/') != std::string::npos) {
        if (isFile(name)) return name;
        if (!withExt(name) && isFile(name + ".mel")) return name + ".mel";
        return std::string();
    }
    std::vector<std::string> dirs = scriptPath_;
    // The current directory comes last, so a script on the configured path hides one of the same
    // name there.
    dirs.push_back(".");
    for (const auto& dir : dirs) {
        std::string base = dir + "/" + name;
        // In a search the .mel form goes first: for "foo" each directory is tried for foo.mel and
        // then foo before the next directory gets its turn.
        if (!withExt(name) && isFile(base + ".mel")) return base + ".mel";
        if (isFile(base)) return base;
    }
    return std::string();
}

void MelInterpreter::sourceScript(const std::string& name)
{
    const std::string path = findScript(name);
    if (path.empty()) throw MelError("Cannot find file \"" + name + "\" for source statement.");
    // Only files that are being sourced right now are in the list, so sourcing one file twice in a
    // row is allowed, while a file that leads back to itself is stopped.
    for (const auto& s : sourcing_)
        if (s == path) throw MelError("The script \"" + path + "\" sources itself.");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MelError("Cannot read file \"" + path + "\".");
    std::stringstream ss;
    ss << in.rdbuf();
    // Added only once the file has been read. Pop takes it off again after an error too; otherwise
    // a script that failed once could not be sourced again.
    sourcing_.push_back(path);
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{sourcing_};
    try {
        evaluate(ss.str(), path);
    } catch (MelError& err) {
        // Keep the file's own line numbers: report them as part of the message.
        if (err.hasPlace()) throw MelError("file " + path + " " + err.describe());
        // An error without a place goes on as it is. Like the one rebuilt above it carries no
        // place, so the calling expression can supply its own line and column.
        throw;
    }
}

// ---------------------------------------------------------------- variables

MelInterpreter::Variable* MelInterpreter::lookup(const std::string& name)
{
    // Searches from the newest binding down, so an inner block's variable hides an outer one of
    // the same name. It stops at frameBase_, which keeps the caller's locals out of reach. k stays
    // one above the index because a size_t cannot go below zero.
    for (size_t k = locals_.size(); k > frameBase_; --k)
        if (locals_[k - 1].name == name) return locals_[k - 1].var.get();
    // Top-level code sees every global; a procedure only those it declares.
    if (!inProc_) {
        // A procedure reaches a global through its own global declaration, which puts a binding
        // that shares the variable on the stack, where the loop above finds it.
        auto it = globals_.find(name);
        if (it != globals_.end()) return it->second.get();
    }
    return nullptr;
}

// Looks for the name only down to scopeBase_, so an inner block may declare it anew with another
// type. Within one scope a repeat with the same type returns the existing variable with its value
// untouched.
MelInterpreter::Variable& MelInterpreter::declareLocal(const std::string& name, MelType type, const Node& at)
{
    for (size_t k = locals_.size(); k > scopeBase_; --k) {
        Binding& b = locals_[k - 1];
        if (b.name == name) {
            if (b.var->type != type)
                fail(at, "$" + name + " is already declared as " + melTypeName(b.var->type) + " in this scope");
            return *b.var;
        }
    }
    // The variable lives on the heap, so the returned reference stays valid when locals_ grows and
    // moves its bindings.
    auto var = std::make_shared<Variable>(Variable{type, MelValue::defaultOf(type)});
    locals_.push_back(Binding{name, var});
    return *var;
}

MelInterpreter::Flow MelInterpreter::execDecl(const DeclStmt& s)
{
    for (const auto& item : s.items) {
        const MelType type = item.array ? melArrayOf(s.type) : s.type;
        const bool matrix = type == MelType::Matrix;
        // A matrix starts as zeros of its declared size; a value given for it must have that size.
        MelValue declared = matrix ? declaredMatrix(item) : MelValue();
        MelValue init;
        const bool hasInit = item.init != nullptr;
        if (hasInit) {
            // Evaluated before the name is declared, so in a block "int $x = $x + 1;" reads the
            // outer $x and then creates the inner one.
            MelValue v = eval(*item.init);
            if (!v.convertTo(type, init))
                fail(item, std::string("Cannot convert data of type ") + melTypeName(v.type()) + " to type " +
                               melTypeName(type));
            if (matrix && !init.mat().sameShape(declared.mat()))
                fail(item, "Cannot set the " + melMatrixShape(declared.mat()) + " matrix $" + item.name + " to a " +
                               melMatrixShape(init.mat()) + " matrix");
        }
        if (s.global) {
            // The lookup creates an empty entry for a new name, which is filled at once; no MEL
            // code runs in between.
            auto& slot = globals_[item.name];
            if (!slot) {
                slot = std::make_shared<Variable>(
                    Variable{type, hasInit ? init : matrix ? declared : MelValue::defaultOf(type)});
            } else {
                // A global that exists keeps its value unless this declaration gives one. A plain
                // "global int $n;" in a procedure therefore just makes the shared variable
                // visible, but its type must agree.
                if (slot->type != type)
                    fail(item, "The global $" + item.name + " is already declared as " + melTypeName(slot->type));
                if (matrix && !slot->value.mat().sameShape(declared.mat()))
                    fail(item, "The global $" + item.name + " is already declared as a " +
                                   melMatrixShape(slot->value.mat()) + " matrix");
                if (hasInit) slot->value = init;
            }
            bool bound = false;
            // Repeating the declaration in one scope must not bind the variable twice. Comparing
            // the pointers tells that harmless case from a true local that already uses the name.
            for (size_t k = locals_.size(); k > scopeBase_; --k)
                if (locals_[k - 1].name == item.name) {
                    if (locals_[k - 1].var != slot)
                        fail(item, "$" + item.name + " is already declared as a local variable in this scope");
                    bound = true;
                    break;
                }
            if (!bound) locals_.push_back(Binding{item.name, slot});
        } else {
            Variable& v = declareLocal(item.name, type, item);
            // Declaring a name again in the same scope resets it, to the given value or to the
            // type's default.
            v.value = hasInit ? std::move(init) : matrix ? std::move(declared) : MelValue::defaultOf(type);
            if (item.size && !hasInit && !matrix) {
                const int n = eval(*item.size).asInt();
                if (n < 0 || n > 10000000) fail(*item.size, "Array size " + std::to_string(n) + " is out of range");
                // Writing the last element brings the array to its size: for "int $a[3]" element 2
                // is set. A size of 0 leaves the array empty.
                if (n > 0) v.value.setElement(static_cast<size_t>(n - 1), MelValue::defaultOf(s.type));
            }
        }
    }
    return Flow::Normal;
}

MelValue MelInterpreter::declaredMatrix(const DeclStmt::Item& item)
{
    const int rows = eval(*item.size).asInt();
    const int columns = eval(*item.columns).asInt();
    // The tests for less than 1 come first, so no negative number is turned into a huge size_t,
    // and the product is taken in size_t rather than int. Both size expressions must be present
    // for a matrix.
    if (rows < 1 || columns < 1 || size_t(rows) * size_t(columns) > kMelMaxMatrixCells)
        fail(item, "Matrix size [" + std::to_string(rows) + "][" + std::to_string(columns) + "] is out of range");
    return MelValue(MelMatrix(rows, columns));
}

MelInterpreter::Variable& MelInterpreter::matrixVariable(const IndexExpr& cell)
{
    const VarExpr& ve = cellVariable(cell);
    Variable* v = lookup(ve.name);
    if (!v) fail(ve, "\"$" + ve.name + "\" is an undeclared variable.");
    if (v->type != MelType::Matrix) fail(ve, "$" + ve.name + " is not a matrix");
    return *v;
}

// Turns [row][column] into one cell number that matrixCell can use later without evaluating the
// two expressions again. The variable is checked first, then the row is evaluated, then the
// column.
int MelInterpreter::cellIndex(const IndexExpr& cell)
{
    Variable& v = matrixVariable(cell);
    const int row = eval(*static_cast<const IndexExpr&>(*cell.base).index).asInt();
    const int column = eval(*cell.index).asInt();
    const MelMatrix& m = v.value.mat();
    if (!m.contains(row, column))
        fail(cellVariable(cell), "Index [" + std::to_string(row) + "][" + std::to_string(column) + "] is outside the " +
                                     melMatrixShape(m) + " matrix $" + cellVariable(cell).name);
    return static_cast<int>(m.cellIndex(row, column));
}

// A cell found by cellIndex, checked again: the code between may have given the variable anew.
double& MelInterpreter::matrixCell(const IndexExpr& cell, int index)
{
    MelMatrix& m = matrixVariable(cell).value.mat();
    if (index < 0 || size_t(index) >= m.cells.size()) fail(cellVariable(cell), "Matrix index is out of range");
    return m.cells[size_t(index)];
}

// Evaluates the index part of a target once and returns it for readTarget and storeTo: -1 for a
// plain variable, a cell number for a matrix cell, otherwise an element index from 0 to 10000000.
// The upper bound matters because a store can make the array grow.
int MelInterpreter::targetIndex(const Expr& target)
{
    if (target.kind != ExprKind::Index) return -1;
    const auto& ix = static_cast<const IndexExpr&>(target);
    if (ix.base->kind == ExprKind::Index) return cellIndex(ix);
    const int index = eval(*ix.index).asInt();
    if (index < 0) fail(*ix.index, "Array index " + std::to_string(index) + " is out of range");
    if (index > 10000000) fail(*ix.index, "Array index " + std::to_string(index) + " is too large");
    return index;
}

// Reads through an index that targetIndex has worked out, so side effects in the index expression
// are not repeated. For a plain variable the index is ignored.
MelValue MelInterpreter::readTarget(const Expr& target, int index)
{
    if (target.kind != ExprKind::Index) return eval(target);
    const auto& ix = static_cast<const IndexExpr&>(target);
    if (ix.base->kind == ExprKind::Index) return MelValue(matrixCell(ix, index));
    const auto& ve = static_cast<const VarExpr&>(*ix.base);
    Variable* v = lookup(ve.name);
    if (!v) fail(target, "\"$" + ve.name + "\" is an undeclared variable.");
    if (!melIsArray(v->type)) fail(target, notAnArray(ve.name, v->type));
    return v->value.element(static_cast<size_t>(index));
}

// For callers that store once and have no need of the index; evalAssign and evalIncDec take the
// two steps apart so they can read in between.
void MelInterpreter::assignTo(const Expr& target, const MelValue& value)
{
    storeTo(target, target.kind == ExprKind::Index ? targetIndex(target) : -1, value);
}

void MelInterpreter::storeTo(const Expr& target, int index, const MelValue& value)
{
    if (value.isVoid()) fail(target, "Cannot assign the result of a procedure or command that returns nothing");
    if (target.kind == ExprKind::Var) {
        const auto& ve = static_cast<const VarExpr&>(target);
        Variable* v = lookup(ve.name);
        if (!v) {
            // MEL declares a variable on its first assignment, with the type of the value.
            Variable& nv = declareLocal(ve.name, value.type(), target);
            // The new variable belongs to the innermost scope, so one first assigned inside a
            // block is gone when the block ends.
            nv.value = value;
            return;
        }
        // A variable never changes its type after it is declared; the value is converted to fit or
        // the assignment fails.
        MelValue converted;
        if (!value.convertTo(v->type, converted))
            fail(target, std::string("Cannot convert data of type ") + melTypeName(value.type()) + " to type " +
                             melTypeName(v->type));
        // A matrix keeps the size it was declared with.
        if (v->type == MelType::Matrix && !converted.mat().sameShape(v->value.mat()))
            fail(target, "Cannot assign a " + melMatrixShape(converted.mat()) + " matrix to $" + ve.name +
                             ", a " + melMatrixShape(v->value.mat()) + " matrix");
        v->value = std::move(converted);
        return;
    }
    if (target.kind == ExprKind::Index) {
        const auto& ix = static_cast<const IndexExpr&>(target);
        if (ix.base->kind == ExprKind::Index) {
            // Cells hold doubles, so an int is widened on storing, and text, vectors and arrays
            // are refused.
            if (!value.isNumber())
                fail(cellVariable(ix),
                     std::string("Cannot store data of type ") + melTypeName(value.type()) + " in a matrix");
            matrixCell(ix, index) = value.asFloat();
            return;
        }
        const auto& ve = static_cast<const VarExpr&>(*ix.base);
        Variable* v = lookup(ve.name);
        // Storing an element of an unknown variable declares an array of the value's type: "$a[2]
        // = 1.5;" makes $a a float array.
        if (!v) {
            if (value.isArray()) fail(target, "Cannot store an array in an array element");
            Variable& nv = declareLocal(ve.name, melArrayOf(value.type()), target);
            v = &nv;
        }
        if (!melIsArray(v->type)) fail(target, notAnArray(ve.name, v->type));
        if (!v->value.setElement(static_cast<size_t>(index), value))
            fail(target, std::string("Cannot store data of type ") + melTypeName(value.type()) + " in " +
                             melTypeName(v->type));
        return;
    }
    fail(target, "Cannot assign to this expression");
}

// ---------------------------------------------------------------- statements

MelInterpreter::Flow MelInterpreter::execBlock(const std::vector<StmtPtr>& body)
{
    // Moving scopeBase_ to the top opens a new scope for declarations, while frameBase_ stays put,
    // so the block still sees the variables around it.
    const size_t locals = locals_.size(), scope = scopeBase_;
    scopeBase_ = locals;
    struct Restore {
        MelInterpreter& in;
        size_t locals, scope;
        ~Restore()
        {
            if (in.locals_.size() > locals) in.locals_.resize(locals);
            in.scopeBase_ = scope;
        }
    } restore{*this, locals, scope};
    for (const auto& s : body) {
        Flow f = exec(*s);
        // Anything but normal flow leaves at once and is passed up for a loop, switch or procedure
        // call to deal with; Restore closes the scope on the way.
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

// Runs one statement and reports how it ended, so break, continue and return travel as return
// values and only errors as exceptions.
MelInterpreter::Flow MelInterpreter::exec(const Stmt& s)
{
    // A limit of 0 turns counting off. With a limit of 1000, the statement that brings the count
    // to 1001 fails.
    if (statementLimit_ && ++statementCount_ > statementLimit_)
        fail(s, "Stopped after " + std::to_string(statementLimit_) + " statements");
    // Polled before each statement, including the empty body of "for (;;);", so a loop can be
    // stopped. A handler that is already running is not interrupted; the stop takes effect at the
    // next statement.
    if (const volatile std::sig_atomic_t* stop = stopFlag(); stop && *stop)
        fail(s, "Stopped by signal " + std::to_string(static_cast<int>(*stop)));
    switch (s.kind) {
    case StmtKind::Empty:
    // Nothing to do for a procedure here, because runProgram made the definitions available before
    // the first statement.
    case StmtKind::Proc: return Flow::Normal;
    case StmtKind::Block: return execBlock(static_cast<const BlockStmt&>(s).body);
    // The only kind of statement that sets lastValue_, which is how runProgram and back-quotes
    // learn the value of what they ran.
    case StmtKind::Expr: lastValue_ = eval(*static_cast<const ExprStmt&>(s).expr); return Flow::Normal;
    case StmtKind::Decl: return execDecl(static_cast<const DeclStmt&>(s));
    case StmtKind::If: {
        const auto& is = static_cast<const IfStmt&>(s);
        if (eval(*is.cond).truthy()) return exec(*is.then);
        if (is.otherwise) return exec(*is.otherwise);
        return Flow::Normal;
    }
    case StmtKind::While: {
        const auto& ws = static_cast<const WhileStmt&>(s);
        while (eval(*ws.cond).truthy()) {
            Flow f = exec(*ws.body);
            // Continue needs no case of its own: it has already left the body, and the next thing
            // is the test of the condition.
            if (f == Flow::Break) break;
            if (f == Flow::Return) return f;
        }
        return Flow::Normal;
    }
    case StmtKind::DoWhile: {
        const auto& ds = static_cast<const DoWhileStmt&>(s);
        do {
            Flow f = exec(*ds.body);
            if (f == Flow::Break) break;
            if (f == Flow::Return) return f;
        } while (eval(*ds.cond).truthy());
        return Flow::Normal;
    }
    case StmtKind::For: return execFor(static_cast<const ForStmt&>(s));
    case StmtKind::ForIn: return execForIn(static_cast<const ForInStmt&>(s));
    case StmtKind::Switch: return execSwitch(static_cast<const SwitchStmt&>(s));
    case StmtKind::Break: return Flow::Break;
    case StmtKind::Continue: return Flow::Continue;
    case StmtKind::Return: {
        const auto& rs = static_cast<const ReturnStmt&>(s);
        // The value waits in returnValue_ until callProc takes it; a bare return leaves it void.
        if (!inProc_) fail(s, "return outside of a procedure");
        returnValue_ = rs.value ? eval(*rs.value) : MelValue();
        return Flow::Return;
    }
    }
    return Flow::Normal;
}

MelInterpreter::Flow MelInterpreter::execFor(const ForStmt& s)
{
    // The header gets no scope of its own, so a variable first assigned in it belongs to the
    // surrounding scope and is still there after the loop.
    for (const auto& e : s.init)
        eval(*e);
    for (;;) {
        // A missing condition counts as true, which leaves break, return or an error as the ways
        // out.
        if (s.cond && !eval(*s.cond).truthy()) break;
        Flow f = exec(*s.body);
        if (f == Flow::Break) break;
        if (f == Flow::Return) return f;
        // Reached after continue as well, so the counter still advances.
        for (const auto& e : s.step)
            eval(*e);
    }
    return Flow::Normal;
}

MelInterpreter::Flow MelInterpreter::execForIn(const ForInStmt& s)
{
    // The loop walks its own copy, so changes the body makes to the array affect neither the
    // elements visited nor how many there are.
    MelValue array = eval(*s.array);
    if (!array.isArray()) fail(*s.array, "for-in needs an array");
    Variable* v = lookup(s.var);
    // An unknown loop variable is declared in the surrounding scope with the element type and
    // keeps its last value after the loop. A known one keeps its own type, and each element is
    // converted to it.
    if (!v) v = &declareLocal(s.var, melElementType(array.type()), s);
    if (melIsArray(v->type)) fail(s, "The loop variable $" + s.var + " must not be an array");
    const size_t n = array.arraySize();
    for (size_t k = 0; k < n; ++k) {
        MelValue element = array.element(k);
        if (!element.convertTo(v->type, v->value))
            fail(s, std::string("Cannot convert data of type ") + melTypeName(element.type()) + " to type " +
                        melTypeName(v->type));
        Flow f = exec(*s.body);
        if (f == Flow::Break) break;
        if (f == Flow::Return) return f;
        // The body may have declared the loop variable's name anew; look it up again.
        v = lookup(s.var);
        if (!v) fail(s, "The loop variable $" + s.var + " went out of scope");
    }
    return Flow::Normal;
}

// Shared by == and switch. The order of the tests decides mixed cases: two strings compare as
// text, a vector makes the other side a vector, and a string against a number compares as numbers.
static bool melEqual(const MelValue& a, const MelValue& b)
{
    if (a.type() == MelType::String && b.type() == MelType::String) return a.s() == b.s();
    if (a.type() == MelType::Matrix || b.type() == MelType::Matrix) return a == b;
    if (a.type() == MelType::Vector || b.type() == MelType::Vector) return a.asVector() == b.asVector();
    if (a.isArray() || b.isArray()) return a == b;
    return a.asFloat() == b.asFloat();
}

MelInterpreter::Flow MelInterpreter::execSwitch(const SwitchStmt& s)
{
    MelValue value = eval(*s.value);
    const SwitchStmt::Case* chosen = nullptr;
    for (const auto& c : s.cases)
        if (c.value && melEqual(value, eval(*c.value))) {
            chosen = &c;
            break;
        }
    // The default is used only when no case matched, wherever it stands among them.
    if (!chosen)
        for (const auto& c : s.cases)
            if (!c.value) chosen = &c;
    if (!chosen) return Flow::Normal;
    // The whole switch body is one scope, so a variable declared under one case is still visible
    // in the case it falls through to.
    const size_t locals = locals_.size(), scope = scopeBase_;
    scopeBase_ = locals;
    struct Restore {
        MelInterpreter& in;
        size_t locals, scope;
        ~Restore()
        {
            if (in.locals_.size() > locals) in.locals_.resize(locals);
            in.scopeBase_ = scope;
        }
    } restore{*this, locals, scope};
    // Cases fall through to the next one until a break.
    for (size_t k = chosen->first; k < s.body.size(); ++k) {
        Flow f = exec(*s.body[k]);
        // The switch consumes break, but continue and return are passed on, so continue inside a
        // switch goes to the next round of the enclosing loop.
        if (f == Flow::Break) return Flow::Normal;
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

// ---------------------------------------------------------------- expressions

MelValue MelInterpreter::eval(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Literal: return static_cast<const LiteralExpr&>(e).value;
    case ExprKind::Vector: {
        const auto& v = static_cast<const VectorExpr&>(e);
        // Braces guarantee that x, y and z are evaluated from left to right, which function-call
        // parentheses would not.
        return MelValue(MelVector{eval(*v.x).asFloat(), eval(*v.y).asFloat(), eval(*v.z).asFloat()});
    }
    case ExprKind::Matrix: return evalMatrix(static_cast<const MatrixExpr&>(e));
    case ExprKind::Array: return evalArray(static_cast<const ArrayExpr&>(e));
    case ExprKind::Var: {
        const auto& ve = static_cast<const VarExpr&>(e);
        Variable* v = lookup(ve.name);
        if (!v) fail(e, "\"$" + ve.name + "\" is an undeclared variable.");
        return v->value;
    }
    case ExprKind::Index: {
        const auto& ix = static_cast<const IndexExpr&>(e);
        if (ix.base->kind == ExprKind::Index) return MelValue(matrixCell(ix, cellIndex(ix)));
        const auto& ve = static_cast<const VarExpr&>(*ix.base);
        Variable* v = lookup(ve.name);
        if (!v) fail(e, "\"$" + ve.name + "\" is an undeclared variable.");
        if (!melIsArray(v->type)) fail(e, notAnArray(ve.name, v->type));
        const int index = eval(*ix.index).asInt();
        if (index < 0) fail(*ix.index, "Array index " + std::to_string(index) + " is out of range");
        // Reading past the end gives the element type's default, as MEL does.
        return v->value.element(static_cast<size_t>(index));
    }
    case ExprKind::Component: {
        const auto& c = static_cast<const ComponentExpr&>(e);
        // The component is read from a temporary vector. Writing one is not possible this way, and
        // storeTo refuses such a target.
        MelValue base = eval(*c.base);
        if (base.type() != MelType::Vector) fail(e, "Only a vector has .x, .y and .z");
        const MelVector& v = base.vec();
        return MelValue(c.component == 0 ? v.x : c.component == 1 ? v.y : v.z);
    }
    case ExprKind::Unary: {
        const auto& u = static_cast<const UnaryExpr&>(e);
        MelValue v = eval(*u.operand);
        if (u.op == Tok::Not) {
            if (v.isVoid()) fail(e, "The operand of ! has no value");
            return MelValue(v.truthy() ? 0 : 1);
        }
        switch (v.type()) {
        // Negated as a long long, so the smallest int has no overflow: -2147483648 becomes
        // 2147483648 and wraps back to -2147483648.
        case MelType::Int: return MelValue(wrapInt(-static_cast<long long>(v.i())));
        case MelType::Float: return MelValue(-v.f());
        case MelType::Vector: return MelValue(MelVector{-v.vec().x, -v.vec().y, -v.vec().z});
        case MelType::Matrix: return MelValue(melMatrixScale(std::move(v.mat()), -1.0));
        default: fail(e, std::string("Cannot negate a value of type ") + melTypeName(v.type()));
        }
    }
    case ExprKind::Binary: return evalBinary(static_cast<const BinaryExpr&>(e));
    case ExprKind::Ternary: {
        const auto& t = static_cast<const TernaryExpr&>(e);
        // Only the chosen branch is evaluated, so side effects in the other do not happen.
        return eval(*t.cond).truthy() ? eval(*t.yes) : eval(*t.no);
    }
    case ExprKind::Assign: return evalAssign(static_cast<const AssignExpr&>(e));
    case ExprKind::IncDec: return evalIncDec(static_cast<const IncDecExpr&>(e));
    case ExprKind::Cast: {
        const auto& c = static_cast<const CastExpr&>(e);
        MelValue v = eval(*c.operand);
        MelValue out;
        if (!v.convertTo(c.type, out))
            fail(e, std::string("Cannot convert data of type ") + melTypeName(v.type()) + " to type " +
                        melTypeName(c.type));
        return out;
    }
    case ExprKind::Call: return evalCall(static_cast<const CallExpr&>(e));
    case ExprKind::Backquote: {
        const auto& b = static_cast<const BackquoteExpr&>(e);
        // The value of the enclosing code is set aside so the quoted statements can report theirs
        // through lastValue_. Starting from void means that quotes without an expression statement
        // yield no value.
        MelValue saved = std::move(lastValue_);
        lastValue_ = MelValue();
        // Runs as a block of the current frame, not as a new run, so the quoted code can use the
        // variables around it.
        Flow f = execBlock(b.body);
        if (f != Flow::Normal) fail(e, "break, continue or return inside back-quotes");
        MelValue result = std::move(lastValue_);
        lastValue_ = std::move(saved);
        return result;
    }
    }
    return MelValue();
}

MelValue MelInterpreter::evalArray(const ArrayExpr& e)
{
    std::vector<MelValue> items;
    items.reserve(e.items.size());
    MelType elem = MelType::Int;
    bool any = false;
    for (const auto& it : e.items) {
        MelValue v = eval(*it);
        if (v.isArray() || v.isVoid() || v.type() == MelType::Matrix)
            fail(*it, "An array literal holds only int, float, string or vector values");
        // The widest element type wins: string over vector over float over int.
        auto rank = [](MelType t) { return t == MelType::String ? 3 : t == MelType::Vector ? 2 : t == MelType::Float ? 1 : 0; };
        // The first item sets the type and a later one can only widen it: {1, 2.5} becomes a float
        // array, and {1, "a"} a string array.
        if (!any || rank(v.type()) > rank(elem)) elem = v.type();
        any = true;
        items.push_back(std::move(v));
    }
    // With no items there is no type to go by, and an empty literal is a string array.
    if (!any) return MelValue(MelValue::StringArray{});
    MelValue out = MelValue::defaultOf(melArrayOf(elem));
    for (size_t k = 0; k < items.size(); ++k)
        out.setElement(k, items[k]);
    return out;
}

MelValue MelInterpreter::evalMatrix(const MatrixExpr& e)
{
    // The row count follows from the list: 6 cells with 3 columns give 2 rows. columns must not be
    // 0 and must divide the number of cells exactly, or the cells would not fit the matrix.
    MelMatrix m(static_cast<int>(e.cells.size()) / e.columns, e.columns);
    for (size_t k = 0; k < e.cells.size(); ++k) {
        const MelValue v = eval(*e.cells[k]);
        if (!v.isNumber())
            fail(*e.cells[k], std::string("A matrix holds only int and float values, not ") + melTypeName(v.type()));
        m.cells[k] = v.asFloat();
    }
    return MelValue(std::move(m));
}

MelValue MelInterpreter::evalBinary(const BinaryExpr& e)
{
    // A single operator has no chain to collect, so it skips building the list.
    if (e.left->kind != ExprKind::Binary) {
        MelValue a = eval(*e.left);
        return applyStep(e, std::move(a));
    }
    // Generated code can join thousands of terms; such chains nest to the left and are run in a
    // loop from the innermost term out, never by recursion.
    std::vector<const BinaryExpr*> spine;
    const Expr* at = &e;
    while (at->kind == ExprKind::Binary) {
        spine.push_back(static_cast<const BinaryExpr*>(at));
        at = spine.back()->left.get();
    }
    // For 1 - 2 - 3 the list holds the outer minus first and the inner one last, and this
    // evaluates the 1. Going backwards then gives 1 - 2 = -1 and -1 - 3 = -4, the same as nesting
    // to the left.
    MelValue acc = eval(*at);
    for (size_t k = spine.size(); k-- > 0;)
        acc = applyStep(*spine[k], std::move(acc));
    return acc;
}

// One operator of a chain, given the value of its left side.
MelValue MelInterpreter::applyStep(const BinaryExpr& e, MelValue a)
{
    // The right side is evaluated only if the left is true, and the result is 0 or 1, not an
    // operand. In "0 && f() && g()" neither call is made.
    if (e.op == Tok::And) {
        if (!a.truthy()) return MelValue(0);
        return MelValue(eval(*e.right).truthy() ? 1 : 0);
    }
    if (e.op == Tok::Or) {
        if (a.truthy()) return MelValue(1);
        return MelValue(eval(*e.right).truthy() ? 1 : 0);
    }
    MelValue b = eval(*e.right);
    // Text grows in place: a long chain of + stays linear in its length.
    if (e.op == Tok::Plus && a.type() == MelType::String && !b.isVoid() && !b.isArray() && b.type() != MelType::Matrix) {
        // The left value was moved in, so it can be extended without a copy. A void, array or
        // matrix on the right is left to applyBinary, which reports the error.
        if (b.type() == MelType::String) a.s() += b.s();
        else a.s() += b.asString();
        return a;
    }
    return applyBinary(e, e.op, std::move(a), std::move(b));
}

// The tests run from the special types to the plain ones, and the order matters: equality comes
// before the array check so that arrays can be compared for equality, and by the time numbers are
// reached no other type is left.
MelValue MelInterpreter::applyBinary(const Node& e, Tok op, MelValue a, MelValue b)
{
    if (a.isVoid() || b.isVoid()) fail(e, std::string("The operands of ") + tokName(op) + " must have values");
    const MelType ta = a.type(), tb = b.type();
    if (ta == MelType::Matrix || tb == MelType::Matrix) return applyMatrix(e, op, a, b);

    switch (op) {
    case Tok::Eq: return MelValue(melEqual(a, b) ? 1 : 0);
    case Tok::Ne: return MelValue(melEqual(a, b) ? 0 : 1);
    case Tok::Lt:
    case Tok::Le:
    case Tok::Gt:
    case Tok::Ge: {
        // Strings are ordered by their characters only when both sides are strings; a string
        // against a number is ordered as numbers.
        int cmp;
        if (ta == MelType::String && tb == MelType::String) {
            cmp = a.s().compare(b.s());
        } else {
            if (a.isArray() || b.isArray()) fail(e, "Arrays cannot be compared");
            double x = a.asFloat(), y = b.asFloat();
            cmp = x < y ? -1 : x > y ? 1 : 0;
            // NaN is neither below nor above anything, so cmp would be 0 and <= and >= would come
            // out true. All four comparisons give 0 instead.
            if (std::isnan(x) || std::isnan(y)) return MelValue(0);
        }
        bool r = op == Tok::Lt ? cmp < 0 : op == Tok::Le ? cmp <= 0 : op == Tok::Gt ? cmp > 0 : cmp >= 0;
        return MelValue(r ? 1 : 0);
    }
    default: break;
    }

    if (a.isArray() || b.isArray())
        fail(e, std::string("Illegal operation ") + tokName(op) + " on an array");
    if (ta == MelType::String || tb == MelType::String) {
        // Text on the left is usually handled in applyStep; this covers text on the right, so 1 +
        // 2 + "a" adds the numbers first and then joins.
        if (op == Tok::Plus) return MelValue(a.asString() + b.asString());
        fail(e, std::string("Illegal operation ") + tokName(op) + " on a string");
    }
    if (ta == MelType::Vector || tb == MelType::Vector) {
        switch (op) {
        case Tok::Plus:
        case Tok::Minus:
        case Tok::Caret: return MelValue(vecOp(op, a.asVector(), b.asVector()));
        case Tok::Star:
            // Two vectors give the dot product as a float: <<1,2,3>> * <<4,5,6>> is 4 + 10 + 18 =
            // 32. A vector and a number scale in either order.
            if (ta == MelType::Vector && tb == MelType::Vector) {
                const MelVector &x = a.vec(), &y = b.vec();
                return MelValue(x.x * y.x + x.y * y.y + x.z * y.z);
            } else {
                const MelVector v = ta == MelType::Vector ? a.vec() : b.vec();
                const double s = ta == MelType::Vector ? b.asFloat() : a.asFloat();
                return MelValue(MelVector{v.x * s, v.y * s, v.z * s});
            }
        case Tok::Slash:
            // With a vector on the right ruled out, the left one must be the vector, so a.vec()
            // below is valid.
            if (tb == MelType::Vector) fail(e, "Cannot divide by a vector");
            else {
                const double s = b.asFloat();
                if (s == 0.0) fail(e, "Division by zero");
                return MelValue(MelVector{a.vec().x / s, a.vec().y / s, a.vec().z / s});
            }
        default: fail(e, std::string("Illegal operation ") + tokName(op) + " on a vector");
        }
    }
    if (op == Tok::Caret) fail(e, "^ is the cross product of two vectors");
    if (ta == MelType::Int && tb == MelType::Int) {
        // Computed in long long and wrapped. This also covers -2147483648 / -1, which an int
        // division cannot represent. Division drops the fraction towards zero, so 7 / 2 is 3 and
        // -7 / 2 is -3, and % takes the sign of the left side.
        const long long x = a.i(), y = b.i();
        switch (op) {
        case Tok::Plus: return MelValue(wrapInt(x + y));
        case Tok::Minus: return MelValue(wrapInt(x - y));
        case Tok::Star: return MelValue(wrapInt(x * y));
        case Tok::Slash:
            if (y == 0) fail(e, "Division by zero");
            return MelValue(wrapInt(x / y));
        case Tok::Percent:
            if (y == 0) fail(e, "Division by zero");
            return MelValue(wrapInt(x % y));
        default: break;
        }
    }
    // One float makes the operation a float one, so 7 / 2.0 is 3.5.
    const double x = a.asFloat(), y = b.asFloat();
    switch (op) {
    case Tok::Plus: return MelValue(x + y);
    case Tok::Minus: return MelValue(x - y);
    case Tok::Star: return MelValue(x * y);
    case Tok::Slash:
        if (y == 0.0) fail(e, "Division by zero");
        return MelValue(x / y);
    case Tok::Percent:
        if (y == 0.0) fail(e, "Division by zero");
        // fmod keeps the sign of the left side, as the int case does: -7.5 % 2 is -1.5. A zero
        // divisor was refused above, where fmod would give NaN.
        return MelValue(std::fmod(x, y));
    default: break;
    }
    fail(e, std::string("Illegal operation ") + tokName(op));
}

// Matrices add and subtract cell by cell, multiply as matrices or by a number, and compare for
// equality; any other operation with a matrix is a type error.
MelValue MelInterpreter::applyMatrix(const Node& e, Tok op, const MelValue& a, const MelValue& b)
{
    const bool both = a.type() == MelType::Matrix && b.type() == MelType::Matrix;
    if (both) {
        const MelMatrix &x = a.mat(), &y = b.mat();
        MelMatrix out;
        std::string why;
        switch (op) {
        case Tok::Eq: return MelValue(x == y ? 1 : 0);
        case Tok::Ne: return MelValue(x == y ? 0 : 1);
        case Tok::Plus:
        case Tok::Minus:
            if (!melMatrixAdd(x, y, op == Tok::Plus ? 1.0 : -1.0, out))
                fail(e, std::string("Cannot ") + (op == Tok::Plus ? "add" : "subtract") + " a " + melMatrixShape(y) +
                            " matrix and a " + melMatrixShape(x) + " matrix");
            return MelValue(std::move(out));
        case Tok::Star:
            // The multiply fills in the reason when the shapes do not fit, and that text becomes
            // the error.
            if (!melMatrixMultiply(x, y, out, why)) fail(e, why);
            return MelValue(std::move(out));
        default: fail(e, std::string("Illegal operation ") + tokName(op) + " on matrices");
        }
    }
    // Exactly one side is a matrix from here on. Scaling works in either order, while comparing a
    // matrix with a number is an error and not simply unequal.
    const MelValue& other = a.type() == MelType::Matrix ? b : a;
    if (op == Tok::Star && other.isNumber())
        return MelValue(melMatrixScale(a.type() == MelType::Matrix ? a.mat() : b.mat(), other.asFloat()));
    fail(e, std::string("Illegal operation ") + tokName(op) + " between a matrix and " +
                (other.type() == MelType::Int ? "an " : "a ") + melTypeName(other.type()));
}

// The target's index is evaluated once: `$a[$n++] = $v` and `$a[$i++] += 1` step $n and $i
// once, and the value of the assignment is the element just stored.
MelValue MelInterpreter::evalAssign(const AssignExpr& e)
{
    // The index is settled before the right side runs: with $n at 0, "$a[$n++] = $n" stores 1 in
    // element 0.
    const int index = targetIndex(*e.target);
    MelValue value = eval(*e.value);
    if (e.op != Tok::Assign) {
        const Tok op = e.op == Tok::PlusAssign ? Tok::Plus : e.op == Tok::MinusAssign ? Tok::Minus
                     : e.op == Tok::StarAssign ? Tok::Star : Tok::Slash;
        // The old value is read only after the right side has run. With $x at 1, "$x += ($x = 5)"
        // therefore gives 5 + 5 = 10.
        value = applyBinary(e, op, readTarget(*e.target, index), std::move(value));
    }
    storeTo(*e.target, index, value);
    // Read back rather than returning value, because storing may have converted it to the target's
    // type.
    return readTarget(*e.target, index);
}

MelValue MelInterpreter::evalIncDec(const IncDecExpr& e)
{
    const int index = targetIndex(*e.target);
    MelValue before = readTarget(*e.target, index);
    MelValue after;
    switch (before.type()) {
    // Steps in long long and wraps, so ++ on 2147483647 gives -2147483648.
    case MelType::Int: after = MelValue(wrapInt(static_cast<long long>(before.i()) + (e.increment ? 1 : -1))); break;
    case MelType::Float: after = MelValue(before.f() + (e.increment ? 1.0 : -1.0)); break;
    default: fail(e, std::string("++ and -- need an int or float, not ") + melTypeName(before.type()));
    }
    storeTo(*e.target, index, after);
    // The prefix form yields the new value and the postfix form the one read before the store.
    return e.prefix ? after : before;
}

// ---------------------------------------------------------------- calls

const ProcDef* MelInterpreter::findProc(const std::string& name) const
{
    // The running script's own procedures come first and hide global ones of the same name. The
    // result points into these tables, so it is good only as long as they keep the definition.
    if (scriptProcs_) {
        auto it = scriptProcs_->find(name);
        if (it != scriptProcs_->end()) return it->second.get();
    }
    auto it = globalProcs_.find(name);
    return it == globalProcs_.end() ? nullptr : it->second.get();
}

bool MelInterpreter::procExists(const std::string& name) const
{
    const MelCommand* cmd = commands_.find(name);
    // A command with an owner is not enough on its own; it counts only if resolver_ confirms it.
    // The two catch forms are named outright because evalCall treats them specially.
    if (cmd && cmd->owner.empty()) return true;
    return findProc(name) != nullptr || name == "catch" || name == "catchQuiet" || (resolver_ && resolver_(name));
}

// Evaluates the argument for its side effects and returns 1 if it failed and 0 if not; the
// argument's own value is dropped.
MelValue MelInterpreter::evalCatch(const CallExpr& e, bool quiet)
{
    if (e.args.size() != 1) fail(e, e.name + " takes one argument");
    // Everything the failed code pushed is taken back by the frames it unwound through.
    const size_t locals = locals_.size();
    const size_t scope = scopeBase_;
    MelUndoChunk* recorder = recorder_;
    // Only MelError is caught, which suffices for handlers because their other exceptions are
    // translated at the call. The statement limit and the stop flag also raise a MelError, but
    // exec raises it again at the next statement while the cause lasts.
    try {
        eval(*e.args[0]);
    } catch (const MelError& err) {
        // The minimum makes sure that this can only shrink the stack and never adds empty
        // bindings.
        locals_.resize(std::min(locals_.size(), locals));
        scopeBase_ = scope;
        recorder_ = recorder;
        if (!quiet) error(place(err));
        return MelValue(1);
    }
    return MelValue(0);
}

MelValue MelInterpreter::evalCall(const CallExpr& e)
{
    // The order decides which meaning of a name wins: catch first, then a procedure, then a
    // command, and last a script file on the path.
    if (e.name == "catch" || e.name == "catchQuiet") return evalCatch(e, e.name == "catchQuiet");

    if (const ProcDef* proc = findProc(e.name)) {
        std::vector<MelValue> args;
        args.reserve(e.args.size());
        for (const auto& a : e.args)
            args.push_back(eval(*a));
        return callProc(*proc, args, e);
    }
    const MelCommand* cmd = resolveCommand(e);
    if (!cmd) {
        // As in Maya, an unknown name is looked for as a script of that name on the path.
        if (!findScript(e.name).empty() && e.name.find('/') == std::string::npos) {
            try {
                // Sourcing runs the script's top-level code and registers its global procedures,
                // after which the name is looked up once more.
                sourceScript(e.name);
            } catch (MelError& err) {
                if (!err.hasPlace()) err.setPlace(e.line, e.column);
                throw;
            }
            if (const ProcDef* proc = findProc(e.name)) {
                // The arguments are evaluated only now, after the script has run and turned out to
                // define the procedure.
                std::vector<MelValue> args;
                for (const auto& a : e.args)
                    args.push_back(eval(*a));
                return callProc(*proc, args, e);
            }
        }
        fail(e, "Cannot find procedure \"" + e.name + "\".");
    }
    return callCommand(*cmd, e);
}

const MelCommand* MelInterpreter::resolveCommand(const CallExpr& e)
{
    const uint64_t gen = commands_.generation();
    // The answer is kept in the call node so that a loop need not search by name each time. A
    // change of generation makes it stale, and a null answer is never reused, so an unknown name
    // is looked up again.
    if (e.resolved && e.resolvedGeneration == gen) return e.resolved;
    const MelCommand* found = commands_.find(e.name);
    // A plug-in's command lives only as long as its registration.
    if ((!found || !found->owner.empty()) && resolver_) found = resolver_(e.name);
    e.resolved = found;
    // Asked for again rather than using gen, as the resolver may itself have changed the table.
    e.resolvedGeneration = commands_.generation();
    return found;
}

MelValue MelInterpreter::callCommand(const MelCommand& cmd, const CallExpr& e)
{
    MelArgList evaluated;
    MelArgList* args;
    if (e.constantArgs && cmd.outArgs == 0) {
        // The list belongs to the syntax tree and is shared by every run of this call, so a
        // handler that writes to its arguments would change later calls. That is why commands with
        // outputs take the other branch.
        args = const_cast<MelArgList*>(&e.constArgs); // handlers without outputs only read
    } else {
        evaluated.reserve(e.args.size());
        for (size_t k = 0; k < e.args.size(); ++k) {
            MelArg arg;
            arg.value = eval(*e.args[k]);
            if (arg.value.isVoid()) fail(*e.args[k], "An argument of " + e.name + " has no value");
            if (arg.value.type() == MelType::Matrix && !cmd.takesMatrices)
                fail(*e.args[k], "A matrix cannot be an argument of " + e.name);
            // In command syntax the node's own marks alone decide what is a flag. In function
            // syntax a string that looks like a flag counts as one, even when it comes from a
            // variable.
            arg.flag = e.flags[k] ||
                       (!e.commandSyntax && arg.value.type() == MelType::String && melLooksLikeFlag(arg.value.s()));
            // Each element becomes an argument of its own, so an array of three counts as three.
            // Elements are never flags, whatever their text looks like.
            if (cmd.flattenArrays && arg.value.isArray()) {
                const size_t n = arg.value.arraySize();
                for (size_t j = 0; j < n; ++j)
                    evaluated.push_back(MelArg{arg.value.element(j), false});
            } else {
                evaluated.push_back(std::move(arg));
            }
        }
        args = &evaluated;
    }
    MelCall call{*this, cmd.name, *args, !e.commandSyntax};
    MelValue result;
    // Foreign exceptions become MEL errors at the place of the call, so MEL's catch can handle
    // them. A MelError that has a place already keeps it.
    try {
        result = cmd.handler(call);
    } catch (MelError& err) {
        if (!err.hasPlace()) err.setPlace(e.line, e.column);
        throw;
    } catch (const std::bad_alloc&) {
        fail(e, e.name + ": out of memory");
    } catch (const std::exception& ex) {
        fail(e, e.name + ": " + ex.what());
    } catch (...) {
        fail(e, e.name + ": failed with an unknown exception");
    }
    // Bit k of outArgs marks argument k as an output, so 5 (binary 101) means the first and third.
    // The mask is tested for 32 arguments at most, since shifting further would be undefined.
    if (cmd.outArgs) {
        for (size_t k = 0; k < e.args.size() && k < args->size() && k < 32; ++k)
            if (cmd.outArgs & (1u << k)) {
                const Expr& target = *e.args[k];
                // An output whose argument is not a variable or an element is dropped, so a caller
                // may pass a constant where the result is not wanted.
                if (target.kind == ExprKind::Var || target.kind == ExprKind::Index)
                    assignTo(target, (*args)[k].value);
            }
    }
    return result;
}

// Takes arguments that are already evaluated, since they must be worked out in the caller's frame
// before this one replaces it.
MelValue MelInterpreter::callProc(const ProcDef& proc, std::vector<MelValue>& args, const Node& at)
{
    if (args.size() != proc.params.size())
        fail(at, "Wrong number of arguments on call to " + proc.name + ".");
    if (callDepth_ >= kMaxCallDepth) fail(at, "Procedure calls nested too deeply (in " + proc.name + ")");
    // All arguments are converted before the frame is set up, so a mismatch is reported at the
    // call and none of the body has run.
    std::vector<MelValue> converted(args.size());
    for (size_t k = 0; k < args.size(); ++k)
        if (!args[k].convertTo(proc.params[k].type, converted[k]))
            fail(at, "Argument " + std::to_string(k + 1) + " of " + proc.name + ": cannot convert " +
                         melTypeName(args[k].type()) + " to " + melTypeName(proc.params[k].type));

    Frame frame(*this, true);
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{++callDepth_};
    // The callee starts with an empty view of the stack: it sees its parameters, its own locals
    // and the globals it declares, but not the caller's variables.
    frameBase_ = scopeBase_ = locals_.size();
    inProc_ = true;
    // A global procedure owns the table of the script it came from, so its helpers outlive that
    // script. A local one holds a weak pointer, because the table owns it and a strong one would
    // form a cycle. Locking keeps the table alive during the call; if it is gone, findProc uses
    // just the global procedures.
    scriptProcs_ = proc.global ? proc.scriptProcsOwned : proc.scriptProcs.lock();
    sourceName_ = proc.sourceName;
    // The parameters sit below the scope that execBlock opens, so the body can read them and may
    // also declare a local of the same name.
    for (size_t k = 0; k < converted.size(); ++k)
        locals_.push_back(
            Binding{proc.params[k].name, std::make_shared<Variable>(Variable{proc.params[k].type, std::move(converted[k])})});

    returnValue_ = MelValue();
    Flow f = execBlock(proc.body.body);
    if (f == Flow::Break || f == Flow::Continue) fail(proc.body, "break or continue outside of a loop");
    // Taken out and cleared at once, so a value returned here cannot be mistaken for that of a
    // later call.
    MelValue rv = std::move(returnValue_);
    returnValue_ = MelValue();
    if (proc.returnType == MelType::Void) {
        if (!rv.isVoid()) fail(at, "Procedure " + proc.name + " has no return type but returns a value");
        return MelValue();
    }
    // A procedure that ends without a return, or with a bare one, gives the default of its
    // declared type.
    if (rv.isVoid()) return MelValue::defaultOf(proc.returnType);
    MelValue out;
    if (!rv.convertTo(proc.returnType, out))
        fail(at, "Procedure " + proc.name + " returns " + melTypeName(rv.type()) + " where " +
                     melTypeName(proc.returnType) + " is declared");
    return out;
}

} // namespace kx::mel

namespace kx::mel {

namespace {
// volatile sig_atomic_t is the type a signal handler may write, which lets a handler ask for a
// stop without any other call. Null means that there is nothing to poll.
const volatile std::sig_atomic_t* g_stopFlag = nullptr;
} // namespace

// Only the pointer is kept, so the flag must outlive every run that may poll it. Passing null ends
// the polling.
void setStopFlag(const volatile std::sig_atomic_t* flag)
{
    g_stopFlag = flag;
}

// Exposes the pointer rather than the value, so exec can tell that no flag is set up and can read
// the signal number for its message.
const volatile std::sig_atomic_t* stopFlag()
{
    return g_stopFlag;
}

} // namespace kx::mel
