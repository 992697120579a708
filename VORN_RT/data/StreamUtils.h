#pragma once
// Variable-length integers and strings, the number form of every data file:
// 7-bit groups, most significant first, bit 7 set on every byte but the last.
#include <cstdint>
#include <string>

#include "VORN_RT/platform/core/Streams.h"

int32_t ReadBerInt(TStream& stream);
// A byte count, then that many bytes; a count that is negative or larger than
// what the stream has left raises the read error before anything is allocated.
std::string ReadBerString(TStream& stream);
// Fewest bytes for Value taken as unsigned 32-bit; WithLength first writes that
// byte count as one byte (the length of an integer chunk).
void WriteBerInt(TStream& stream, int32_t value, bool withLength = false);
void WriteBerString(TStream& stream, const std::string& s);

// Number of bytes WriteBerInt takes for Value (1 to 5).
int BerIntSize(int32_t value);
// Reads one integer that must end before End; false when it does not (the
// stream then stands at End or at the end of the data).
bool TryReadBerInt(TStream& stream, int64_t end, int32_t& value);
