#pragma once
// The regular expressions of MEL's match and substitute: literal characters, '.', sets
// "[a-z]" and "[^0-9]", the quantifiers '*', '+' and '?', anchors '^' and '$', and '\'
// escapes. Matching simulates the automaton, so time stays proportional to
// pattern length times text length whatever the pattern (no backtracking blow-up).
#include <bitset>
#include <string>
#include <vector>

namespace kx::mel {

class MelRegex {
public:
    // Throws MelError for a malformed or unsupported pattern.
    explicit MelRegex(const std::string& pattern);
    // Leftmost match, longest at that start.
    bool search(const std::string& text, size_t& pos, size_t& length) const;

private:
    struct Atom {
        std::bitset<256> chars;
        enum Quant { One, Star, Opt } quant = One;
    };
    void closure(std::vector<char>& states) const;
    std::vector<Atom> atoms_;
    bool anchorStart_ = false;
    bool anchorEnd_ = false;
};

// Glob matching with '*', '?' and "[...]" sets, as gmatch and ls patterns use it.
bool melGlobMatch(const std::string& text, const std::string& pattern);

} // namespace kx::mel
