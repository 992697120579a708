#pragma once
// A record's scalar fields as a table of (chunk id, accessor, reset value), so
// one test loads a distinct value into every chunk and reads every accessor,
// and another compares every field with its reset value.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/ChunkBuilder.h"

template <class R>
struct FieldSpec {
    enum class Kind { Integer, Byte, String };
    Kind kind;
    int32_t chunk;
    std::function<int32_t(const R&)> number;   // Integer and Byte
    std::function<std::string(const R&)> text;  // String
    int32_t reset = 0;
    std::string resetText;
};

// An integer chunk.
template <class R>
FieldSpec<R> IntSpec(int32_t chunk, std::function<int32_t(const R&)> get, int32_t reset) {
    return {FieldSpec<R>::Kind::Integer, chunk, std::move(get), {}, reset, {}};
}
template <class R, class T>
FieldSpec<R> IntSpec(int32_t chunk, T R::*field, int32_t reset) {
    return IntSpec<R>(chunk, [field](const R& r) { return static_cast<int32_t>(r.*field); }, reset);
}

// A chunk with a one-byte payload (raw or byte kind).
template <class R>
FieldSpec<R> ByteSpec(int32_t chunk, std::function<int32_t(const R&)> get, int32_t reset) {
    return {FieldSpec<R>::Kind::Byte, chunk, std::move(get), {}, reset, {}};
}
template <class R>
FieldSpec<R> ByteSpec(int32_t chunk, uint8_t R::*field, int32_t reset) {
    return ByteSpec<R>(chunk, [field](const R& r) { return static_cast<int32_t>(r.*field); }, reset);
}

template <class R>
FieldSpec<R> StrSpec(int32_t chunk, std::function<std::string(const R&)> get, std::string reset = {}) {
    return {FieldSpec<R>::Kind::String, chunk, {}, std::move(get), 0, std::move(reset)};
}
template <class R>
FieldSpec<R> StrSpec(int32_t chunk, std::string R::*field, std::string reset = {}) {
    return StrSpec<R>(chunk, [field](const R& r) { return r.*field; }, std::move(reset));
}

// The distinct value each chunk carries in DistinctChunks.
inline int32_t DistinctNumber(int32_t chunk) { return 1000 + chunk; }
inline uint8_t DistinctByte(int32_t chunk) { return static_cast<uint8_t>(chunk % 250 + 2); }
inline std::string DistinctText(int32_t chunk) { return "s" + std::to_string(chunk); }

// Appends every field's chunk with its distinct value.
template <class R>
void DistinctChunks(ChunkBuilder& b, const std::vector<FieldSpec<R>>& specs) {
    for (const auto& f : specs) {
        switch (f.kind) {
        case FieldSpec<R>::Kind::Integer: b.IntChunk(f.chunk, DistinctNumber(f.chunk)); break;
        case FieldSpec<R>::Kind::Byte: b.Chunk(f.chunk, {DistinctByte(f.chunk)}); break;
        case FieldSpec<R>::Kind::String: b.StrChunk(f.chunk, DistinctText(f.chunk)); break;
        }
    }
}

template <class R>
void ExpectDistinct(const R& r, const std::vector<FieldSpec<R>>& specs) {
    for (const auto& f : specs) {
        switch (f.kind) {
        case FieldSpec<R>::Kind::Integer: EXPECT_EQ(f.number(r), DistinctNumber(f.chunk)) << "chunk " << f.chunk; break;
        case FieldSpec<R>::Kind::Byte: EXPECT_EQ(f.number(r), DistinctByte(f.chunk)) << "chunk " << f.chunk; break;
        case FieldSpec<R>::Kind::String: EXPECT_EQ(f.text(r), DistinctText(f.chunk)) << "chunk " << f.chunk; break;
        }
    }
}

template <class R>
void ExpectReset(const R& r, const std::vector<FieldSpec<R>>& specs) {
    for (const auto& f : specs) {
        if (f.kind == FieldSpec<R>::Kind::String)
            EXPECT_EQ(f.text(r), f.resetText) << "chunk " << f.chunk;
        else
            EXPECT_EQ(f.number(r), f.reset) << "chunk " << f.chunk;
    }
}
