// Loads a record with one field of every kind, and a keyed list of such rows,
// from arbitrary bytes; then saves and reloads what was read, which must
// load.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/data/Catalog.h"
#include "fuzz/OwnBytes.h"
#include "tests/support/AllKindsRecord.h"

namespace {
class TAllKindsRow : public TCatalogItem {
public:
    TAllKinds Fields;
    void DescribeField(int32_t id, TCatalogVarData& vd, bool reading) override {
        if (id == 1) vd.SetString(&Name, true);
        else if (id >= 2) Fields.DescribeField(id - 1, vd, reading);
    }
    void Clear() override {
        Name.clear();
        Fields.Clear();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool asList = data[0] & 1;
    TMemoryStream stream(data + 1, static_cast<int64_t>(size - 1));
    try {
        if (asList) {
            TCatalogOf<TAllKindsRow> rows;
            rows.LoadFromStream(stream);
            TMemoryStream again;
            rows.SaveToStream(again);
            again.SetPosition(0);
            TCatalogOf<TAllKindsRow> copy;
            ReloadOwnBytes("catalog", [&] { copy.LoadFromStream(again); });
        } else {
            TAllKinds record;
            record.LoadFromStream(stream);
            TMemoryStream again;
            record.SaveToStream(again);
            again.SetPosition(0);
            TAllKinds copy;
            ReloadOwnBytes("catalog", [&] { copy.LoadFromStream(again); });
        }
    } catch (const EVornError&) {
    }
    return 0;
}
