#pragma once

// Moves on byte grids: 8 neighbours in the order N, NE, E, SE, S, SW, W, NW
// (N is +y), 10000 straight and 14142 diagonal, no corner cut.

#include <array>
#include <cstdint>

namespace Brackwater {

inline constexpr int32_t kStraightCost = 10000;
inline constexpr int32_t kDiagonalCost = 14142;

struct Step {
    int dx;
    int dy;
};

inline constexpr std::array<Step, 8> kSteps{{{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};

inline constexpr int32_t StepCost(Step s) { return s.dx != 0 && s.dy != 0 ? kDiagonalCost : kStraightCost; }

// A view of a grid of free (0) and blocked cells that someone else owns.
struct GridView {
    const uint8_t* cells;
    int32_t width;
    int32_t height;

    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool Free(int64_t x, int64_t y) const { return Inside(x, y) && cells[x + y * width] == 0; }

    // Whether the step from the free cell (x, y) is allowed.
    bool CanStep(int64_t x, int64_t y, Step s) const {
        if (!Free(x + s.dx, y + s.dy)) return false;
        return s.dx == 0 || s.dy == 0 || (Free(x + s.dx, y) && Free(x, y + s.dy));
    }

    // Whether a straight move (dx, dy) arriving at (x, y) must stop there for
    // a side cell that could not be reached as well without passing it.
    bool Forced(int64_t x, int64_t y, int dx, int dy) const {
        if (dx != 0)
            return (Free(x, y + 1) && !Free(x - dx, y + 1)) || (Free(x, y - 1) && !Free(x - dx, y - 1));
        return (Free(x + 1, y) && !Free(x + 1, y - dy)) || (Free(x - 1, y) && !Free(x - 1, y - dy));
    }
};

}  // namespace Brackwater
