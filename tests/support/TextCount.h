// How often a piece of text occurs in what a scene said: the tests that hold a message to being
// said once count it with this.
#pragma once

#include <cstddef>
#include <string>

namespace kxtest {

inline std::size_t occurrences(const std::string& haystack, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace kxtest
