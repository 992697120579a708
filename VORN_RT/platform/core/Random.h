#pragma once
// The process-wide random sequence: a 32-bit linear congruential generator
// (multiplier 134775813, increment 1) whose result is the high half of the
// 64-bit product of the seed and the range. A seed fixes every later draw,
// which is what makes generated maps and battles reproducible.
#include <cstdint>

extern uint32_t RandSeed;

// 0 .. N-1; a range of 0 or below gives 0. Every call advances the seed once,
// whatever N is, so the sequence never depends on the ranges asked for.
int32_t Random(int32_t n);

// Seeds from the time of day in milliseconds.
void Randomize();

// The seed a decimal text gives: digits only, at most 4294967295 (a leading
// '-' takes a negative 32-bit value as its unsigned bits). False for anything
// else, with Seed untouched.
bool ParseSeed(const char* text, uint32_t& seed);
