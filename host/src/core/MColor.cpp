/*
 * Prints a colour as its four components in brackets, alpha last.
 */
#include <maya/MColor.h>

#include <ostream>

std::ostream& operator<<(std::ostream& os, const MColor& c)
{
    return os << "[" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << "]";
}
