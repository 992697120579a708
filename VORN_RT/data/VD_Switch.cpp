/*
 * Links a switch row's name to chunk 1 and looks rows up by id.
 */
#include "VORN_RT/data/VD_Switch.h"
#include "VORN_RT/data/LookupMessages.h"

void TVyrSwitchItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (id == 1) vd.SetString(&Name, true);
}

TVyrSwitchItem& TVyrSwitch::FindByID(int32_t id) const {
    return FindOrRaise(*this, id, missing::kSwitch);
}
