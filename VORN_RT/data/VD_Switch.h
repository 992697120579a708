#pragma once
// The names the author gave to each switch; row Id n names switch n.
#include "VORN_RT/data/Catalog.h"

class TVyrSwitchItem : public TCatalogItem {
public:
    explicit TVyrSwitchItem(int32_t id = 0) : TCatalogItem(id) { TVyrSwitchItem::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override { Name.clear(); }
};

class TVyrSwitch : public TCatalogOf<TVyrSwitchItem> {
public:
    TVyrSwitchItem& FindByID(int32_t id) const;
};
