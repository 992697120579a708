#pragma once
// Common events: event scripts of the whole game, started automatically, run
// in parallel every frame, or called from other scripts.
#include "VORN_RT/data/VD_Event.h"

class TVyrCommonEventItem : public TVyrBaseEventPageItem {
public:
    explicit TVyrCommonEventItem(int32_t id = 0) : TVyrBaseEventPageItem(id) { TVyrCommonEventItem::Clear(); }
    uint8_t Trigger = 5;  // 3 automatic start, 4 parallel process, 5 only when called
    uint8_t SwitchCondition = 0;  // nonzero: the trigger applies only while Switch is on
    int32_t Switch = 1;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrCommonEvent : public TCatalogOf<TVyrCommonEventItem> {
public:
    TVyrCommonEventItem& FindByID(int32_t id) const;
    TVyrCommonEventItem& GetItem(int32_t index) const;
};
