#pragma once
// Sets and rank lists: a count chunk beside a byte block of that many entries,
// entry i-1 standing for the row with id i. An id outside the count or the
// block reads as the list's outside value, so a block shorter than its count
// (a damaged file) is never read past.
#include <cstdint>

#include "VORN_RT/data/Catalog.h"

// Entry for the 1-based Id, or Outside.
inline uint8_t SetEntry(const TCatalogBlock& block, int32_t count, int32_t id, uint8_t outside) {
    if (id < 1) return outside;
    return BlockElement<uint8_t>(block, count, id - 1, outside);
}

// Stores the entry for Id when it is present; false otherwise.
inline bool SetSetEntry(TCatalogBlock& block, int32_t count, int32_t id, uint8_t value) {
    return id >= 1 && SetBlockElement<uint8_t>(block, count, id - 1, value);
}

// Reallocates the block to N entries (0 or below: no block) and stores N in
// Count; entries that were present keep their values, the others take Fill.
void ResizeSet(TCatalogBlock& block, int32_t& count, int32_t n, uint8_t fill);

// The count that keeps every entry up to the last one that differs from
// Neutral, but at most Limit.
int32_t TrimmedSetCount(const TCatalogBlock& block, int32_t count, uint8_t neutral, int32_t limit);
