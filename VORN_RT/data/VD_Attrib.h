#pragma once
// Attributes: damage kinds with a damage rate per resistance rank A to E.
#include "VORN_RT/data/Catalog.h"

class TVyrAttribItem : public TCatalogItem {
public:
    explicit TVyrAttribItem(int32_t id = 0) : TCatalogItem(id) { TVyrAttribItem::Clear(); }
    static constexpr int32_t kRankCount = 5;

    uint8_t Kind = 0;  // 0 physical, 1 magical
    int32_t Rates[kRankCount] = {300, 200, 100, 50, 0};  // percent for ranks A..E

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // The rate of rank 0..4 (A..E); 0 for any other rank.
    int32_t GetRate(int32_t rank) const;
};

class TVyrAttrib : public TCatalogOf<TVyrAttribItem> {
public:
    TVyrAttribItem& FindByID(int32_t id) const;
};
