/*
 * Resizes count-and-block lists and finds how short they can be cut.
 */
#include "VORN_RT/data/VD_Ranks.h"

#include <algorithm>

void ResizeSet(TCatalogBlock& block, int32_t& count, int32_t n, uint8_t fill) {
    n = std::max(n, 0);
    TCatalogBlock resized(static_cast<size_t>(n), fill);
    for (int32_t i = 0; i < n; ++i) resized[static_cast<size_t>(i)] = BlockElement<uint8_t>(block, count, i, fill);
    block.swap(resized);
    // Set after the loop, because BlockElement needs the old count to tell present entries from
    // missing ones.
    count = n;
}

int32_t TrimmedSetCount(const TCatalogBlock& block, int32_t count, uint8_t neutral, int32_t limit) {
    int32_t last = 0;
    const int64_t present = std::min<int64_t>(std::max(count, 0), static_cast<int64_t>(block.size()));
    for (int32_t i = 0; i < present; ++i)
        if (block[static_cast<size_t>(i)] != neutral) last = i + 1;
    // Entries 0, 1, 0 with neutral 0 give 2, or 1 when limit is 1.
    return std::clamp(last, 0, std::max(limit, 0));
}
