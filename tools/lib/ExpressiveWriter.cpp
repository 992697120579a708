#include "tools/lib/ExpressiveWriter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/StreamUtils.h"

namespace {

// Stands in a list or record field for the object it describes, so that the
// object is written expressively too.
class TExpressivePart final : public TCatalogPersistent {
public:
    TExpressivePart(TCatalogPersistent& object, TCatalogPersistent* fresh) : object_(object), fresh_(fresh) {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream& stream) override { SaveExpressive(object_, fresh_, stream); }

private:
    TCatalogPersistent& object_;
    TCatalogPersistent* fresh_;
};

// A value equal to the writer default is left out and reads back as the reset
// value; when that is another value, the default becomes the reset value so
// that the value is written.
template <class T>
void KeepValue(const TCatalogVarData& vd, const TCatalogVarData& reset, T& writerDefault) {
    T value, back;
    std::memcpy(&value, vd.Data, sizeof(T));
    std::memcpy(&back, reset.Data, sizeof(T));
    if (value == writerDefault && back != value) writerDefault = back;
}

// A record's own field descriptions, with each writer default that would
// drop the record's value replaced by the value that reads back.
class TExpressiveRecord final : public TCatalogBaseItem {
public:
    TExpressiveRecord(TCatalogBaseItem& record, TCatalogBaseItem& fresh) : record_(record), fresh_(fresh) {}

    // The wrapped record's ids, for whatever record this one wraps.
    const std::type_info& DescribedClass() const override { return record_.DescribedClass(); }

    void DescribeField(int32_t id, TCatalogVarData& vd, bool reading) override {
        record_.DescribeField(id, vd, reading);
        TCatalogVarData reset;
        fresh_.DescribeField(id, reset, reading);
        if (vd.Kind == ckNone || reset.Kind != vd.Kind) return;
        switch (vd.Kind) {
        case ckInteger: KeepValue(vd, reset, vd.DefaultInt); break;
        case ckByte: KeepValue(vd, reset, vd.DefaultByte); break;
        case ckDouble: KeepValue(vd, reset, vd.DefaultDouble); break;
        case ckString:
            if (vd.OmitEmpty && static_cast<const std::string*>(vd.Data)->empty() &&
                !static_cast<const std::string*>(reset.Data)->empty())
                vd.OmitEmpty = false;
            break;
        case ckList:
        case ckRecord:
            parts_.push_back(std::make_unique<TExpressivePart>(*static_cast<TCatalogPersistent*>(vd.Data),
                                                               static_cast<TCatalogPersistent*>(reset.Data)));
            vd.Data = static_cast<TCatalogPersistent*>(parts_.back().get());
            break;
        default:
            break;
        }
    }

private:
    TCatalogBaseItem& record_;
    TCatalogBaseItem& fresh_;
    std::vector<std::unique_ptr<TExpressivePart>> parts_;
};

void SaveRecord(TCatalogBaseItem& record, TCatalogBaseItem& fresh, TStream& stream) {
    // A record's own save first brings what it derives (set counts trimmed to
    // the database, an encoded script) up to date; the bytes are not used.
    TMemoryStream derived;
    record.SaveToStream(derived);
    TExpressiveRecord(record, fresh).SaveToStream(stream);
}

}  // namespace

void SaveExpressive(TCatalogPersistent& object, TCatalogPersistent* fresh, TStream& stream) {
    if (auto* list = dynamic_cast<TCatalog*>(&object)) {
        WriteBerInt(stream, list->Count());
        for (int32_t i = 0; i < list->Count(); ++i) {
            TCatalogItem& row = *list->ItemAt(i);
            WriteBerInt(stream, row.Id);
            SaveRecord(row, *list->ItemClass(row.Id), stream);
        }
        return;
    }
    auto* record = dynamic_cast<TCatalogBaseItem*>(&object);
    auto* freshRecord = dynamic_cast<TCatalogBaseItem*>(fresh);
    if (record && freshRecord) SaveRecord(*record, *freshRecord, stream);
    else object.SaveToStream(stream);
}
