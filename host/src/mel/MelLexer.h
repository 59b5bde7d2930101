#pragma once
// Tokens of MEL. The lexer has two modes because MEL has two syntaxes: expressions
// (`$a = size($b) + 1`) and command arguments (`setAttr -l true |grp|obj.tx -0.5`), where a
// bare word such as `obj.tx` or `-l` is one token. The parser picks the mode per token.
#include <string>
#include <string_view>

namespace kx::mel {

enum class Tok {
    End,
    Ident,     // name, keyword or type name
    Var,       // $name (text holds the name without '$')
    Int,
    Float,
    String,    // "..." with escapes resolved
    Word,      // bare command-argument word (command mode only)
    Flag,      // -name (command mode only; text without the '-')
    Backquote, // `
    LParen, RParen, LBracket, RBracket, LBrace, RBrace,
    VecOpen,  // <<
    VecClose, // >>
    Semicolon, Comma, Dot, Question, Colon,
    Plus, Minus, Star, Slash, Percent, Caret,
    Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign,
    Eq, Ne, Lt, Le, Gt, Ge, And, Or, Not,
    PlusPlus, MinusMinus,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    int intValue = 0;
    double floatValue = 0.0;
    int line = 1;
    int column = 1;
    // Whitespace came just before this token (tells `a -b` from `a-b` in command mode).
    bool spaceBefore = false;
};

const char* tokName(Tok kind);

class MelLexer {
public:
    explicit MelLexer(std::string_view source);

    // Next token in expression mode.
    Token next();
    // Next token in command-argument mode: bare words, flags and numbers are single tokens;
    // strings, variables, parentheses, braces, vectors, back-quotes and terminators are as
    // in expression mode.
    Token nextArgument();

    struct State {
        size_t pos;
        int line;
        int column;
    };
    State save() const { return {pos_, line_, col_}; }
    std::string_view source() const { return src_; }
    void restore(const State& s)
    {
        pos_ = s.pos;
        line_ = s.line;
        col_ = s.column;
    }

private:
    bool skipSpaceAndComments(); // throws MelError on an unterminated comment
    char peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }
    char advance();
    Token make(Tok kind, int line, int col, bool space) const;
    Token lexNumber(int line, int col, bool space);
    Token lexString(int line, int col, bool space);
    Token lexVariable(int line, int col, bool space);
    Token lexWord(int line, int col, bool space);

    std::string_view src_;
    size_t pos_ = 0;
    int line_ = 1;
    int col_ = 1;
};

// "character 'x'" or, for a byte that does not print, "byte 0x00".
std::string describeChar(char c);

// Classifies a bare command word: an integer, a float, or text.
Token classifyWord(std::string word, int line, int col);

} // namespace kx::mel
