/*
 * Computes, for one destination on a byte grid, the travel cost of every cell and the step to take
 * from it. Creation checks the arguments, runs a Dijkstra search outward from the destination and
 * stores both arrays behind a handle. The getters return addresses inside the stored object, so
 * neither array may be resized once the field is in the table.
 */
#include "platform/native/brackwater/Brackwater.h"
#include "platform/native/brackwater/Grid.h"
#include "platform/native/brackwater/Internal.h"

#include <climits>
#include <functional>
#include <queue>

namespace Brackwater {
namespace {

struct FlowField {
    std::vector<int32_t> values;
    std::vector<int8_t> vectors;  // dx, dy per cell
};

HandleTable<FlowField>& FlowFields() {
    static HandleTable<FlowField> table;
    return table;
}

constexpr int64_t kUnreached = INT64_MAX;

std::shared_ptr<FlowField> Build(const GridView& grid, int32_t destX, int32_t destY) {
    const std::size_t count = static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
    // Costs are summed in 64 bits: a long maze overflows 32.
    std::vector<int64_t> cost(count, kUnreached);
    using Entry = std::pair<int64_t, int64_t>;  // cost, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const int64_t dest = destX + int64_t{destY} * grid.width;
    cost[dest] = 0;
    open.emplace(0, dest);
    while (!open.empty()) {
        const auto [c, cell] = open.top();
        open.pop();
        // A cell is queued again when a cheaper way to it turns up. The older entry then no longer
        // matches the cell's cost and is dropped here, so a cell is expanded only once.
        if (c != cost[cell]) continue;
        const int64_t x = cell % grid.width;
        const int64_t y = cell / grid.width;
        // Moves are symmetric, so the cost from the destination is the cost to it.
        for (const Step s : kSteps) {
            if (!grid.CanStep(x, y, s)) continue;
            const int64_t next = (x + s.dx) + (y + s.dy) * grid.width;
            const int64_t nc = c + StepCost(s);
            if (nc < cost[next]) {
                cost[next] = nc;
                open.emplace(nc, next);
            }
        }
    }

    auto field = std::make_shared<FlowField>();
    field->values.resize(count);
    field->vectors.assign(count * 2, 0);
    for (std::size_t i = 0; i < count; ++i)
        field->values[i] = cost[i] == kUnreached ? INT32_MAX
                                                 : static_cast<int32_t>(std::min<int64_t>(cost[i], INT32_MAX - 1));
    for (std::size_t i = 0; i < count; ++i) {
        if (cost[i] == kUnreached || static_cast<int64_t>(i) == dest) continue;
        const int64_t x = static_cast<int64_t>(i) % grid.width;
        const int64_t y = static_cast<int64_t>(i) / grid.width;
        // Comparing the 64-bit costs keeps the directions right where the stored values saturate,
        // and strict less-than keeps the first of equal neighbours. On an open grid with the
        // destination at (0, 0), cell (2, 1) costs 24142; its neighbour (1, 0) at 10000 beats (1,
        // 1) at 14142, which gives (-1, -1).
        int64_t best = cost[i];
        for (const Step s : kSteps) {
            if (!grid.CanStep(x, y, s)) continue;
            const int64_t n = cost[(x + s.dx) + (y + s.dy) * grid.width];
            if (n < best) {
                best = n;
                field->vectors[i * 2] = static_cast<int8_t>(s.dx);
                field->vectors[i * 2 + 1] = static_cast<int8_t>(s.dy);
            }
        }
    }
    return field;
}

}  // namespace
}  // namespace Brackwater

using namespace Brackwater;

extern "C" {

uint64_t FlowField_Create(const uint8_t* mapData, int32_t length, int32_t width, int32_t height, int32_t destX,
                          int32_t destY) {
    return Guarded("FlowField_Create", uint64_t{0}, [&]() -> uint64_t {
        // The product is taken in 64 bits because a width and height of 65536 each would not fit
        // in 32.
        if (!mapData || width <= 0 || height <= 0 || int64_t{width} * height > length) {
            Report("FlowField_Create", "map smaller than width * height");
            return 0;
        }
        const GridView grid{mapData, width, height};
        if (!grid.Free(destX, destY)) {
            Report("FlowField_Create", "destination off the map or blocked");
            return 0;
        }
        return FlowFields().Add(Build(grid, destX, destY));
    });
}

uintptr_t FlowField_GetValue(uint64_t handle) {
    return Guarded("FlowField_GetValue", uintptr_t{0}, [&]() -> uintptr_t {
        auto field = FlowFields().Get(handle, "FlowField_GetValue");
        // The table keeps its own reference, so the address stays good after this local one is
        // dropped.
        return field ? reinterpret_cast<uintptr_t>(field->values.data()) : 0;
    });
}

uintptr_t FlowField_GetVector(uint64_t handle) {
    return Guarded("FlowField_GetVector", uintptr_t{0}, [&]() -> uintptr_t {
        auto field = FlowFields().Get(handle, "FlowField_GetVector");
        return field ? reinterpret_cast<uintptr_t>(field->vectors.data()) : 0;
    });
}

void FlowField_Destory(uint64_t handle) {
    GuardedVoid("FlowField_Destory", [&] { FlowFields().Remove(handle, "FlowField_Destory"); });
}

}  // extern "C"
