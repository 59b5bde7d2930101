/*
 * Recursive-descent parser that turns MEL text into a Program: a list of statement trees, their
 * source texts and the procedures defined. parseProgram reads statements one after another;
 * parseStatement chooses by the first word, and expressions descend from assignment through the
 * binary levels to unary, postfix and primary. The methods share one token of lookahead, `cur_`,
 * and the lexer state just before it, `curStart_`, so a token can be read again in the lexer's
 * other mode. That is how command calls switch between bare words and expressions. Errors leave as
 * MelError and end the parse.
 */
#include "mel/MelParser.h"

#include "mel/MelError.h"

namespace kx::mel {

namespace {

// Nesting deeper than this is refused rather than risking the host's stack.
constexpr int kMaxDepth = 400;
// Bounds the second readings of `name (...) more` as command syntax.
constexpr int kMaxReparses = 256;

// Counts one level of nesting for as long as it lives. parseStatement, parseAssignment and
// parseUnary each hold one, so a pair of parentheses inside an expression costs two levels: one
// for the inner assignment, one for its unary.
struct DepthGuard {
    int& depth;
    DepthGuard(int& d, const Token& t) : depth(d)
    {
        if (++depth > kMaxDepth) {
            // A constructor that throws gets no destructor call, so the count is taken back here.
            --depth;
            throw MelError("Statement or expression nested too deeply", t.line, t.column);
        }
    }
    ~DepthGuard() { --depth; }
};

// Makes a syntax tree node that carries the position of `t`. For operators callers pass the
// operator token, so a later message points there and not at the left operand.
template <class T>
std::unique_ptr<T> makeNode(const Token& t)
{
    auto n = std::make_unique<T>();
    n->line = t.line;
    n->column = t.column;
    return n;
}

bool isTerminator(Tok k) { return k == Tok::Semicolon || k == Tok::RBrace || k == Tok::End; }

} // namespace

// The lexer keeps a view of `source`, so the text must outlive the parser. No token is read until
// parseProgram makes its first advance().
MelParser::MelParser(std::string_view source, std::string sourceName)
    : lexer_(source), sourceName_(std::move(sourceName))
{
}

void MelParser::advance()
{
    // Saved before the token is read: restoring the lexer to `curStart_` must give this same token
    // again, possibly in argument mode. parseCommandCall and the statement texts depend on this
    // order.
    curStart_ = lexer_.save();
    cur_ = lexer_.next();
}

void MelParser::fail(const std::string& message) const { failAt(cur_, message); }

// Does not return. Methods with a result, such as parsePrimary, end in a call to fail and have no
// return after it.
void MelParser::failAt(const Token& t, const std::string& message) const
{
    throw MelError(message, t.line, t.column);
}

// Takes the current token if it is of kind `k` and steps past it; otherwise throws. `what` just
// names the expected thing in the message, so expect(Tok::Ident, "proc") accepts any identifier
// and the caller must have checked the word.
Token MelParser::expect(Tok k, const char* what)
{
    if (cur_.kind != k) {
        std::string found = cur_.kind == Tok::Ident || cur_.kind == Tok::Word ? "\"" + cur_.text + "\"" : tokName(cur_.kind);
        fail(std::string("Syntax error: expected ") + what + ", found " + found);
    }
    // Moving out of `cur_` is fine because advance() assigns it anew at once.
    Token t = std::move(cur_);
    advance();
    return t;
}

// Gives the token after `cur_` without consuming it. The lexer already stands behind `cur_`, so
// one next() and a restore are enough; `cur_` and `curStart_` are not touched.
Token MelParser::peekAfterCurrent()
{
    auto saved = lexer_.save();
    Token t;
    try {
        t = lexer_.next();
    } catch (const MelError&) {
        // Not an expression token ("|path", "&"): only a command argument can start so.
        t.kind = Tok::Word;
    }
    lexer_.restore(saved);
    return t;
}

// Names that work both in declarations and in conversions. `type` may be null, and is written when
// the result is true and left alone when it is false.
bool MelParser::isTypeName(const std::string& w, MelType* type)
{
    MelType t;
    if (w == "int") t = MelType::Int;
    else if (w == "float") t = MelType::Float;
    else if (w == "string") t = MelType::String;
    else if (w == "vector") t = MelType::Vector;
    else return false;
    if (type) *type = t;
    return true;
}

// Adds "matrix", which can be declared, passed and returned but not converted to: parseUnary and
// parsePrimary ask isTypeName, so `(matrix) $x` is not read as a cast.
bool MelParser::isDeclaredTypeName(const std::string& w, MelType* type)
{
    if (w != "matrix") return isTypeName(w, type);
    if (type) *type = MelType::Matrix;
    return true;
}

// Type names are missing from this list, so a caller that wants to refuse them as well has to ask
// isTypeName too.
bool MelParser::isKeyword(const std::string& w)
{
    static const char* const words[] = {"if", "else", "while", "do", "for", "in", "switch", "case", "default",
                                        "break", "continue", "return", "proc", "global"};
    for (const char* k : words)
        if (w == k) return true;
    return false;
}

std::shared_ptr<Program> MelParser::parseProgram()
{
    program_ = std::make_shared<Program>();
    program_->sourceName = sourceName_;
    advance();
    while (!at(Tok::End)) {
        if (at(Tok::RBrace)) fail("Syntax error: unexpected }");
        // `begin` lies before any space or comment in front of the statement. The text ends where
        // the next token's `curStart_` begins, just behind the last token consumed, so " int $a =
        // 1 ;" is stored as "int $a = 1".
        const size_t begin = curStart_.pos;
        program_->statements.push_back(parseStatement(true));
        std::string_view text = lexer_.source().substr(begin, curStart_.pos - begin);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r' || text.back() == ';'))
            text.remove_suffix(1);
        // One text per statement, in the same order, so the same index fits both lists.
        program_->statementTexts.emplace_back(text);
    }
    // Moving the pointer out leaves the parser without a share in the finished program.
    return std::move(program_);
}

// Consumes a ';' but leaves a '}', the end or a closing back-quote as the current token, because
// the block, program or back-quote loop that called parseStatement tests for it.
void MelParser::endStatement()
{
    // MEL wants ';' between statements; the last one before '}', the end of the text or a
    // closing back-quote may go without.
    if (at(Tok::Semicolon)) {
        advance();
        return;
    }
    if (at(Tok::RBrace) || at(Tok::End) || (backquoteDepth_ > 0 && at(Tok::Backquote))) return;
    fail(std::string("Syntax error: expected ; but found ") +
         (cur_.kind == Tok::Ident ? "\"" + cur_.text + "\"" : tokName(cur_.kind)));
}

// Reads one statement and leaves `cur_` on the token after it. `topLevel` is true just for calls
// from parseProgram; bodies, blocks and back-quotes pass false, which keeps procedure definitions
// out of them.
StmtPtr MelParser::parseStatement(bool topLevel)
{
    DepthGuard guard(depth_, cur_);
    // A copy, since `cur_` moves on before some of the nodes that need this position are made.
    const Token start = cur_;
    switch (cur_.kind) {
    case Tok::Semicolon: {
        advance();
        return makeNode<EmptyStmt>(start);
    }
    case Tok::LBrace: return parseBlock();
    case Tok::Ident: {
        const std::string w = cur_.text;
        if (w == "if") return parseIf();
        if (w == "while") return parseWhile();
        if (w == "do") return parseDoWhile();
        if (w == "for") return parseFor();
        if (w == "switch") return parseSwitch();
        if (w == "return") return parseReturn();
        if (w == "break" || w == "continue") {
            advance();
            StmtPtr s;
            if (w == "break") s = makeNode<BreakStmt>(start);
            else s = makeNode<ContinueStmt>(start);
            endStatement();
            return s;
        }
        if (w == "proc") {
            if (!topLevel) fail("Procedures may only be defined at the top level of a script");
            return parseProc(false);
        }
        if (w == "global") {
            // "global" starts either a procedure or a variable declaration, and the word after it
            // decides. In both cases it is consumed here, so parseProc starts on "proc" and
            // parseDeclaration on the type name.
            Token next = peekAfterCurrent();
            if (next.kind == Tok::Ident && next.text == "proc") {
                if (!topLevel) fail("Procedures may only be defined at the top level of a script");
                advance();
                return parseProc(true);
            }
            advance();
            return parseDeclaration(true);
        }
        // `int $a` is a declaration while `int(3.7)` is an expression; the parenthesis tells them
        // apart. "matrix" has no conversion form, so below it needs no such look ahead.
        if (isTypeName(w) && peekAfterCurrent().kind != Tok::LParen) return parseDeclaration(false);
        if (isTypeName(w)) break; // int(...), string(...): a conversion in function form
        if (w == "matrix") return parseDeclaration(false);
        if (isKeyword(w)) fail("Syntax error: unexpected \"" + w + "\"");
        // A plain name without '(' starts a command. The on/off words are left out because
        // parsePrimary reads them as the numbers 1 and 0.
        Token next = peekAfterCurrent();
        if (next.kind != Tok::LParen && w != "true" && w != "false" && w != "on" && w != "off" && w != "yes" &&
            w != "no") {
            Token name = cur_;
            // Command syntax: the arguments are lexed from just after the name.
            auto stmt = makeNode<ExprStmt>(start);
            stmt->expr = parseCommandCall(name);
            endStatement();
            return stmt;
        }
        // name( ... ): function syntax, unless more arguments follow the parentheses, as in
        // `setAttr ($node + ".tx") 1`, which is command syntax with an expression argument.
        if (next.kind == Tok::LParen) {
            const Token name = cur_;
            // Everything needed to read the statement a second time from the name. The first
            // reading adds nothing to `program_`, since nested statements cannot define
            // procedures, so there is nothing else to undo.
            const auto savedLexer = lexer_.save();
            const auto savedStart = curStart_;
            auto stmt = makeNode<ExprStmt>(start);
            // `name (expr) more`: a space before the parenthesis makes it command syntax whenever
            // anything follows, so `setAttr ($n + ".tx") -5` sets -5 rather than subtracting 5
            // from what setAttr returns.
            const bool spaced = next.spaceBefore;
            if (spaced) {
                advance();
                stmt->expr = parseFunctionCall(name);
            } else {
                // Without a space the whole expression is read: `f(1) + 2` ends up as a binary
                // node and stays an expression, whereas `f(1) 2` stops at a bare call with more
                // text behind it and is read again as a command.
                stmt->expr = parseExpression();
            }
            const bool ends = at(Tok::Semicolon) || at(Tok::RBrace) || at(Tok::End) ||
                              (backquoteDepth_ > 0 && at(Tok::Backquote));
            // The counter goes up just when a second reading is due, as the tests before it
            // short-circuit. Calls nested through back-quotes could otherwise double the work at
            // each level. Past the limit, endStatement throws because the statement has not ended.
            if (ends || (!spaced && stmt->expr->kind != ExprKind::Call) || ++reparses_ > kMaxReparses) {
                endStatement();
                return stmt;
            }
            // The three must go back together: parseCommandCall expects `cur_` to be the name and
            // the lexer to stand right behind it.
            lexer_.restore(savedLexer);
            curStart_ = savedStart;
            cur_ = name;
            stmt->expr = parseCommandCall(name);
            endStatement();
            return stmt;
        }
        break;
    }
    default: break;
    }
    auto stmt = makeNode<ExprStmt>(start);
    stmt->expr = parseExpression();
    endStatement();
    return stmt;
}

// Reads "{ ... }" and steps past the closing brace; no ';' is needed after it.
std::unique_ptr<BlockStmt> MelParser::parseBlock()
{
    auto block = makeNode<BlockStmt>(cur_);
    expect(Tok::LBrace, "{");
    while (!at(Tok::RBrace)) {
        // Without this test, text that ends inside a block would be reported as a bad expression
        // rather than as a missing brace.
        if (at(Tok::End)) fail("Syntax error: missing }");
        block->body.push_back(parseStatement(false));
    }
    advance();
    return block;
}

// Reads a type and one or more variables that share it, as in `int $a = 1, $b[], $c[3]`. Here `$b`
// is an array with a null size and `$c` one with a size expression. `cur_` must be the type name.
StmtPtr MelParser::parseDeclaration(bool global)
{
    auto decl = makeNode<DeclStmt>(cur_);
    decl->global = global;
    if (cur_.kind != Tok::Ident || !isDeclaredTypeName(cur_.text, &decl->type))
        fail("Syntax error: expected a type name");
    advance();
    for (;;) {
        DeclStmt::Item item;
        item.line = cur_.line;
        item.column = cur_.column;
        Token var = expect(Tok::Var, "a variable name");
        item.name = var.text;
        if (decl->type == MelType::Matrix) {
            // A matrix never grows, so it has its size from the start: matrix $m[rows][columns].
            const std::string needSize = "A matrix is declared with its size: matrix $" + item.name + "[rows][columns]";
            // Both dimensions are required, so the loop fills `size` with the rows and then
            // `columns` with the same checks.
            for (ExprPtr* dim : {&item.size, &item.columns}) {
                if (!at(Tok::LBracket)) fail(needSize);
                advance();
                if (at(Tok::RBracket)) fail(needSize);
                *dim = parseExpression();
                expect(Tok::RBracket, "]");
            }
        } else if (at(Tok::LBracket)) {
            advance();
            if (!at(Tok::RBracket)) item.size = parseExpression();
            expect(Tok::RBracket, "]");
            item.array = true;
        }
        if (at(Tok::Assign)) {
            advance();
            item.init = parseAssignment();
        }
        decl->items.push_back(std::move(item));
        if (!at(Tok::Comma)) break;
        advance();
    }
    endStatement();
    return decl;
}

// Reads a definition from the word "proc" on and enters it in `program_` while parsing, before any
// statement is run. The returned ProcStmt shares the same ProcDef.
StmtPtr MelParser::parseProc(bool global)
{
    const Token start = cur_;
    expect(Tok::Ident, "proc");
    auto def = std::make_shared<ProcDef>();
    def->line = start.line;
    def->column = start.column;
    def->global = global;
    def->sourceName = sourceName_;
    MelType type;
    // A type name counts as the return type just when a name or '[' follows. In `proc int()` the
    // '(' follows, so "int" is taken as the procedure's name.
    if (cur_.kind == Tok::Ident && isDeclaredTypeName(cur_.text, &type)) {
        Token next = peekAfterCurrent();
        // "proc string[] f()" or "proc int f()"; a proc may also be called "int"-less.
        if (next.kind == Tok::Ident || next.kind == Tok::LBracket) {
            advance();
            if (at(Tok::LBracket)) {
                if (type == MelType::Matrix) fail("Syntax error: there are no arrays of matrices");
                advance();
                expect(Tok::RBracket, "]");
                type = melArrayOf(type);
            }
            def->returnType = type;
        }
    }
    Token name = expect(Tok::Ident, "a procedure name");
    def->name = name.text;
    expect(Tok::LParen, "(");
    while (!at(Tok::RParen)) {
        ProcDef::Param p;
        if (cur_.kind != Tok::Ident || !isDeclaredTypeName(cur_.text, &p.type))
            fail("Syntax error: expected a parameter type");
        advance();
        Token var = expect(Tok::Var, "a parameter name");
        p.name = var.text;
        // Array parameters have one pair of brackets; a matrix has none or two, and a single pair
        // is refused because it would mean an array of matrices.
        if (p.type == MelType::Matrix) {
            // A matrix parameter takes the size of its argument: "matrix $m" or "matrix $m[][]".
            if (at(Tok::LBracket)) {
                advance();
                expect(Tok::RBracket, "]");
                if (!at(Tok::LBracket)) fail("Syntax error: there are no arrays of matrices");
                advance();
                expect(Tok::RBracket, "]");
            }
        } else if (at(Tok::LBracket)) {
            advance();
            expect(Tok::RBracket, "]");
            p.type = melArrayOf(p.type);
        }
        def->params.push_back(std::move(p));
        if (!at(Tok::Comma)) break;
        advance();
    }
    expect(Tok::RParen, ")");
    auto body = parseBlock();
    def->body.line = body->line;
    def->body.column = body->column;
    // ProcDef holds its block by value, so the statements are moved over and the emptied BlockStmt
    // is dropped.
    def->body.body = std::move(body->body);
    // Global definitions are appended, so two of the same name both stay in the list; a local one
    // is stored by name and replaces an earlier one. Both kinds refer to the script's one table of
    // local procedures, where those defined further down appear too.
    if (global) {
        def->scriptProcsOwned = program_->localProcs;
        program_->globalProcs.push_back(def);
    } else {
        def->scriptProcs = program_->localProcs;
        (*program_->localProcs)[def->name] = def;
    }
    auto stmt = makeNode<ProcStmt>(start);
    stmt->proc = def;
    return stmt;
}

// An "else" goes to the nearest "if": in `if ($a) if ($b) f(); else g();` the inner parseStatement
// sees it first and takes it.
StmtPtr MelParser::parseIf()
{
    auto s = makeNode<IfStmt>(cur_);
    advance();
    expect(Tok::LParen, "(");
    s->cond = parseExpression();
    expect(Tok::RParen, ")");
    s->then = parseStatement(false);
    if (atIdent("else")) {
        advance();
        s->otherwise = parseStatement(false);
    }
    return s;
}

// The body may be a lone ';', which parseStatement turns into an EmptyStmt.
StmtPtr MelParser::parseWhile()
{
    auto s = makeNode<WhileStmt>(cur_);
    advance();
    expect(Tok::LParen, "(");
    s->cond = parseExpression();
    expect(Tok::RParen, ")");
    s->body = parseStatement(false);
    return s;
}

// Unlike the other loops this one ends in a condition and not in a statement, so it has to call
// endStatement itself.
StmtPtr MelParser::parseDoWhile()
{
    auto s = makeNode<DoWhileStmt>(cur_);
    advance();
    s->body = parseStatement(false);
    if (!atIdent("while")) fail("Syntax error: expected while after do");
    advance();
    expect(Tok::LParen, "(");
    s->cond = parseExpression();
    expect(Tok::RParen, ")");
    endStatement();
    return s;
}

// Reads both loop forms. The counting form takes comma lists for init and step; any part may be
// empty, and `for (;;)` leaves `cond` null. The header holds expressions, so a declaration such as
// `int $i = 0` is refused there.
StmtPtr MelParser::parseFor()
{
    const Token start = cur_;
    advance();
    expect(Tok::LParen, "(");
    // for ($x in $array) ...
    if (at(Tok::Var)) {
        // One token of lookahead tells `$x in` from `$x = 0`. `cur_` is still the variable
        // afterwards, so its name can be read below.
        auto saved = lexer_.save();
        Token after = lexer_.next();
        lexer_.restore(saved);
        if (after.kind == Tok::Ident && after.text == "in") {
            auto s = makeNode<ForInStmt>(start);
            s->var = cur_.text;
            // Two steps: past the variable, then past "in".
            advance();
            advance();
            s->array = parseExpression();
            expect(Tok::RParen, ")");
            s->body = parseStatement(false);
            return s;
        }
    }
    auto s = makeNode<ForStmt>(start);
    while (!at(Tok::Semicolon)) {
        s->init.push_back(parseAssignment());
        if (!at(Tok::Comma)) break;
        advance();
    }
    expect(Tok::Semicolon, ";");
    if (!at(Tok::Semicolon)) s->cond = parseExpression();
    expect(Tok::Semicolon, ";");
    while (!at(Tok::RParen)) {
        s->step.push_back(parseAssignment());
        if (!at(Tok::Comma)) break;
        advance();
    }
    expect(Tok::RParen, ")");
    s->body = parseStatement(false);
    return s;
}

// Keeps the statements of all cases in one flat list, and each case stores the index of its first
// statement. `case 1: case 2: f(); break; default: g();` gives a body of three with starts 0, 0
// and 2, so falling through is just going on in the list.
StmtPtr MelParser::parseSwitch()
{
    auto s = makeNode<SwitchStmt>(cur_);
    advance();
    expect(Tok::LParen, "(");
    s->value = parseExpression();
    expect(Tok::RParen, ")");
    expect(Tok::LBrace, "{");
    bool sawDefault = false;
    while (!at(Tok::RBrace)) {
        if (at(Tok::End)) fail("Syntax error: missing } after switch");
        if (atIdent("case")) {
            advance();
            SwitchStmt::Case c;
            // parseTernary stops at the ':' that ends the label, having taken the one that belongs
            // to a `?` in the value.
            c.value = parseTernary();
            c.first = s->body.size();
            expect(Tok::Colon, ":");
            s->cases.push_back(std::move(c));
        } else if (atIdent("default")) {
            if (sawDefault) fail("Syntax error: more than one default in a switch");
            sawDefault = true;
            advance();
            expect(Tok::Colon, ":");
            // A case with a null value stands for default; its place among the others is kept.
            SwitchStmt::Case c;
            c.first = s->body.size();
            s->cases.push_back(std::move(c));
        } else {
            // A statement before the first label would belong to no case.
            if (s->cases.empty()) fail("Syntax error: expected case or default");
            s->body.push_back(parseStatement(false));
        }
    }
    advance();
    return s;
}

// `value` stays null when the statement ends right after the word.
StmtPtr MelParser::parseReturn()
{
    auto s = makeNode<ReturnStmt>(cur_);
    advance();
    if (!isTerminator(cur_.kind)) s->value = parseExpression();
    endStatement();
    return s;
}

// ---------------------------------------------------------------- expressions

ExprPtr MelParser::parseExpression() { return parseAssignment(); }

// Assignment groups to the right: `$a = $b = 3` parses the right side by calling itself and gives
// `$a = ($b = 3)`. The left side is read as an ordinary expression first and then checked.
ExprPtr MelParser::parseAssignment()
{
    DepthGuard guard(depth_, cur_);
    ExprPtr left = parseTernary();
    switch (cur_.kind) {
    case Tok::Assign:
    case Tok::PlusAssign:
    case Tok::MinusAssign:
    case Tok::StarAssign:
    case Tok::SlashAssign: {
        // A component node is not accepted here, so `$v.x = 1` is an error.
        if (left->kind != ExprKind::Var && left->kind != ExprKind::Index)
            fail("Syntax error: the left side of an assignment must be a variable");
        auto a = makeNode<AssignExpr>(cur_);
        a->op = cur_.kind;
        advance();
        a->target = std::move(left);
        a->value = parseAssignment();
        return a;
    }
    default: return left;
    }
}

// The part after ':' goes back through parseAssignment, so `$a ? 1 : $b ? 2 : 3` groups as `$a ? 1
// : ($b ? 2 : 3)`.
ExprPtr MelParser::parseTernary()
{
    ExprPtr cond = parseOr();
    if (!at(Tok::Question)) return cond;
    auto t = makeNode<TernaryExpr>(cur_);
    advance();
    t->cond = std::move(cond);
    t->yes = parseAssignment();
    expect(Tok::Colon, ":");
    t->no = parseAssignment();
    return t;
}

// Makes one method per precedence level. The loop folds each new operand into the tree on the
// left, so `10 - 4 - 3` is (10 - 4) - 3 = 3; recursion on the right would give 9.
#define KX_BINARY_LEVEL(Name, Next, Cond)                 \
    ExprPtr MelParser::Name()                             \
    {                                                     \
        ExprPtr left = Next();                            \
        while (Cond) {                                    \
            auto b = makeNode<BinaryExpr>(cur_);          \
            b->op = cur_.kind;                            \
            advance();                                    \
            b->left = std::move(left);                    \
            b->right = Next();                            \
            left = std::move(b);                          \
        }                                                 \
        return left;                                      \
    }

// Listed from the loosest binding to the tightest; a level takes its operands from the next one.
// `1 + 2 * 3 < 8` therefore compares 1 + (2 * 3) with 8. '^' shares a level with '*', '/' and '%'.
KX_BINARY_LEVEL(parseOr, parseAnd, at(Tok::Or))
KX_BINARY_LEVEL(parseAnd, parseEquality, at(Tok::And))
KX_BINARY_LEVEL(parseEquality, parseRelational, at(Tok::Eq) || at(Tok::Ne))
KX_BINARY_LEVEL(parseRelational, parseAdditive, at(Tok::Lt) || at(Tok::Le) || at(Tok::Gt) || at(Tok::Ge))
KX_BINARY_LEVEL(parseAdditive, parseMultiplicative, at(Tok::Plus) || at(Tok::Minus))
KX_BINARY_LEVEL(parseMultiplicative, parseUnary, at(Tok::Star) || at(Tok::Slash) || at(Tok::Percent) || at(Tok::Caret))

#undef KX_BINARY_LEVEL

ExprPtr MelParser::parseUnary()
{
    // Needed besides the guard in parseAssignment: a long run of signs or casts recurses here
    // without passing through an assignment.
    DepthGuard guard(depth_, cur_);
    if (at(Tok::Minus) || at(Tok::Not)) {
        auto u = makeNode<UnaryExpr>(cur_);
        u->op = cur_.kind;
        advance();
        u->operand = parseUnary();
        return u;
    }
    // A leading plus makes no node; the operand stands for itself.
    if (at(Tok::Plus)) {
        advance();
        return parseUnary();
    }
    if (at(Tok::PlusPlus) || at(Tok::MinusMinus)) {
        auto inc = makeNode<IncDecExpr>(cur_);
        inc->prefix = true;
        inc->increment = at(Tok::PlusPlus);
        advance();
        inc->target = parseUnary();
        // Checked after parsing, because parseUnary may return anything: `++$a[0]` passes,
        // `++$v.x` and `++5` do not.
        if (inc->target->kind != ExprKind::Var && inc->target->kind != ExprKind::Index)
            failAt(cur_, "Syntax error: ++ and -- need a variable");
        return inc;
    }
    if (at(Tok::LParen)) {
        // A cast: (int) $x, (string[]) $a
        auto saved = lexer_.save();
        // Looks past the '(' with the lexer alone while `cur_` stays on it. If a type and ')'
        // follow, the lexer already stands behind the ')', so a single advance() loads the
        // operand. Otherwise the restore lets the '(' be read as plain grouping.
        Token t1 = lexer_.next();
        MelType type;
        if (t1.kind == Tok::Ident && isTypeName(t1.text, &type)) {
            Token t2 = lexer_.next();
            bool array = false;
            if (t2.kind == Tok::LBracket) {
                Token t3 = lexer_.next();
                array = t3.kind == Tok::RBracket;
                if (array) t2 = lexer_.next();
            }
            if (t2.kind == Tok::RParen) {
                auto c = makeNode<CastExpr>(cur_);
                c->type = array ? melArrayOf(type) : type;
                advance();
                // The operand is a unary, so `(int) $x + 1` converts `$x` and then adds 1.
                c->operand = parseUnary();
                return c;
            }
        }
        lexer_.restore(saved);
    }
    return parsePostfix(parsePrimary());
}

// Wraps `base` in a node for each suffix and loops, so `$a[0].x` becomes a component of an index
// of a variable. Anything it does not know is left as the current token.
ExprPtr MelParser::parsePostfix(ExprPtr base)
{
    for (;;) {
        if (at(Tok::LBracket)) {
            // $a[i], or $m[r][c] for a matrix cell.
            const bool cell = base->kind == ExprKind::Index &&
                              static_cast<const IndexExpr&>(*base).base->kind == ExprKind::Var;
            if (base->kind != ExprKind::Var && !cell) fail("Syntax error: only variables can be indexed");
            auto ix = makeNode<IndexExpr>(cur_);
            advance();
            ix->base = std::move(base);
            ix->index = parseExpression();
            expect(Tok::RBracket, "]");
            base = std::move(ix);
        } else if (at(Tok::Dot) && !cur_.spaceBefore &&
                   (base->kind == ExprKind::Var || base->kind == ExprKind::Index)) {
            auto c = makeNode<ComponentExpr>(cur_);
            advance();
            if (cur_.kind != Tok::Ident || cur_.spaceBefore || (cur_.text != "x" && cur_.text != "y" && cur_.text != "z"))
                fail("Syntax error: a vector component is .x, .y or .z");
            // The letters are consecutive, so x, y and z give 0, 1 and 2.
            c->component = cur_.text[0] - 'x';
            advance();
            c->base = std::move(base);
            base = std::move(c);
        } else if ((at(Tok::PlusPlus) || at(Tok::MinusMinus)) &&
                   (base->kind == ExprKind::Var || base->kind == ExprKind::Index)) {
            auto inc = makeNode<IncDecExpr>(cur_);
            inc->prefix = false;
            inc->increment = at(Tok::PlusPlus);
            advance();
            inc->target = std::move(base);
            base = std::move(inc);
        } else {
            return base;
        }
    }
}

// Reads one operand and steps past it. `t` is a copy because `cur_` changes with the first
// advance() while the node still needs the text and position.
ExprPtr MelParser::parsePrimary()
{
    const Token t = cur_;
    switch (t.kind) {
    case Tok::Int: {
        auto lit = makeNode<LiteralExpr>(t);
        lit->value = MelValue(t.intValue);
        advance();
        return lit;
    }
    case Tok::Float: {
        auto lit = makeNode<LiteralExpr>(t);
        lit->value = MelValue(t.floatValue);
        advance();
        return lit;
    }
    case Tok::String: {
        auto lit = makeNode<LiteralExpr>(t);
        lit->value = MelValue(t.text);
        advance();
        return lit;
    }
    case Tok::Var: {
        auto v = makeNode<VarExpr>(t);
        v->name = t.text;
        advance();
        return v;
    }
    case Tok::LParen: {
        advance();
        // The inner expression is returned without a node of its own, so `(5)` is still a literal
        // when finishCall looks at it.
        ExprPtr e = parseExpression();
        expect(Tok::RParen, ")");
        return e;
    }
    case Tok::VecOpen: return parseVectorLiteral();
    case Tok::LBrace: return parseArrayLiteral();
    case Tok::Backquote: return parseBackquote();
    case Tok::Ident: {
        if (t.text == "true" || t.text == "on" || t.text == "yes" || t.text == "false" || t.text == "off" ||
            t.text == "no") {
            auto lit = makeNode<LiteralExpr>(t);
            lit->value = MelValue(t.text == "true" || t.text == "on" || t.text == "yes" ? 1 : 0);
            advance();
            return lit;
        }
        MelType castType;
        if (isTypeName(t.text, &castType) && peekAfterCurrent().kind == Tok::LParen) {
            // int(3.7), string($n), vector("<<1, 2, 3>>"): conversions written as calls.
            auto c = makeNode<CastExpr>(t);
            c->type = castType;
            advance();
            expect(Tok::LParen, "(");
            c->operand = parseExpression();
            expect(Tok::RParen, ")");
            return c;
        }
        if (isKeyword(t.text) || isTypeName(t.text)) fail("Syntax error: unexpected \"" + t.text + "\"");
        advance();
        // Command syntax is recognised in parseStatement and not here, so a bare name within an
        // expression is an error. It is reported at the name, which is no longer `cur_`.
        if (!at(Tok::LParen))
            failAt(t, "Syntax error: \"" + t.text + "\" used as a value (a procedure needs ( ), a variable needs $)");
        return parseFunctionCall(t);
    }
    default: break;
    }
    fail(std::string("Syntax error: unexpected ") + (t.kind == Tok::Word ? "\"" + t.text + "\"" : tokName(t.kind)));
}

// << ... >>: a vector <<x, y, z>>, or a matrix with rows separated by ';' (<<1, 2; 3, 4>>).
ExprPtr MelParser::parseVectorLiteral()
{
    // Collects the cells in one flat list and checks each row's length as it ends. For `<<1, 2; 3,
    // 4>>` the first row sets `columns` to 2 and the second has 4 - 2 = 2. A row has at least one
    // cell, so 0 can mean that no row has ended yet.
    const Token open = cur_;
    advance();
    std::vector<ExprPtr> cells;
    size_t columns = 0; // of the first row, once it has ended
    size_t rowStart = 0;
    for (;;) {
        cells.push_back(parseTernary());
        if (at(Tok::Comma)) {
            advance();
            continue;
        }
        const size_t length = cells.size() - rowStart;
        if (columns && length != columns) fail("Syntax error: the rows of a matrix must all have the same length");
        columns = length;
        rowStart = cells.size();
        if (!at(Tok::Semicolon)) break;
        advance();
    }
    expect(Tok::VecClose, ">>");
    // Three cells in one row make a vector. `<<1; 2; 3>>` also has three cells but one column, so
    // it is a 3x1 matrix.
    if (cells.size() == 3 && columns == 3) {
        auto v = makeNode<VectorExpr>(open);
        v->x = std::move(cells[0]);
        v->y = std::move(cells[1]);
        v->z = std::move(cells[2]);
        return v;
    }
    // Comes before the cast to int below, so the column count is known to fit.
    if (cells.size() > kMelMaxMatrixCells) failAt(open, "The matrix has too many cells");
    auto m = makeNode<MatrixExpr>(open);
    m->columns = static_cast<int>(columns);
    m->cells = std::move(cells);
    return m;
}

// `{}` gives an empty list, and a comma right before the '}' is accepted.
ExprPtr MelParser::parseArrayLiteral()
{
    auto a = makeNode<ArrayExpr>(cur_);
    advance();
    while (!at(Tok::RBrace)) {
        a->items.push_back(parseTernary());
        if (!at(Tok::Comma)) break;
        advance();
    }
    expect(Tok::RBrace, "}");
    return a;
}

// Reads the statements between two back-quotes. While `backquoteDepth_` is above zero,
// endStatement and parseCommandCall take a back-quote as the closing one, so the last command
// inside needs no ';'.
ExprPtr MelParser::parseBackquote()
{
    auto b = makeNode<BackquoteExpr>(cur_);
    advance();
    ++backquoteDepth_;
    while (!at(Tok::Backquote)) {
        if (at(Tok::End)) fail("Syntax error: missing closing `");
        b->body.push_back(parseStatement(false));
    }
    --backquoteDepth_;
    advance();
    return b;
}

// Call once the last argument is in: `flags` must have one entry per argument. If the arguments
// are all literals, or there are none, their values are prepared here; otherwise `constArgs` stays
// empty.
void MelParser::finishCall(CallExpr& call)
{
    call.constantArgs = true;
    for (const auto& a : call.args)
        if (a->kind != ExprKind::Literal) call.constantArgs = false;
    if (!call.constantArgs) return;
    call.constArgs.reserve(call.args.size());
    for (size_t k = 0; k < call.args.size(); ++k) {
        MelArg arg;
        arg.value = static_cast<const LiteralExpr&>(*call.args[k]).value;
        // In command syntax the lexer has decided what a flag is, so a quoted "-l" stays a plain
        // string. Function syntax has no flag tokens, so there a string such as "-l" is judged by
        // its look.
        arg.flag = call.flags[k] ||
                   (!call.commandSyntax && arg.value.type() == MelType::String && melLooksLikeFlag(arg.value.s()));
        call.constArgs.push_back(std::move(arg));
    }
}

// `cur_` must be the '('; the name was consumed before and is passed in for its text and position.
ExprPtr MelParser::parseFunctionCall(const Token& name)
{
    auto call = makeNode<CallExpr>(name);
    call->name = name.text;
    expect(Tok::LParen, "(");
    while (!at(Tok::RParen)) {
        call->args.push_back(parseAssignment());
        call->flags.push_back(false);
        if (!at(Tok::Comma)) break;
        advance();
    }
    expect(Tok::RParen, ")");
    finishCall(*call);
    return call;
}

// Reads arguments straight from the lexer in argument mode until a token that ends the command.
// That token becomes `cur_` without being consumed, so endStatement or the enclosing back-quote
// can deal with it.
ExprPtr MelParser::parseCommandCall(const Token& name)
{
    auto call = makeNode<CallExpr>(name);
    call->name = name.text;
    call->commandSyntax = true;
    // `cur_` is the name; the lexer stands just after it.
    for (;;) {
        // Kept so that `curStart_` and `cur_` match when `t` becomes the current token, just as
        // after advance().
        auto before = lexer_.save();
        Token t = lexer_.nextArgument();
        switch (t.kind) {
        case Tok::Semicolon:
        case Tok::RBrace:
        case Tok::End:
        case Tok::RParen:
            curStart_ = before;
            cur_ = std::move(t);
            finishCall(*call);
            return call;
        case Tok::Backquote:
            // Inside back-quotes this one closes them. To nest another as an argument, parentheses
            // are needed, since the expression in them reads a back-quote as an opening one.
            if (backquoteDepth_ > 0) {
                curStart_ = before;
                cur_ = std::move(t);
                finishCall(*call);
                return call;
            }
            [[fallthrough]];
        case Tok::Var:
        case Tok::LParen:
        case Tok::LBrace:
        case Tok::VecOpen: {
            // An expression argument: parse it in expression mode, then go back to words.
            const bool isVar = t.kind == Tok::Var;
            curStart_ = before;
            cur_ = std::move(t);
            // A variable may carry suffixes, as in `$a[0]` or `$v.x`. Binary operators are not
            // read, so an argument that uses one has to stand in parentheses.
            ExprPtr e = isVar ? parsePostfix(parsePrimary()) : parsePrimary();
            call->args.push_back(std::move(e));
            call->flags.push_back(false);
            // Parsing the argument has already read one token beyond it in expression mode. Going
            // back to its start lets nextArgument read it anew, so that `-l` after `$n` is a flag
            // and not a minus and a name.
            lexer_.restore(curStart_);
            break;
        }
        case Tok::Flag: {
            auto lit = makeNode<LiteralExpr>(t);
            // The token's text comes without the '-', so it is put back; the entry in `flags` sets
            // it apart from a string of the same text.
            lit->value = MelValue("-" + t.text);
            call->args.push_back(std::move(lit));
            call->flags.push_back(true);
            break;
        }
        case Tok::Int: {
            auto lit = makeNode<LiteralExpr>(t);
            lit->value = MelValue(t.intValue);
            call->args.push_back(std::move(lit));
            call->flags.push_back(false);
            break;
        }
        case Tok::Float: {
            auto lit = makeNode<LiteralExpr>(t);
            lit->value = MelValue(t.floatValue);
            call->args.push_back(std::move(lit));
            call->flags.push_back(false);
            break;
        }
        // From here on a bare word and a quoted string are the same: `obj.tx` and "obj.tx" give
        // equal literals.
        case Tok::String:
        case Tok::Word: {
            auto lit = makeNode<LiteralExpr>(t);
            lit->value = MelValue(t.text);
            call->args.push_back(std::move(lit));
            call->flags.push_back(false);
            break;
        }
        default: failAt(t, std::string("Syntax error: unexpected ") + tokName(t.kind) + " in command arguments");
        }
    }
}

} // namespace kx::mel
