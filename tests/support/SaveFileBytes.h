#pragma once
// A save file taken apart into its top-level chunks and put together again,
// for tests that damage one chunk and keep the framing of the others.
#include <cstdint>
#include <vector>

#include "VORN_RT/data/StreamUtils.h"

// A top-level chunk of a save as it stands in the file.
struct TTopChunk {
    int32_t Id;
    std::vector<uint8_t> Payload;
};

inline std::vector<TTopChunk> SplitSave(const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    ReadBerString(s);  // the signature
    std::vector<TTopChunk> chunks;
    while (s.Position() < s.Size()) {
        TTopChunk c{ReadBerInt(s), {}};
        c.Payload.resize(static_cast<size_t>(ReadBerInt(s)));
        s.ReadBuffer(c.Payload.data(), static_cast<int64_t>(c.Payload.size()));
        chunks.push_back(std::move(c));
    }
    return chunks;
}

inline std::vector<uint8_t> JoinSave(const std::vector<TTopChunk>& chunks) {
    TMemoryStream s;
    WriteBerString(s, "VyrSaveData");
    for (const TTopChunk& c : chunks) {
        WriteBerInt(s, c.Id);
        WriteBerInt(s, static_cast<int32_t>(c.Payload.size()));
        s.WriteBuffer(c.Payload.data(), static_cast<int64_t>(c.Payload.size()));
    }
    return s.Bytes();
}

