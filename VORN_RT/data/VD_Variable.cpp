/*
 * Ties chunk 1 of a variable row to its name and finds rows by id.
 */
#include "VORN_RT/data/VD_Variable.h"
#include "VORN_RT/data/LookupMessages.h"

void TVyrVariableItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (id == 1) vd.SetString(&Name, true);
}

TVyrVariableItem& TVyrVariable::FindByID(int32_t id) const {
    return FindOrRaise(*this, id, missing::kVariable);
}
