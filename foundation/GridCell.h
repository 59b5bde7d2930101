#pragma once
#include <cstdint>

// A cell position or a unit step on a cell grid.
struct GridCell {
    std::int32_t x = 0;
    std::int32_t y = 0;

    GridCell() = default;
    GridCell(std::int32_t cx, std::int32_t cy) : x(cx), y(cy) {}

    GridCell& operator+=(const GridCell& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    GridCell operator+(const GridCell& other) const { return {x + other.x, y + other.y}; }
    bool operator==(const GridCell& other) const { return x == other.x && y == other.y; }
    bool operator!=(const GridCell& other) const { return !(*this == other); }
};
