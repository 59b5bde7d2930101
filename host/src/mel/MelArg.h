#pragma once
// One argument of a command call as the command sees it. A flag keeps its leading '-'
// in the text ("-type"); a quoted "-type" passed in function syntax is a flag as well,
// as Maya treats it.
#include "mel/MelValue.h"

#include <vector>

namespace kx::mel {

struct MelArg {
    MelValue value;
    bool flag = false;
};

using MelArgList = std::vector<MelArg>;

// True for text that reads as a flag: '-' followed by a letter.
bool melLooksLikeFlag(const std::string& text);

} // namespace kx::mel
