#pragma once
// The byte form of a record or list, and loading one from bytes.
#include <vector>

#include "VORN_RT/data/Catalog.h"

inline std::vector<uint8_t> SaveBytes(TCatalogPersistent& item) {
    TMemoryStream s;
    item.SaveToStream(s);
    return s.Bytes();
}

inline void LoadBytes(TCatalogPersistent& item, const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    item.LoadFromStream(s);
}
