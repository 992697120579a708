#pragma once
// Chunk-to-field tables for record tests: every listed chunk is loaded with a
// value of its own, each field must hold it, and the record must save and load
// back to the same values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

template <class R>
struct FieldTable {
    std::vector<std::pair<int32_t, int32_t R::*>> ints;
    std::vector<std::pair<int32_t, uint8_t R::*>> bytes;  // byte fields and one-byte raw fields
    std::vector<std::pair<int32_t, std::string R::*>> strings;
};

// A value for chunk Id that no field has as its default; odd ids are negative
// so that five-byte integers are covered too.
inline int32_t FieldValue(int32_t id) { return id % 2 ? -(100000 + id) : 100000 + id; }
inline uint8_t FieldByte(int32_t id) { return static_cast<uint8_t>(id % 200 + 2); }
inline std::string FieldString(int32_t id) { return "text " + std::to_string(id); }

template <class R>
void ExpectFieldValues(const R& rec, const FieldTable<R>& table, const char* stage) {
    for (const auto& [id, field] : table.ints) EXPECT_EQ(rec.*field, FieldValue(id)) << stage << " chunk " << id;
    for (const auto& [id, field] : table.bytes) EXPECT_EQ(rec.*field, FieldByte(id)) << stage << " chunk " << id;
    for (const auto& [id, field] : table.strings) EXPECT_EQ(rec.*field, FieldString(id)) << stage << " chunk " << id;
}

template <class R>
void ExpectChunksLandInFields(const FieldTable<R>& table) {
    ChunkBuilder b;
    for (const auto& entry : table.ints) b.IntChunk(entry.first, FieldValue(entry.first));
    for (const auto& entry : table.bytes) b.Chunk(entry.first, {FieldByte(entry.first)});
    for (const auto& entry : table.strings) b.StrChunk(entry.first, FieldString(entry.first));
    R rec;
    LoadBytes(rec, b.End());
    ExpectFieldValues(rec, table, "loaded");
    R back;
    LoadBytes(back, SaveBytes(rec));
    ExpectFieldValues(back, table, "saved and reloaded");
}
