#include "mel/MelRegex.h"

#include "mel/MelError.h"

namespace kx::mel {

namespace {

// Reads a "[...]" set starting after '['; returns the index after ']'.
size_t readSet(const std::string& p, size_t i, std::bitset<256>& set, bool allowEscape)
{
    bool negate = false;
    if (i < p.size() && (p[i] == '^' || p[i] == '!')) {
        negate = true;
        ++i;
    }
    bool first = true;
    while (i < p.size() && (p[i] != ']' || first)) {
        first = false;
        unsigned char lo = static_cast<unsigned char>(p[i]);
        if (allowEscape && p[i] == '\\' && i + 1 < p.size()) lo = static_cast<unsigned char>(p[++i]);
        ++i;
        unsigned char hi = lo;
        if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
            hi = static_cast<unsigned char>(p[i + 1]);
            i += 2;
        }
        for (unsigned c = lo; c <= hi; ++c)
            set.set(c);
    }
    if (i >= p.size()) throw MelError("Unterminated [ in pattern \"" + p + "\"");
    if (negate) set.flip();
    return i + 1;
}

} // namespace

MelRegex::MelRegex(const std::string& p)
{
    size_t i = 0;
    if (i < p.size() && p[i] == '^') {
        anchorStart_ = true;
        ++i;
    }
    while (i < p.size()) {
        char c = p[i];
        if (c == '$' && i + 1 == p.size()) {
            anchorEnd_ = true;
            break;
        }
        Atom a;
        if (c == '.') {
            a.chars.set();
            ++i;
        } else if (c == '[') {
            i = readSet(p, i + 1, a.chars, true);
        } else if (c == '\\') {
            if (i + 1 >= p.size()) throw MelError("Pattern \"" + p + "\" ends with \\");
            a.chars.set(static_cast<unsigned char>(p[i + 1]));
            i += 2;
        } else if (c == '(' || c == ')' || c == '|' || c == '{') {
            throw MelError(std::string("Pattern \"") + p + "\": '" + c + "' is not supported");
        } else if (c == '*' || c == '+' || c == '?') {
            throw MelError("Pattern \"" + p + "\": quantifier with nothing to repeat");
        } else {
            a.chars.set(static_cast<unsigned char>(c));
            ++i;
        }
        if (i < p.size() && (p[i] == '*' || p[i] == '+' || p[i] == '?')) {
            if (p[i] == '+') {
                atoms_.push_back(a);
                a.quant = Atom::Star;
            } else {
                a.quant = p[i] == '*' ? Atom::Star : Atom::Opt;
            }
            ++i;
        }
        atoms_.push_back(a);
    }
}

void MelRegex::closure(std::vector<char>& states) const
{
    for (size_t k = 0; k < atoms_.size(); ++k)
        if (states[k] && atoms_[k].quant != Atom::One) states[k + 1] = 1;
}

bool MelRegex::search(const std::string& text, size_t& pos, size_t& length) const
{
    const size_t n = atoms_.size();
    std::vector<char> cur(n + 1), next(n + 1);
    const size_t lastStart = anchorStart_ ? 0 : text.size();
    for (size_t s = 0; s <= lastStart; ++s) {
        std::fill(cur.begin(), cur.end(), 0);
        cur[0] = 1;
        closure(cur);
        long best = -1;
        for (size_t j = s;; ++j) {
            if (cur[n] && (!anchorEnd_ || j == text.size())) best = static_cast<long>(j);
            if (j == text.size()) break;
            std::fill(next.begin(), next.end(), 0);
            bool any = false;
            const unsigned char c = static_cast<unsigned char>(text[j]);
            for (size_t k = 0; k < n; ++k)
                if (cur[k] && atoms_[k].chars.test(c)) {
                    next[atoms_[k].quant == Atom::Star ? k : k + 1] = 1;
                    any = true;
                }
            if (!any) break;
            closure(next);
            cur.swap(next);
        }
        if (best >= 0) {
            pos = s;
            length = static_cast<size_t>(best) - s;
            return true;
        }
    }
    return false;
}

bool melGlobMatch(const std::string& text, const std::string& pattern)
{
    size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            bool ok = false;
            size_t after = p + 1;
            if (pattern[p] == '?') {
                ok = true;
            } else if (pattern[p] == '[') {
                std::bitset<256> set;
                try {
                    after = readSet(pattern, p + 1, set, false);
                    ok = set.test(static_cast<unsigned char>(text[t]));
                } catch (const MelError&) {
                    ok = text[t] == '[';
                    after = p + 1;
                }
            } else {
                ok = pattern[p] == text[t];
            }
            if (ok) {
                p = after;
                ++t;
                continue;
            }
        }
        if (starP == std::string::npos) return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace kx::mel
