#pragma once
// Variable-length integers and strings, the number form of every data file:
// 7-bit groups, most significant first, bit 7 set on every byte but the last.
// The cursor forms are the parsers' inline path; the stream forms take it
// whenever the stream has a cursor.
#include <cstdint>
#include <string>

#include "VORN_RT/platform/core/Streams.h"

inline int32_t ReadBerInt(TByteCursor& cursor) {
    uint32_t value = 0;
    for (;;) {
        const uint8_t b = cursor.ReadByte();
        value = (value << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0) return static_cast<int32_t>(value);
    }
}

int32_t ReadBerIntSlow(TStream& stream);

inline int32_t ReadBerInt(TStream& stream) {
    if (TByteCursor* cursor = stream.Cursor()) return ReadBerInt(*cursor);
    return ReadBerIntSlow(stream);
}

// A byte count, then that many bytes; a count that is negative or larger than
// what the stream has left raises the read error before anything is allocated.
std::string ReadBerString(TStream& stream);
std::string ReadBerString(TByteCursor& cursor);
// Fewest bytes for Value taken as unsigned 32-bit; WithLength first writes that
// byte count as one byte (the length of an integer chunk).
void WriteBerInt(TStream& stream, int32_t value, bool withLength = false);
void WriteBerString(TStream& stream, const std::string& s);

// Number of bytes WriteBerInt takes for Value (1 to 5).
int BerIntSize(int32_t value);
// Reads one integer that must end before End; false when it does not (the
// cursor then stands at End or at the end of the data).
bool TryReadBerInt(TByteCursor& cursor, int64_t end, int32_t& value);
