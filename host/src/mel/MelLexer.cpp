/*
 * Cuts MEL text into tokens one at a time, in one of two modes that the caller picks for each
 * token: next() reads expression syntax and nextArgument() reads the bare words and flags of a
 * command line. Both modes skip space and comments, note the position, then choose by the first
 * character. They share one cursor (pos_, line_, col_), so switching modes carries on where the
 * last token ended. The same text can differ by mode: "-tx" is a Minus and an Ident to next(), but
 * one Flag to nextArgument(). Text that fits no token throws MelError with its line and column.
 */
#include "mel/MelLexer.h"

#include "mel/MelError.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace kx::mel {

// Tokens with a fixed spelling give that spelling, the others a general noun. The results are
// string literals, so callers may keep the pointer and must not free it.
const char* tokName(Tok k)
{
    switch (k) {
    case Tok::End: return "end of input";
    case Tok::Ident: return "name";
    case Tok::Var: return "variable";
    case Tok::Int: return "integer";
    case Tok::Float: return "number";
    case Tok::String: return "string";
    case Tok::Word: return "word";
    case Tok::Flag: return "flag";
    case Tok::Backquote: return "`";
    case Tok::LParen: return "(";
    case Tok::RParen: return ")";
    case Tok::LBracket: return "[";
    case Tok::RBracket: return "]";
    case Tok::LBrace: return "{";
    case Tok::RBrace: return "}";
    case Tok::VecOpen: return "<<";
    case Tok::VecClose: return ">>";
    case Tok::Semicolon: return ";";
    case Tok::Comma: return ",";
    case Tok::Dot: return ".";
    case Tok::Question: return "?";
    case Tok::Colon: return ":";
    case Tok::Plus: return "+";
    case Tok::Minus: return "-";
    case Tok::Star: return "*";
    case Tok::Slash: return "/";
    case Tok::Percent: return "%";
    case Tok::Caret: return "^";
    case Tok::Assign: return "=";
    case Tok::PlusAssign: return "+=";
    case Tok::MinusAssign: return "-=";
    case Tok::StarAssign: return "*=";
    case Tok::SlashAssign: return "/=";
    case Tok::Eq: return "==";
    case Tok::Ne: return "!=";
    case Tok::Lt: return "<";
    case Tok::Le: return "<=";
    case Tok::Gt: return ">";
    case Tok::Ge: return ">=";
    case Tok::And: return "&&";
    case Tok::Or: return "||";
    case Tok::Not: return "!";
    case Tok::PlusPlus: return "++";
    case Tok::MinusMinus: return "--";
    }
    return "?";
}

MelLexer::MelLexer(std::string_view source) : src_(source) {}

// The one place that moves the cursor, so line_ and col_ stay in step with pos_. It reads without
// a bounds check: callers must know that a character is left. In "\r\n" the '\r' only adds a
// column and the '\n' starts the new line, so the pair counts once. Columns count bytes, a tab
// being one.
char MelLexer::advance()
{
    char c = src_[pos_++];
    // A lone carriage return ends a line too (scripts saved with old Mac line endings).
    if (c == '\n' || (c == '\r' && peek() != '\n')) {
        ++line_;
        col_ = 1;
    } else {
        ++col_;
    }
    return c;
}

// Loops until neither space nor a comment follows, so any mix of them is passed in one call. The
// result tells whether anything was passed; a comment counts as space.
bool MelLexer::skipSpaceAndComments()
{
    bool skipped = false;
    for (;;) {
        char c = peek();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            advance();
            skipped = true;
        } else if (c == '/' && peek(1) == '/') {
            // Stops in front of the line end, which the next turn of the outer loop takes as
            // space.
            while (pos_ < src_.size() && peek() != '\n' && peek() != '\r')
                advance();
            skipped = true;
        } else if (c == '/' && peek(1) == '*') {
            // Kept so that an unterminated comment is reported where it opens, not at the end of
            // the text.
            int line = line_, col = col_;
            advance();
            advance();
            for (;;) {
                if (pos_ >= src_.size()) throw MelError("Unterminated comment", line, col);
                if (peek() == '*' && peek(1) == '/') {
                    advance();
                    advance();
                    break;
                }
                advance();
            }
            skipped = true;
        } else {
            return skipped;
        }
    }
}

std::string describeChar(char c)
{
    // Without the unsigned cast a byte above 127 could be negative and index outside the hex
    // table. For example 0xc3 gives digits 12 and 3, hence "byte 0xc3".
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 32 && u < 127) return std::string("character '") + c + "'";
    static const char hex[] = "0123456789abcdef";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// Takes the position as arguments because the cursor has often moved past the token's start by the
// time it is called.
Token MelLexer::make(Tok kind, int line, int col, bool space) const
{
    Token t;
    t.kind = kind;
    t.line = line;
    t.column = col;
    t.spaceBefore = space;
    return t;
}

// The ctype functions are undefined for negative values other than EOF, hence the casts for bytes
// above 127.
static bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
static bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
static bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only finds where the number ends; classifyWord() converts the text. No sign is taken here, so in
// expressions "3-1" is Int, Minus, Int.
Token MelLexer::lexNumber(int line, int col, bool space)
{
    size_t start = pos_;
    bool isFloat = false;
    // Needs a hex digit after the x; otherwise "0x" is the number 0 followed by the name x.
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X') && std::isxdigit(static_cast<unsigned char>(peek(2)))) {
        advance();
        advance();
        while (std::isxdigit(static_cast<unsigned char>(peek())))
            advance();
    } else {
        while (isDigit(peek()))
            advance();
        if (peek() == '.' && isDigit(peek(1))) {
            isFloat = true;
            advance();
            while (isDigit(peek()))
                advance();
        } else if (peek() == '.' && !isIdentStart(peek(1))) {
            // "1." is a float; "1.x" is not a number followed by a component.
            isFloat = true;
            advance();
        }
        // The e belongs to the number only when digits follow, with or without a sign: "2e-3" is
        // one Float, while "2em" is 2 followed by the name em.
        if ((peek() == 'e' || peek() == 'E') &&
            (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
            isFloat = true;
            advance();
            if (peek() == '+' || peek() == '-') advance();
            while (isDigit(peek()))
                advance();
        }
    }
    std::string text(src_.substr(start, pos_ - start));
    Token t = classifyWord(text, line, col);
    if (isFloat && t.kind == Tok::Int) {
        t.kind = Tok::Float;
        t.floatValue = t.intValue;
    }
    t.spaceBefore = space;
    return t;
}

// The token's text has the quotes removed and the escapes resolved. Both errors point at the
// opening quote.
Token MelLexer::lexString(int line, int col, bool space)
{
    advance(); // opening quote
    Token t = make(Tok::String, line, col, space);
    for (;;) {
        if (pos_ >= src_.size() || peek() == '\n' || peek() == '\r') throw MelError("Unterminated string", line, col);
        char c = advance();
        if (c == '"') break;
        if (c == '\\') {
            // A backslash may be the last character of the source; advance() would then read past
            // the end.
            if (pos_ >= src_.size()) throw MelError("Unterminated string", line, col);
            char e = advance();
            switch (e) {
            case 'n': t.text += '\n'; break;
            case 't': t.text += '\t'; break;
            case 'r': t.text += '\r'; break;
            default: t.text += e; break; // \" \\ and any other escaped character stand for themselves
            }
        } else {
            t.text += c;
        }
    }
    return t;
}

// The text is stored without the '$', and the name must follow it directly: "$ x" is an error.
Token MelLexer::lexVariable(int line, int col, bool space)
{
    advance(); // $
    Token t = make(Tok::Var, line, col, space);
    if (!isIdentStart(peek())) throw MelError("Invalid variable name after '$'", line, col);
    size_t start = pos_;
    while (isIdentChar(peek()))
        advance();
    t.text.assign(src_.substr(start, pos_ - start));
    return t;
}

// Tries an int, then a double, and otherwise leaves a plain Word. The spelling is kept in text in
// each case. Numbers must use up the whole word: "12" is Int, "1.5" Float and "1.5cm" Word. An
// empty word is a Word.
Token classifyWord(std::string word, int line, int col)
{
    Token t;
    t.line = line;
    t.column = col;
    const char* p = word.c_str();
    const bool numeric = isDigit(p[0]) || p[0] == '.' || p[0] == '-' || p[0] == '+';
    if (numeric) {
        char* end = nullptr;
        errno = 0;
        // The base is picked explicitly instead of letting strtoll detect it, so a leading zero
        // doesn't mean octal: "010" is 10.
        const bool hex = (p[0] == '0' || ((p[0] == '-' || p[0] == '+') && p[1] == '0')) &&
                         (word.find('x') != std::string::npos || word.find('X') != std::string::npos);
        long long iv = std::strtoll(p, &end, hex ? 16 : 10);
        // errno catches values too big for long long, and the range test those too big for int. A
        // decimal such as 3000000000 then goes on to strtod and becomes a Float.
        if (*end == '\0' && errno == 0 && (isDigit(p[0]) || isDigit(p[1])) && iv >= -2147483648LL &&
            iv <= 2147483647LL) {
            t.kind = Tok::Int;
            t.intValue = static_cast<int>(iv);
            t.text = std::move(word);
            return t;
        }
        // strtod accepts hex too, so without this test a hex text beyond the int range would turn
        // into a Float; it stays a Word.
        if (!hex) {
            double dv = std::strtod(p, &end);
            // strtod also accepts names such as "-inf"; asking for a digit after the sign or dot
            // keeps these as Words.
            const bool digitLead = isDigit(p[0]) || (p[0] == '.' && isDigit(p[1])) ||
                                   ((p[0] == '-' || p[0] == '+') && (isDigit(p[1]) || (p[1] == '.' && isDigit(p[2]))));
            if (*end == '\0' && digitLead) {
                t.kind = Tok::Float;
                t.floatValue = dv;
                t.text = std::move(word);
                return t;
            }
        }
    }
    t.kind = Tok::Word;
    t.text = std::move(word);
    return t;
}

Token MelLexer::next()
{
    bool space = skipSpaceAndComments();
    // Taken after the skipping, so the token's position is that of its first character.
    const int line = line_, col = col_;
    if (pos_ >= src_.size()) return make(Tok::End, line, col, space);
    char c = peek();
    if (isIdentStart(c)) {
        size_t start = pos_;
        while (isIdentChar(peek()))
            advance();
        Token t = make(Tok::Ident, line, col, space);
        t.text.assign(src_.substr(start, pos_ - start));
        return t;
    }
    if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return lexNumber(line, col, space);
    if (c == '"') return lexString(line, col, space);
    if (c == '$') return lexVariable(line, col, space);
    // From here on c is consumed and peek() shows the character after it, which two() and the
    // doubled operators below rely on.
    advance();
    auto two = [&](char second, Tok yes, Tok no) {
        if (peek() == second) {
            advance();
            return make(yes, line, col, space);
        }
        return make(no, line, col, space);
    };
    switch (c) {
    case '`': return make(Tok::Backquote, line, col, space);
    case '(': return make(Tok::LParen, line, col, space);
    case ')': return make(Tok::RParen, line, col, space);
    case '[': return make(Tok::LBracket, line, col, space);
    case ']': return make(Tok::RBracket, line, col, space);
    case '{': return make(Tok::LBrace, line, col, space);
    case '}': return make(Tok::RBrace, line, col, space);
    case ';': return make(Tok::Semicolon, line, col, space);
    case ',': return make(Tok::Comma, line, col, space);
    case '.': return make(Tok::Dot, line, col, space);
    case '?': return make(Tok::Question, line, col, space);
    case ':': return make(Tok::Colon, line, col, space);
    case '%': return make(Tok::Percent, line, col, space);
    case '^': return make(Tok::Caret, line, col, space);
    case '*': return two('=', Tok::StarAssign, Tok::Star);
    case '/': return two('=', Tok::SlashAssign, Tok::Slash);
    case '=': return two('=', Tok::Eq, Tok::Assign);
    case '!': return two('=', Tok::Ne, Tok::Not);
    case '+':
        // The doubled form is tested before the '=' form, and the longest match wins: "+++" gives
        // PlusPlus, then Plus.
        if (peek() == '+') { advance(); return make(Tok::PlusPlus, line, col, space); }
        return two('=', Tok::PlusAssign, Tok::Plus);
    case '-':
        if (peek() == '-') { advance(); return make(Tok::MinusMinus, line, col, space); }
        return two('=', Tok::MinusAssign, Tok::Minus);
    case '<':
        if (peek() == '<') { advance(); return make(Tok::VecOpen, line, col, space); }
        return two('=', Tok::Le, Tok::Lt);
    case '>':
        if (peek() == '>') { advance(); return make(Tok::VecClose, line, col, space); }
        return two('=', Tok::Ge, Tok::Gt);
    case '&':
        if (peek() == '&') { advance(); return make(Tok::And, line, col, space); }
        // A single '&' or '|' is no token in expressions and ends in the error below.
        break;
    case '|':
        if (peek() == '|') { advance(); return make(Tok::Or, line, col, space); }
        break;
    default: break;
    }
    throw MelError("Unexpected " + describeChar(c), line, col);
}

// Dots, commas, brackets, '|' and '/' are not delimiters, so "a|b.vtx[0:3]" stays one word.
static bool isWordDelimiter(char c)
{
    switch (c) {
    case '\0': case ' ': case '\t': case '\n': case '\r': case '\f': case '\v':
    case ';': case '"': case '`': case '(': case ')': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Signs are part of the word here, so "-1.5" becomes one Float and "n.tx" one Word.
Token MelLexer::lexWord(int line, int col, bool space)
{
    size_t start = pos_;
    while (pos_ < src_.size() && !isWordDelimiter(peek()))
        advance();
    // Only a byte no word may hold stops a word before it starts (a NUL, e.g. from UTF-16 text).
    if (pos_ == start) throw MelError("Unexpected " + describeChar(peek()), line, col);
    Token t = classifyWord(std::string(src_.substr(start, pos_ - start)), line, col);
    t.spaceBefore = space;
    return t;
}

// Quotes, variables, parentheses and the like mean the same in both modes and are left to next();
// what remains is a flag or a bare word.
Token MelLexer::nextArgument()
{
    bool space = skipSpaceAndComments();
    const int line = line_, col = col_;
    if (pos_ >= src_.size()) return make(Tok::End, line, col, space);
    char c = peek();
    switch (c) {
    case ';': case '"': case '`': case '(': case ')': case '{': case '}': case '$':
        return next();
    case '<':
        // Only "<<" opens a vector; a single '<' starts an ordinary word.
        if (peek(1) == '<') return next();
        break;
    case '-':
        // A letter or underscore after the dash makes a flag, stored without the dash: "-tx" gives
        // "tx". "-1" and a lone "-" fall through to lexWord(), as a number and a word.
        if (isIdentStart(peek(1))) {
            advance();
            size_t start = pos_;
            while (pos_ < src_.size() && !isWordDelimiter(peek()))
                advance();
            Token t = make(Tok::Flag, line, col, space);
            t.text.assign(src_.substr(start, pos_ - start));
            return t;
        }
        break;
    default: break;
    }
    return lexWord(line, col, space);
}

} // namespace kx::mel
