/*
 * The appending calls add to one growing buffer and return the builder, so a chain reads in byte
 * order, and a finished builder can itself be the payload of an outer chunk.
 */
#pragma once
// Writes chunk-record bytes by hand, independent of the production writer, so
// that tests can build both valid and deliberately damaged data.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class ChunkBuilder {
public:
    using Bytes = std::vector<uint8_t>;

    // Seven bits per byte, highest group first, with the top bit set on all but the last: 300
    // gives 82 2C. Going through unsigned makes a negative value end, so -1 takes five bytes.
    static Bytes Ber(int32_t value) {
        uint32_t v = static_cast<uint32_t>(value);
        Bytes groups;
        // Tests after the first pass so that zero still yields one byte.
        do {
            groups.insert(groups.begin(), static_cast<uint8_t>(v & 0x7F));
            v >>= 7;
        } while (v);
        for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
        return groups;
    }

    ChunkBuilder& Raw(const Bytes& bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ChunkBuilder& Raw(std::initializer_list<uint8_t> bytes) { return Raw(Bytes(bytes)); }
    ChunkBuilder& Int(int32_t value) { return Raw(Ber(value)); }
    ChunkBuilder& Str(const std::string& s) {
        Int(static_cast<int32_t>(s.size()));
        return Raw(Bytes(s.begin(), s.end()));
    }
    // id, length of Payload, Payload
    ChunkBuilder& Chunk(int32_t id, const Bytes& payload) {
        Int(id);
        Int(static_cast<int32_t>(payload.size()));
        return Raw(payload);
    }
    // IntChunk(1, 300) appends 01 02 82 2C; the length counts encoded bytes.
    ChunkBuilder& IntChunk(int32_t id, int32_t value) { return Chunk(id, Ber(value)); }
    ChunkBuilder& StrChunk(int32_t id, const std::string& s) { return Chunk(id, Bytes(s.begin(), s.end())); }
    ChunkBuilder& End() { return Raw({0x00}); }

    const Bytes& bytes() const { return out_; }
    operator Bytes() const { return out_; }

private:
    Bytes out_;
};
