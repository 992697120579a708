#pragma once
// The names the author gave to each variable; row Id n names variable n.
#include "VORN_RT/data/Catalog.h"

class TVyrVariableItem : public TCatalogItem {
public:
    explicit TVyrVariableItem(int32_t id = 0) : TCatalogItem(id) { TVyrVariableItem::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override { Name.clear(); }
};

class TVyrVariable : public TCatalogOf<TVyrVariableItem> {
public:
    TVyrVariableItem& FindByID(int32_t id) const;
};
