#pragma once
// Small helpers every game-state record shares: turning the doubles of a
// record into the integers that index, size or draw, frame counts that come
// from event parameters or saves, and the internal consistency failure.
//
// Records keep positions, tones and levels as doubles; a damaged save can hold
// NaN, an infinity or 1e300 in any of them, and a bare cast of those is
// undefined. Every double that becomes an integer goes through RoundedInt or
// TruncatedInt, which give the field's fallback for a non-finite value and
// clamp everything else to 32 bits.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/platform/core/Errors.h"

// Nearest integer, halves to even; Fallback for NaN and infinities; clamped
// to the 32-bit range.
int32_t RoundedInt(double value, int32_t fallback = 0);
// Toward zero, otherwise as RoundedInt.
int32_t TruncatedInt(double value, int32_t fallback = 0);
// A 64-bit result brought into the 32-bit range.
int32_t ClampedInt(int64_t value);
// A frame count as the updates use it: negative counts as 0, so no fade or
// move divides by zero or runs backwards.
inline int32_t FrameCountOf(int32_t frames) { return frames < 0 ? 0 : frames; }

// Left compared with Right by the event operator Op: 0 equal, 1 greater or
// equal, 2 less or equal, 3 greater, 4 less, 5 not equal; Otherwise for any
// other operator (page conditions and branches answer it differently).
bool CompareByOperator(int32_t left, int32_t op, int32_t right, bool otherwise);

// What a block of Count elements of Size bytes is written as: never more than
// the block holds, so a damaged count cannot make a save write gigabytes.
int32_t BlockWriteSize(const TCatalogBlock& block, int32_t count, int32_t size);

// A state the code itself must never reach (a row that was just created is
// missing); the message names the unit, and nothing catches it on purpose.
class EVyrAssertion : public EVornError {
public:
    explicit EVyrAssertion(const std::string& unit) : EVornError("Assertion failed in unit " + unit) {}
};
