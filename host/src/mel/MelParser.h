#pragma once
// Recursive-descent parser from MEL text to a Program. Throws MelError with the line and
// column of the offending token.
#include "mel/MelAst.h"
#include "mel/MelLexer.h"

#include <memory>
#include <string>
#include <string_view>

namespace kx::mel {

class MelParser {
public:
    MelParser(std::string_view source, std::string sourceName = std::string());
    std::shared_ptr<Program> parseProgram();

private:
    // Token handling: `cur_` is the lookahead, lexed in expression mode; `curStart_` is the
    // lexer state before it, so it can be re-lexed in command-argument mode.
    void advance();
    bool at(Tok k) const { return cur_.kind == k; }
    bool atIdent(const char* word) const { return cur_.kind == Tok::Ident && cur_.text == word; }
    Token expect(Tok k, const char* what);
    [[noreturn]] void fail(const std::string& message) const;
    [[noreturn]] void failAt(const Token& t, const std::string& message) const;
    Token peekAfterCurrent();

    StmtPtr parseStatement(bool topLevel);
    void endStatement();
    std::unique_ptr<BlockStmt> parseBlock();
    StmtPtr parseDeclaration(bool global);
    StmtPtr parseProc(bool global);
    StmtPtr parseIf();
    StmtPtr parseWhile();
    StmtPtr parseDoWhile();
    StmtPtr parseFor();
    StmtPtr parseSwitch();
    StmtPtr parseReturn();

    ExprPtr parseExpression();
    ExprPtr parseAssignment();
    ExprPtr parseTernary();
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseEquality();
    ExprPtr parseRelational();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePostfix(ExprPtr base);
    ExprPtr parsePrimary();
    ExprPtr parseFunctionCall(const Token& name);
    ExprPtr parseCommandCall(const Token& name);
    ExprPtr parseBackquote();
    ExprPtr parseVectorLiteral();
    ExprPtr parseArrayLiteral();

    static bool isTypeName(const std::string& word, MelType* type = nullptr);
    // Also "matrix", which declares but neither converts nor casts.
    static bool isDeclaredTypeName(const std::string& word, MelType* type = nullptr);
    static bool isKeyword(const std::string& word);
    void finishCall(CallExpr& call);

    MelLexer lexer_;
    std::string sourceName_;
    Token cur_;
    MelLexer::State curStart_{};
    int depth_ = 0;
    int backquoteDepth_ = 0;
    int reparses_ = 0;
    std::shared_ptr<Program> program_;
};

} // namespace kx::mel
