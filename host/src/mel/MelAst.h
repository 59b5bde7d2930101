#pragma once
// Syntax tree of a MEL program. Nodes are plain structs; the evaluator switches on `kind`.
#include "mel/MelArg.h"
#include "mel/MelLexer.h"
#include "mel/MelValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kx::mel {

struct MelCommand;

struct Node {
    int line = 0;
    int column = 0;
};

enum class ExprKind { Literal, Vector, Matrix, Array, Var, Index, Component, Unary, Binary, Ternary, Assign, IncDec, Cast, Call, Backquote };

struct Expr : Node {
    explicit Expr(ExprKind k) : kind(k) {}
    virtual ~Expr() = default;
    ExprKind kind;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    LiteralExpr() : Expr(ExprKind::Literal) {}
    MelValue value;
};

struct VectorExpr : Expr {
    VectorExpr() : Expr(ExprKind::Vector) {}
    ExprPtr x, y, z;
};

// <<1, 2; 3, 4>>: rows separated by ';'. A single row of three is a VectorExpr.
struct MatrixExpr : Expr {
    MatrixExpr() : Expr(ExprKind::Matrix) {}
    int columns = 0;
    std::vector<ExprPtr> cells; // row after row
};

struct ArrayExpr : Expr {
    ArrayExpr() : Expr(ExprKind::Array) {}
    std::vector<ExprPtr> items;
};

struct VarExpr : Expr {
    VarExpr() : Expr(ExprKind::Var) {}
    std::string name;
};

struct IndexExpr : Expr {
    IndexExpr() : Expr(ExprKind::Index) {}
    ExprPtr base; // a Var; or, for a matrix cell $m[r][c], the Index of the row
    ExprPtr index;
};

struct ComponentExpr : Expr {
    ComponentExpr() : Expr(ExprKind::Component) {}
    ExprPtr base;
    int component = 0; // 0 x, 1 y, 2 z
};

struct UnaryExpr : Expr {
    UnaryExpr() : Expr(ExprKind::Unary) {}
    Tok op = Tok::Minus; // Minus or Not
    ExprPtr operand;
};

struct BinaryExpr : Expr {
    BinaryExpr() : Expr(ExprKind::Binary) {}
    // Long chains nest to the left: take them apart in a loop rather than by recursion.
    ~BinaryExpr() override
    {
        while (left && left->kind == ExprKind::Binary) {
            ExprPtr inner = std::move(static_cast<BinaryExpr&>(*left).left);
            left = std::move(inner);
        }
    }
    Tok op = Tok::Plus;
    ExprPtr left, right;
};

struct TernaryExpr : Expr {
    TernaryExpr() : Expr(ExprKind::Ternary) {}
    ExprPtr cond, yes, no;
};

struct AssignExpr : Expr {
    AssignExpr() : Expr(ExprKind::Assign) {}
    Tok op = Tok::Assign; // Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign
    ExprPtr target;      // Var or Index
    ExprPtr value;
};

struct IncDecExpr : Expr {
    IncDecExpr() : Expr(ExprKind::IncDec) {}
    bool prefix = false;
    bool increment = true;
    ExprPtr target;
};

struct CastExpr : Expr {
    CastExpr() : Expr(ExprKind::Cast) {}
    MelType type = MelType::Int;
    ExprPtr operand;
};

struct CallExpr : Expr {
    CallExpr() : Expr(ExprKind::Call) {}
    std::string name;
    std::vector<ExprPtr> args;
    std::vector<bool> flags; // per argument: a flag word in command syntax
    bool commandSyntax = false;
    // When every argument is a literal the argument list is built once, at parse time.
    bool constantArgs = false;
    MelArgList constArgs;
    // Resolution cache: valid while the interpreter's name generation is unchanged.
    mutable const MelCommand* resolved = nullptr;
    mutable uint64_t resolvedGeneration = 0;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct BackquoteExpr : Expr {
    BackquoteExpr() : Expr(ExprKind::Backquote) {}
    std::vector<StmtPtr> body;
};

enum class StmtKind { Empty, Block, Expr, Decl, If, While, DoWhile, For, ForIn, Switch, Break, Continue, Return, Proc };

struct Stmt : Node {
    explicit Stmt(StmtKind k) : kind(k) {}
    virtual ~Stmt() = default;
    StmtKind kind;
};

struct EmptyStmt : Stmt {
    EmptyStmt() : Stmt(StmtKind::Empty) {}
};

struct BlockStmt : Stmt {
    BlockStmt() : Stmt(StmtKind::Block) {}
    std::vector<StmtPtr> body;
};

struct ExprStmt : Stmt {
    ExprStmt() : Stmt(StmtKind::Expr) {}
    ExprPtr expr;
};

struct DeclStmt : Stmt {
    DeclStmt() : Stmt(StmtKind::Decl) {}
    struct Item : Node {
        std::string name;
        bool array = false;
        ExprPtr size; // "int $a[4]": the array starts with that many elements; a matrix's rows
        ExprPtr columns; // "matrix $m[2][3]": the columns of a matrix
        ExprPtr init;
    };
    MelType type = MelType::Int; // scalar type; items may make it an array
    bool global = false;
    std::vector<Item> items;
};

struct IfStmt : Stmt {
    IfStmt() : Stmt(StmtKind::If) {}
    ExprPtr cond;
    StmtPtr then, otherwise;
};

struct WhileStmt : Stmt {
    WhileStmt() : Stmt(StmtKind::While) {}
    ExprPtr cond;
    StmtPtr body;
};

struct DoWhileStmt : Stmt {
    DoWhileStmt() : Stmt(StmtKind::DoWhile) {}
    StmtPtr body;
    ExprPtr cond;
};

struct ForStmt : Stmt {
    ForStmt() : Stmt(StmtKind::For) {}
    std::vector<ExprPtr> init;
    ExprPtr cond; // may be null
    std::vector<ExprPtr> step;
    StmtPtr body;
};

struct ForInStmt : Stmt {
    ForInStmt() : Stmt(StmtKind::ForIn) {}
    std::string var;
    ExprPtr array;
    StmtPtr body;
};

struct SwitchStmt : Stmt {
    SwitchStmt() : Stmt(StmtKind::Switch) {}
    struct Case {
        ExprPtr value; // null for default
        size_t first = 0; // index of the first statement of the case in `body`
    };
    ExprPtr value;
    std::vector<Case> cases;
    std::vector<StmtPtr> body;
};

struct BreakStmt : Stmt {
    BreakStmt() : Stmt(StmtKind::Break) {}
};

struct ContinueStmt : Stmt {
    ContinueStmt() : Stmt(StmtKind::Continue) {}
};

struct ReturnStmt : Stmt {
    ReturnStmt() : Stmt(StmtKind::Return) {}
    ExprPtr value;
};

struct ProcDef;
struct ProcStmt : Stmt {
    ProcStmt() : Stmt(StmtKind::Proc) {}
    std::shared_ptr<ProcDef> proc;
};

// Procedures that are not global are visible only inside the script that defines them.
using ProcTable = std::unordered_map<std::string, std::shared_ptr<ProcDef>>;

struct ProcDef : Node {
    struct Param {
        std::string name;
        MelType type = MelType::Int;
    };
    std::string name;
    bool global = false;
    MelType returnType = MelType::Void;
    std::vector<Param> params;
    BlockStmt body;
    std::string sourceName;
    // The local procedures of the defining script. A global procedure keeps them alive (it
    // may call them after the script is gone); a local one only refers to its own table,
    // which owns it.
    std::shared_ptr<ProcTable> scriptProcsOwned;
    std::weak_ptr<ProcTable> scriptProcs;
};

struct Program {
    std::string sourceName;
    std::vector<StmtPtr> statements;
    std::vector<std::string> statementTexts; // the text of each top-level statement (undo labels)
    std::shared_ptr<ProcTable> localProcs = std::make_shared<ProcTable>();
    std::vector<std::shared_ptr<ProcDef>> globalProcs;
};

} // namespace kx::mel
