#include "foundation/NodeInstanceCounter.h"

std::int32_t nodeInstanceCounter = 0;

std::int32_t takeNodeInstanceNumber()
{
    return nodeInstanceCounter++;
}
