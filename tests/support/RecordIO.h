#pragma once
// Small helpers around the record byte form for table tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/StreamUtils.h"

inline std::vector<uint8_t> SaveBytes(TCatalogPersistent& item) {
    TMemoryStream s;
    item.SaveToStream(s);
    return s.Bytes();
}

inline void LoadBytes(TCatalogPersistent& item, const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    item.LoadFromStream(s);
}

// The ids of a record's chunks in stored order, up to its closing 0.
inline std::vector<int32_t> ChunkIds(const std::vector<uint8_t>& record) {
    TMemoryStream s(record);
    std::vector<int32_t> ids;
    for (int32_t id = ReadBerInt(s); id != 0; id = ReadBerInt(s)) {
        ids.push_back(id);
        int32_t length = ReadBerInt(s);
        s.SetPosition(s.Position() + length);
    }
    return ids;
}

// Call must raise the lookup error with exactly Message.
inline void ExpectLookupMessage(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const EVyrLookupError& e) {
        EXPECT_EQ(e.what(), message);
    }
}
