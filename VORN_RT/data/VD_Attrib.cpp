/*
 * Describes attribute rows and looks up their damage rates, with kRateDefaults supplying the
 * starting rates for both Clear and DescribeField.
 */
#include "VORN_RT/data/VD_Attrib.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
const int32_t kRateDefaults[TVyrAttribItem::kRankCount] = {300, 200, 100, 50, 0};
}

void TVyrAttribItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // Chunk ids 11 to 15 map to ranks 0 to 4; id 13 fills Rates[2], whose default is 100.
    if (id >= 11 && id < 11 + kRankCount) {
        vd.SetInteger(&Rates[id - 11], kRateDefaults[id - 11]);
        return;
    }
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetRaw(&Kind, 1); break;
    default: break;
    }
}

void TVyrAttribItem::Clear() {
    Name.clear();
    Kind = 0;
    for (int32_t rank = 0; rank < kRankCount; ++rank) Rates[rank] = kRateDefaults[rank];
}

int32_t TVyrAttribItem::GetRate(int32_t rank) const { return rank >= 0 && rank < kRankCount ? Rates[rank] : 0; }

TVyrAttribItem& TVyrAttrib::FindByID(int32_t id) const {
    return FindOrRaise(*this, id, missing::kAttribute);
}
