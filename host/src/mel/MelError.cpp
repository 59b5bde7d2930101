#include "mel/MelError.h"

namespace kx::mel {

std::string MelError::describe() const
{
    if (!hasPlace()) return what();
    return "line " + std::to_string(line_) + ", column " + std::to_string(column_) + ": " + what();
}

} // namespace kx::mel
