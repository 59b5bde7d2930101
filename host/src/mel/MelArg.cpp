/*
 * Tells flag words from negative numbers: "-type" passes, "-5" and "-" do not.
 */
#include "mel/MelArg.h"

namespace kx::mel {

bool melLooksLikeFlag(const std::string& text)
{
    return text.size() >= 2 && text[0] == '-' &&
           ((text[1] >= 'a' && text[1] <= 'z') || (text[1] >= 'A' && text[1] <= 'Z') || text[1] == '_');
}

} // namespace kx::mel
