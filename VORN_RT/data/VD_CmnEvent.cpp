/*
 * Stores common events, each a trigger with an optional switch condition plus the script inherited
 * from the event page base.
 */
#include "VORN_RT/data/VD_CmnEvent.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
}

void TVyrCommonEventItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // Chunks 21 and 22 hold the script's size and block, so the base handles them before the
    // switch sees the id.
    if (DescribeScript(id, vd, 21, 22)) return;
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 11: vd.SetRaw(&Trigger, 1); break;
    case 12: vd.SetBoolean(&SwitchCondition, 0); break;
    case 13: vd.SetInteger(&Switch, 1); break;
    default: break;
    }
}

void TVyrCommonEventItem::Clear() {
    Name.clear();
    Trigger = 5;
    SwitchCondition = 0;
    Switch = 1;
    // Leaves the script with one empty line, not with none.
    TVyrBaseEventPageItem::Clear();
}

TVyrCommonEventItem& TVyrCommonEvent::FindByID(int32_t id) const {
    return FindOrRaise(*this, id, missing::kCommonEvent);
}

TVyrCommonEventItem& TVyrCommonEvent::GetItem(int32_t index) const {
    return ItemAtOrRaise(*this, index, missing::kCommonEvent);
}
