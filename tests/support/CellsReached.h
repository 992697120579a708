#pragma once
// The cells of a map a walker reaches from a start, one step at a time in
// the four directions, where Step(x, y, nextX, nextY) says a step may be
// taken: the start included.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

using TCell = std::pair<int32_t, int32_t>;
inline constexpr int32_t kFourSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

template <typename TStep>
std::set<TCell> CellsReached(int32_t x0, int32_t y0, TStep step) {
    std::set<TCell> reached{{x0, y0}};
    std::vector<TCell> todo{{x0, y0}};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (const auto& [dx, dy] : kFourSteps)
            if (step(x, y, x + dx, y + dy) && reached.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
    }
    return reached;
}
