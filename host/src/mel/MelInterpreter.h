#pragma once
// Tree-walking evaluator of MEL. One interpreter holds the global variables, the global
// procedures, the script search path and the undo recording of the commands it runs.
// Parsed texts are cached, so running the same line again costs no parsing.
#include "mel/MelAst.h"
#include "mel/MelCommandTable.h"
#include "mel/MelError.h"
#include "mel/MelUndo.h"
#include "mel/MelValue.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kx::mel {

enum class MelMessage { Print, Info, Warning, Error };

struct MelRunResult {
    bool ok = true;
    MelValue value;      // the result of the last statement run
    std::string error;   // message of the error that ended the run
    int line = 0;
    int column = 0;
};

class MelInterpreter {
public:
    explicit MelInterpreter(MelCommandTable& commands = melCommands());
    ~MelInterpreter();
    MelInterpreter(const MelInterpreter&) = delete;
    MelInterpreter& operator=(const MelInterpreter&) = delete;

    // Runs MEL text at the top level. An error ends the text, is reported through the
    // output as "// Error: ..." and comes back in the result; it never escapes.
    MelRunResult execute(const std::string& text, const std::string& sourceName = std::string());
    // Same, but errors propagate as MelError (eval, back-quotes, nested calls use this).
    MelValue evaluate(const std::string& text, const std::string& sourceName = std::string());

    // source: runs a script file found on the script path ("name", "name.mel" or a path).
    void sourceScript(const std::string& name);
    // The file a script name resolves to, or an empty text.
    std::string findScript(const std::string& name) const;
    void setScriptPath(std::vector<std::string> dirs) { scriptPath_ = std::move(dirs); }
    void addScriptPath(const std::string& dir) { scriptPath_.push_back(dir); }
    const std::vector<std::string>& scriptPath() const { return scriptPath_; }

    // Output: print text and the Info/Warning/Error messages. By default print goes to
    // stdout and messages to stderr.
    using OutputFn = std::function<void(MelMessage, const std::string&)>;
    void setOutput(OutputFn fn) { output_ = std::move(fn); }
    void print(const std::string& text) { emit(MelMessage::Print, text); }
    void info(const std::string& text) { emit(MelMessage::Info, text); }
    void warning(const std::string& text) { emit(MelMessage::Warning, text); }
    void error(const std::string& text) { emit(MelMessage::Error, text); }
    void emit(MelMessage kind, const std::string& text);

    // Globals, from C++.
    bool hasGlobal(const std::string& name) const { return globals_.count(name) != 0; }
    MelValue global(const std::string& name) const;

    // Callables.
    bool procExists(const std::string& name) const;
    MelCommandTable& commands() { return commands_; }

    // Undo recording. While a recorder is set, commands add their undo records to it.
    MelUndoChunk* undoRecorder() const { return recorder_; }
    MelUndoChunk* setUndoRecorder(MelUndoChunk* chunk)
    {
        MelUndoChunk* old = recorder_;
        recorder_ = chunk;
        return old;
    }
    void recordUndo(std::unique_ptr<MelUndoItem> item)
    {
        if (recorder_) recorder_->add(std::move(item));
    }
    bool recordingUndo() const { return recorder_ != nullptr; }
    // Whether MEL is running in this interpreter (a command, a script or a callback it caused).
    bool running() const { return runDepth_ > 0; }

    // When set, each top-level statement of an outermost run that records undo becomes one
    // entry of this queue (the way each command typed in a script editor can be undone).
    void setUndoQueue(MelUndoQueue* queue) { undoQueue_ = queue; }
    MelUndoQueue* undoQueue() const { return undoQueue_; }

    // Looks up a name the command table does not know (plug-in commands); may add it.
    using Resolver = std::function<const MelCommand*(const std::string&)>;
    void setResolver(Resolver r) { resolver_ = std::move(r); }

    // The generator behind rand() and seed().
    double randomUnit();
    void seedRandom(long seed);

    // Bounds the statements the following runs may execute together (0: no bound), so that
    // text from an untrusted source cannot loop for ever.
    void setStatementLimit(uint64_t limit)
    {
        statementLimit_ = limit;
        statementCount_ = 0;
    }

    // Drops the cached parses (the cache also bounds itself).
    void clearCache() { cache_.clear(); }

private:
    struct Variable {
        MelType type;
        MelValue value;
    };
    struct Binding {
        std::string name;
        std::shared_ptr<Variable> var;
    };
    enum class Flow { Normal, Break, Continue, Return };
    struct Frame; // saved frame state (RAII)

    std::shared_ptr<Program> parseCached(const std::string& text, const std::string& sourceName);
    // Runs a line that is one command with plain words ("setAttr n.tx 1.5") without building
    // a syntax tree; false when the line is anything more.
    bool runSimpleCommand(const std::string& text, MelValue& result);
    MelArgList simpleArgs_; // reused between simple lines
    // Hashes of simple lines seen once: a line that comes again is parsed and cached, one
    // that never repeats (a key value) is not worth a cache entry.
    std::vector<size_t> seenOnce_ = std::vector<size_t>(4096, 0);
    MelValue runProgram(const std::shared_ptr<Program>& program);

    Flow exec(const Stmt& s);
    Flow execBlock(const std::vector<StmtPtr>& body);
    Flow execDecl(const DeclStmt& s);
    Flow execFor(const ForStmt& s);
    Flow execForIn(const ForInStmt& s);
    Flow execSwitch(const SwitchStmt& s);

    MelValue eval(const Expr& e);
    MelValue evalBinary(const BinaryExpr& e);
    MelValue applyStep(const BinaryExpr& e, MelValue left);
    MelValue applyBinary(const Node& at, Tok op, MelValue a, MelValue b);
    MelValue evalAssign(const AssignExpr& e);
    MelValue evalIncDec(const IncDecExpr& e);
    MelValue evalCall(const CallExpr& e);
    MelValue evalCatch(const CallExpr& e, bool quiet);
    MelValue evalArray(const ArrayExpr& e);
    MelValue evalMatrix(const MatrixExpr& e);
    MelValue applyMatrix(const Node& at, Tok op, const MelValue& a, const MelValue& b);
    MelValue callProc(const ProcDef& proc, std::vector<MelValue>& args, const Node& at);
    MelValue callCommand(const MelCommand& cmd, const CallExpr& e);

    Variable* lookup(const std::string& name);
    Variable& declareLocal(const std::string& name, MelType type, const Node& at);
    void assignTo(const Expr& target, const MelValue& value);
    // Matrices: zeros of a declared size; the variable of a cell $m[r][c]; the place of the cell
    // among the matrix's cells (an error outside it); the cell at that place.
    MelValue declaredMatrix(const DeclStmt::Item& item);
    Variable& matrixVariable(const IndexExpr& cell);
    int cellIndex(const IndexExpr& cell);
    double& matrixCell(const IndexExpr& cell, int index);
    // Assignment in steps: the element index of a target (-1 for a plain variable; the cell's
    // place for a matrix cell), its current value, and the store.
    int targetIndex(const Expr& target);
    MelValue readTarget(const Expr& target, int index);
    void storeTo(const Expr& target, int index, const MelValue& value);
    const ProcDef* findProc(const std::string& name) const;
    const MelCommand* resolveCommand(const CallExpr& e);
    [[noreturn]] void fail(const Node& at, const std::string& message) const;
    std::string place(const MelError& err) const;

    MelCommandTable& commands_;
    std::unordered_map<std::string, std::shared_ptr<Program>> cache_;
    std::unordered_map<std::string, std::shared_ptr<Variable>> globals_;
    std::unordered_map<std::string, std::shared_ptr<ProcDef>> globalProcs_;
    uint64_t procGeneration_ = 1;

    std::vector<Binding> locals_;
    size_t frameBase_ = 0;  // first binding of the running procedure or top-level text
    size_t scopeBase_ = 0;  // first binding of the innermost block
    bool inProc_ = false;
    int callDepth_ = 0;
    std::shared_ptr<ProcTable> scriptProcs_; // local procedures visible from the running code
    std::string sourceName_;                 // file of the running code, for messages
    MelValue returnValue_;
    MelValue lastValue_;

    std::vector<std::string> scriptPath_;
    std::vector<std::string> sourcing_; // files being sourced (a script sourcing itself stops)
    OutputFn output_;
    MelUndoChunk* recorder_ = nullptr;
    MelUndoQueue* undoQueue_ = nullptr;
    Resolver resolver_;
    int runDepth_ = 0;
    uint64_t statementLimit_ = 0;
    uint64_t statementCount_ = 0;
    unsigned short rand48_[3] = {0x330e, 0x1234, 0xabcd};
};

} // namespace kx::mel
