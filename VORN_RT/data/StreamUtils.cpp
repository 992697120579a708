/*
 * Reads and writes integers as 7-bit groups, and strings as a byte count followed by the bytes.
 * Strings build on the integer routines, and the stream form of ReadBerString hands over to the
 * cursor form when the stream has a cursor. BerIntSize settles the length before WriteBerInt emits
 * anything, because the groups go out highest first.
 */
#include "VORN_RT/data/StreamUtils.h"

#include <algorithm>

#include "VORN_RT/platform/core/Errors.h"

int32_t ReadBerIntSlow(TStream& stream) {
    uint32_t value = 0;
    for (;;) {
        uint8_t b = stream.ReadByte();
        value = (value << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0) return static_cast<int32_t>(value);
    }
}

bool TryReadBerInt(TByteCursor& cursor, int64_t end, int32_t& value) {
    uint32_t v = 0;
    // End is a stream position while the cursor indexes its own buffer, so Origin is subtracted
    // before the two limits are compared. On failure value is left untouched.
    const int64_t stop = std::min(end - cursor.Origin, cursor.End);
    while (cursor.At >= 0 && cursor.At < stop) {
        const uint8_t b = cursor.Bytes[cursor.At++];
        v = (v << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0) {
            value = static_cast<int32_t>(v);
            return true;
        }
    }
    return false;
}

std::string ReadBerString(TByteCursor& cursor) {
    const int32_t n = ReadBerInt(cursor);
    const auto* p = reinterpret_cast<const char*>(cursor.Take(n));
    return std::string(p, static_cast<size_t>(n));
}

std::string ReadBerString(TStream& stream) {
    if (TByteCursor* cursor = stream.Cursor()) return ReadBerString(*cursor);
    int32_t n = ReadBerIntSlow(stream);
    if (n < 0 || n > stream.Remaining()) throw EReadError();
    std::string s(static_cast<size_t>(n), '\0');
    stream.ReadBuffer(s.data(), n);
    return s;
}

// Zero still takes one byte; 200 takes two, and a negative value takes five because its top bit is
// set.
int BerIntSize(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    int n = 1;
    while (v >= 0x80u) {
        v >>= 7;
        ++n;
    }
    return n;
}

void WriteBerInt(TStream& stream, int32_t value, bool withLength) {
    // Room for the length byte and five groups. 200 with withLength gives 02 81 48 in hex.
    uint8_t bytes[6];
    int n = BerIntSize(value);
    int at = 0;
    if (withLength) bytes[at++] = static_cast<uint8_t>(n);
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = n - 1; i >= 0; --i) {
        uint8_t group = static_cast<uint8_t>((v >> (7 * i)) & 0x7Fu);
        bytes[at++] = i > 0 ? static_cast<uint8_t>(group | 0x80u) : group;
    }
    stream.WriteBuffer(bytes, at);
}

void WriteBerString(TStream& stream, const std::string& s) {
    WriteBerInt(stream, static_cast<int32_t>(s.size()));
    stream.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}
