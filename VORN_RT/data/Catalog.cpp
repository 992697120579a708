/*
 * Reads and writes records and lists of records as chunks, and moves them through the clipboard in
 * the same form. For a chunk id, a record's DescribeField fills a TCatalogVarData with the field's
 * kind, address and default, and LoadField or SaveField carries the bytes between that address and
 * the stream; list and record kinds recurse into the nested object. A load clears the object
 * first, so a chunk missing from the stream stands for the reset value, and a save can therefore
 * leave out a value equal to its default. Lists keep their rows in ascending Id order, which
 * lookup, insertion and appending rely on.
 */
#include "VORN_RT/data/Catalog.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Clipboard.h"

// The largest int32 as default means that an integer described through here is left out of a save
// only when it holds exactly that value. The byte, double and string defaults are not touched, so
// those kinds need their own setters.
void TCatalogVarData::SetData(uint8_t kind, void* data, int32_t size) {
    Kind = kind;
    Data = data;
    Size = size;
    DefaultInt = std::numeric_limits<int32_t>::max();
}

void TCatalogVarData::SetInteger(int32_t* data, int32_t defaultValue) {
    Kind = ckInteger;
    Data = data;
    Size = 0;
    DefaultInt = defaultValue;
}

void TCatalogVarData::SetBoolean(uint8_t* data, uint8_t defaultValue) {
    Kind = ckByte;
    Data = data;
    Size = 1;
    DefaultByte = defaultValue;
}

void TCatalogVarData::SetDouble(double* data, double defaultValue) {
    Kind = ckDouble;
    Data = data;
    Size = 8;
    DefaultDouble = defaultValue;
}

void TCatalogVarData::SetString(std::string* data, bool omitEmpty) {
    Kind = ckString;
    Data = data;
    Size = 0;
    OmitEmpty = omitEmpty;
}

void TCatalogVarData::SetList(TCatalog* list) {
    // Data is a void pointer that LoadField and SaveField cast back to TCatalogPersistent*, so the
    // list must be converted to that base before its type is lost. The same holds for SetRecord.
    SetData(ckList, static_cast<TCatalogPersistent*>(list), 0);
}

void TCatalogVarData::SetRecord(TCatalogBaseItem* record) {
    SetData(ckRecord, static_cast<TCatalogPersistent*>(record), 0);
}

namespace {

// One chunk's payload of Length bytes that starts at the cursor; Stream is
// the stream over that cursor, for nested lists and records.
void LoadField(TByteCursor& cursor, TStream& stream, const TCatalogVarData& vd, int64_t start, int32_t length) {
    switch (vd.Kind) {
    case ckInteger: {
        int32_t value;
        // An integer that does not end inside its own payload keeps the reset value.
        if (TryReadBerInt(cursor, start + length, value)) *static_cast<int32_t*>(vd.Data) = value;
        break;
    }
    case ckRaw:
        // An empty chunk has no bytes to point at, so nothing is copied.
        if (length == vd.Size && length > 0) std::memcpy(vd.Data, cursor.Take(length), static_cast<size_t>(length));
        break;
    case ckBlock: {
        auto& block = *static_cast<TCatalogBlock*>(vd.Data);
        if (length == 0) {
            // Swapping with an empty temporary also gives back the memory; clear() would keep the
            // capacity.
            TCatalogBlock().swap(block);
            break;
        }
        const uint8_t* p = cursor.Take(length);
        // The block takes the length found in the file, whatever vd.Size says. SaveField evens out
        // a difference between the two.
        block.assign(p, p + length);
        break;
    }
    case ckString: {
        const auto* p = reinterpret_cast<const char*>(cursor.Take(length));
        static_cast<std::string*>(vd.Data)->assign(p, static_cast<size_t>(length));
        break;
    }
    case ckList:
    case ckRecord: {
        // The view ends where the payload ends, so a nested object measures its own lengths and
        // counts against this chunk and not against the whole stream.
        TStreamView payload(stream, start + length);
        static_cast<TCatalogPersistent*>(vd.Data)->LoadFromStream(payload);
        break;
    }
    case ckByte:
        if (length == 1) *static_cast<uint8_t*>(vd.Data) = cursor.ReadByte();
        break;
    case ckDouble:
        if (length == 8) std::memcpy(vd.Data, cursor.Take(8), 8);
        break;
    default:
        break;
    }
}

// Writes id, length and payload, or nothing at all when the value equals its default. Leaving a
// chunk out is correct only while the default given to the setter is the value that the class's
// Clear restores, since that is what a later load will leave in the field.
void SaveField(TStream& stream, int32_t id, const TCatalogVarData& vd) {
    switch (vd.Kind) {
    case ckInteger: {
        int32_t value = *static_cast<const int32_t*>(vd.Data);
        if (value == vd.DefaultInt) return;
        WriteBerInt(stream, id);
        WriteBerInt(stream, value, true);
        break;
    }
    case ckRaw: {
        int32_t size = std::max(vd.Size, 0);
        WriteBerInt(stream, id);
        WriteBerInt(stream, size);
        stream.WriteBuffer(vd.Data, size);
        break;
    }
    case ckBlock: {
        // The count that gives Size comes from its own chunk and may claim more
        // than the block holds: write what there is and pad with zero bytes.
        const auto& block = *static_cast<const TCatalogBlock*>(vd.Data);
        int32_t size = std::max(vd.Size, 0);
        // With Size 10 and a block of 6 bytes, the chunk gets length 10, the 6 bytes and 4 zeros.
        // With Size 4 and the same block, only the first 4 bytes are written.
        int64_t have = std::min<int64_t>(size, static_cast<int64_t>(block.size()));
        WriteBerInt(stream, id);
        WriteBerInt(stream, size);
        stream.WriteBuffer(block.data(), have);
        static const uint8_t zeros[256] = {};
        for (int64_t left = size - have; left > 0;) {
            int64_t n = std::min<int64_t>(left, sizeof zeros);
            stream.WriteBuffer(zeros, n);
            left -= n;
        }
        break;
    }
    case ckString: {
        const auto& s = *static_cast<const std::string*>(vd.Data);
        if (vd.OmitEmpty && s.empty()) return;
        WriteBerInt(stream, id);
        WriteBerString(stream, s);
        break;
    }
    case ckList:
    case ckRecord: {
        // The length stands before the payload but is known only once the nested object has been
        // written, so it is saved to memory first.
        TMemoryStream scratch;
        static_cast<TCatalogPersistent*>(vd.Data)->SaveToStream(scratch);
        WriteBerInt(stream, id);
        WriteBerInt(stream, static_cast<int32_t>(scratch.Size()));
        stream.WriteBuffer(scratch.Memory(), scratch.Size());
        break;
    }
    case ckByte: {
        uint8_t value = *static_cast<const uint8_t*>(vd.Data);
        if (value == vd.DefaultByte) return;
        WriteBerInt(stream, id);
        WriteBerInt(stream, 1);
        stream.WriteByte(value);
        break;
    }
    case ckDouble: {
        double value;
        std::memcpy(&value, vd.Data, 8);
        // A NaN compares unequal to every default, itself included, so it is always written.
        if (value == vd.DefaultDouble) return;
        WriteBerInt(stream, id);
        WriteBerInt(stream, 8);
        stream.WriteBuffer(&value, 8);
        break;
    }
    default:
        break;
    }
}

// Clipboard blocks: 32-bit byte size, 32-bit count, then the bytes.
std::vector<uint8_t> ClipboardBlock(const TMemoryStream& body, uint32_t count) {
    // The size field counts the body alone: a body of 5 bytes gives a block of 13 bytes whose
    // first field is 5.
    std::vector<uint8_t> block(8 + body.Bytes().size());
    uint32_t size = static_cast<uint32_t>(body.Bytes().size());
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, &count, 4);
    if (size) std::memcpy(block.data() + 8, body.Memory(), size);
    return block;
}

// The body of a clipboard block in Format and its count; false when the
// clipboard holds none or the block is damaged.
bool ReadClipboardBlock(uint32_t format, TMemoryStream& body, uint32_t& count) {
    auto block = ClipboardGetData(format);
    // The check for 8 bytes has to come first: the subtraction further down is unsigned and would
    // wrap to a huge number for a shorter block. Bytes after the stated size are ignored.
    if (!block || block->size() < 8) return false;
    uint32_t size;
    std::memcpy(&size, block->data(), 4);
    std::memcpy(&count, block->data() + 4, 4);
    if (size > block->size() - 8) return false;
    body = TMemoryStream(block->data() + 8, size);
    return true;
}

// Bounds the ids that a save can write. A load has no such bound and passes the id it reads on to
// DescribeField.
constexpr int32_t kLastChunkId = 999;

// Relaxed order is enough, because the flag guards no other data and is only read at the start of
// a record's save.
std::atomic<bool> gVisitEveryId{false};

// The ids Record's class describes, ascending. Tables are made once and never
// freed or moved, so the last one a thread used stays valid for it.
const std::vector<int16_t>& FieldIdsOf(TCatalogBaseItem& record) {
    thread_local const std::type_info* lastClass = nullptr;
    thread_local const std::vector<int16_t>* lastIds = nullptr;
    const std::type_info& cls = record.DescribedClass();
    // Saving many rows of one class in a run takes this exit and touches neither the lock nor the
    // map.
    if (lastClass && *lastClass == cls) return *lastIds;
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::vector<int16_t>> tables;
    // The lock is held while DescribeField is called below. It is not recursive, so a
    // DescribeField that saved a record of a class not yet cached by this thread would block here
    // forever.
    std::lock_guard lock(mutex);
    auto known = tables.find(cls);
    if (known == tables.end()) {
        std::vector<int16_t> ids;
        TCatalogVarData vd;
        for (int32_t id = 1; id <= kLastChunkId; ++id) {
            vd.Kind = ckNone;
            record.DescribeField(id, vd, false);
            // A chunk that this record's state leaves out of its save is one
            // the class always reads.
            if (vd.Kind == ckNone) record.DescribeField(id, vd, true);
            if (vd.Kind != ckNone) ids.push_back(static_cast<int16_t>(id));
        }
        // An unordered_map keeps its elements in place when it grows, which is what lets the
        // thread-local pointers outlive later insertions.
        known = tables.emplace(cls, std::move(ids)).first;
    }
    lastClass = &cls;
    lastIds = &known->second;
    return known->second;
}

}  // namespace

void CatalogSaveVisitsEveryId(bool on) { gVisitEveryId.store(on, std::memory_order_relaxed); }

// Reads chunks until id 0. Ids the class does not know are passed over, so a record with
// additional chunks still loads.
void TCatalogBaseItem::LoadFromStream(TStream& stream) {
    Clear();
    TCursorOf cursor(stream);
    TCatalogVarData vd;
    const int64_t end = cursor->End;
    for (;;) {
        int32_t id = ReadBerInt(*cursor);
        if (id == 0) return;
        int32_t length = ReadBerInt(*cursor);
        const int64_t at = cursor->At;
        // A length that points backwards or past the enclosing payload is damage,
        // not something to skip: skipping by it could loop or leave the data.
        if (length < 0 || length > end - at) throw EReadError();
        // The same vd serves each chunk, so without this an unknown id would be loaded into the
        // field of the chunk before it.
        vd.Kind = ckNone;
        DescribeField(id, vd, true);
        LoadField(*cursor, cursor.Stream(), vd, cursor->Position(), length);
        // Sets the cursor by the stated length and not by what LoadField consumed: a payload of 6
        // bytes at 40 leads to 46 even if nothing of it was read.
        cursor->At = at + length;
    }
}

void TCatalogBaseItem::SaveToStream(TStream& stream) {
    TCatalogVarData vd;
    auto visit = [&](int32_t id) {
        vd.Kind = ckNone;
        // The table only says which ids are possible. Asking again here lets this record's own
        // state decide whether the chunk is written.
        DescribeField(id, vd, false);
        if (vd.Kind != ckNone) SaveField(stream, id, vd);
    };
    if (gVisitEveryId.load(std::memory_order_relaxed)) {
        for (int32_t id = 1; id <= kLastChunkId; ++id) visit(id);
    } else {
        for (int16_t id : FieldIdsOf(*this)) visit(id);
    }
    // A single zero byte is the id 0 at which LoadFromStream returns.
    stream.WriteByte(0);
}

// Copies by way of the chunk form, so only what the source describes while saving is carried over;
// other described fields end in their reset state.
void TCatalogBaseItem::Assign(TCatalogBaseItem& source) {
    // Source saves before this record clears, so assigning a record to itself
    // keeps its values.
    TMemoryStream scratch;
    source.SaveToStream(scratch);
    scratch.SetPosition(0);
    Clear();
    LoadFromStream(scratch);
}

void TCatalogBaseItem::CopyToClipboard(uint32_t format) {
    TMemoryStream body;
    SaveToStream(body);
    ClipboardSetData(format, ClipboardBlock(body, 1));
}

void TCatalogBaseItem::PasteFromClipboard(uint32_t format) {
    TMemoryStream body;
    uint32_t count;
    // A damaged or empty block leaves the record as it was. Of a block with several rows, only the
    // first is loaded.
    if (!ReadClipboardBlock(format, body, count) || count < 1) return;
    LoadFromStream(body);
}

TCatalogItem* TCatalog::ItemAt(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

TCatalogItem* TCatalog::Find(int32_t id) const {
    // The last row has the highest Id, so anything above it is absent.
    if (!items_.empty() && items_.back()->Id < id) return nullptr;
    // Tries the place the row has when Ids run 1, 2, 3 without gaps. With rows 1, 2, 4, 7, Find(4)
    // meets row 7 at index 3 and falls through to the scan, which finds it at index 2.
    if (id >= 1 && id <= Count()) {
        TCatalogItem* row = items_[static_cast<size_t>(id - 1)].get();
        if (row->Id == id) return row;
    }
    for (const auto& row : items_)
        if (row->Id == id) return row.get();
    return nullptr;
}

int32_t TCatalog::IndexOfOrCreate(int32_t id) {
    if (!items_.empty() && id <= items_.back()->Id) {
        // Rows stand in ascending Id order, so the first row at or above Id is
        // where a walk in order would stop.
        auto at = std::lower_bound(items_.begin(), items_.end(), id,
                                   [](const std::unique_ptr<TCatalogItem>& row, int32_t key) { return row->Id < key; });
        // Id is at most the last row's, so the search cannot return end(). In rows 1, 2, 5, Id 4
        // goes in before 5 and gets index 2. Insertion moves only the owning pointers, so row
        // addresses handed out earlier stay valid.
        if ((*at)->Id != id) at = items_.insert(at, ItemClass(id));
        return static_cast<int32_t>(at - items_.begin());
    }
    items_.push_back(ItemClass(id));
    return Count() - 1;
}

TCatalogItem* TCatalog::GetOrCreate(int32_t id) {
    return items_[static_cast<size_t>(IndexOfOrCreate(id))].get();
}

TCatalogItem* TCatalog::Add() {
    // Added as unsigned because the sum would overflow a signed int when the last Id is the
    // largest int32.
    int32_t id = items_.empty() ? 1 : static_cast<int32_t>(static_cast<uint32_t>(items_.back()->Id) + 1u);
    items_.push_back(ItemClass(id));
    return items_.back().get();
}

void TCatalog::Delete(int32_t id) {
    auto it = std::find_if(items_.begin(), items_.end(), [id](const auto& row) { return row->Id == id; });
    if (it == items_.end()) return;
    it = items_.erase(it);
    // Each later row moves down by one, so rows 1, 2, 3, 4 without 2 become 1, 2, 3, and rows 1,
    // 4, 9 without 4 become 1, 8. Ascending order holds either way. SetId is virtual, so a row
    // class can follow the change.
    for (; it != items_.end(); ++it) (*it)->SetId((*it)->Id - 1);
}

void TCatalog::Clear() { items_.clear(); }

void TCatalog::SetCount(int32_t n) {
    Clear();
    items_.reserve(static_cast<size_t>(std::max(n, 0)));
    // GetOrCreate finds a row that an overriding Clear held back, where a plain append would add a
    // second one with the same Id.
    for (int32_t id = 1; id <= n; ++id) GetOrCreate(id);
}

void TCatalog::LoadItem(int32_t index, TStream& stream) {
    items_[static_cast<size_t>(index)]->LoadFromStream(stream);
}

void TCatalog::SaveItem(int32_t index, TStream& stream) {
    items_[static_cast<size_t>(index)]->SaveToStream(stream);
}

TCatalog::TRowsInFileOrder::TRowsInFileOrder(TCatalog& list, int32_t count, const TStream& stream) : list_(list) {
    // A claimed count of 1000000 with 10 bytes left reserves room for 5 rows.
    const int64_t room = std::min<int64_t>(std::max(count, 0), stream.Remaining() / 2);
    list.items_.reserve(list.items_.size() + static_cast<size_t>(room));
}

// While Ids ascend, rows are simply appended. For 1, 2, 5, 3, 5 the first three are appended, the
// 3 builds the index and goes to position 3, and the second 5 gets position 2 back and is loaded
// again. Finish then orders the rows 1, 2, 3, 5.
int32_t TCatalog::TRowsInFileOrder::IndexOf(int32_t id) {
    auto& items = list_.items_;
    const int32_t at = list_.Count();
    if (sorted_ && (items.empty() || items.back()->Id < id)) {
        items.push_back(list_.ItemClass(id));
        // A repeated Id builds the index without breaking the order, so appending can go on
        // afterwards and has to keep the index complete.
        if (indexed_) positions_.emplace(id, at);
        return at;
    }
    if (!indexed_) {
        // The first row of an Id is the one GetOrCreate finds.
        positions_.reserve(items.capacity());
        for (int32_t i = 0; i < at; ++i) positions_.emplace(items[static_cast<size_t>(i)]->Id, i);
        indexed_ = true;
    }
    auto [known, added] = positions_.emplace(id, at);
    if (!added) return known->second;
    items.push_back(list_.ItemClass(id));
    // From here on the last row need not have the highest Id, so the append path stays closed.
    sorted_ = false;
    return at;
}

void TCatalog::TRowsInFileOrder::Finish() {
    if (sorted_) return;
    // Moves rows without updating positions_, so no position is valid after this.
    std::stable_sort(list_.items_.begin(), list_.items_.end(),
                     [](const auto& a, const auto& b) { return a->Id < b->Id; });
}

void TCatalog::LoadFromStream(TStream& stream) {
    Clear();
    try {
        TCursorOf cursor(stream);
        int32_t n = ReadBerInt(*cursor);
        // Every row takes at least two bytes (its id and the closing 0), so a
        // count beyond the bytes left cannot be met.
        if (n < 0 || n > cursor->Remaining()) throw EReadError();
        TRowsInFileOrder rows(*this, n, cursor.Stream());
        for (int32_t i = 0; i < n; ++i) {
            int32_t id = ReadBerInt(*cursor);
            LoadItem(rows.IndexOf(id), cursor.Stream());
        }
        rows.Finish();
    } catch (...) {
        // A failed load ends with an emptied list instead of some rows that may still be in file
        // order.
        Clear();
        throw;
    }
}

// Rows carry no length: each one ends with its own 0, and the next row's Id follows directly.
void TCatalog::SaveToStream(TStream& stream) {
    WriteBerInt(stream, Count());
    for (int32_t i = 0; i < Count(); ++i) {
        WriteBerInt(stream, items_[static_cast<size_t>(i)]->Id);
        SaveItem(i, stream);
    }
}

void TCatalog::Assign(TCatalogPersistent& source) {
    auto* list = dynamic_cast<TCatalog*>(&source);
    if (!list) return;
    // Clear would otherwise destroy the rows about to be copied.
    if (list == this) return;
    Clear();
    for (const auto& row : list->items_) GetOrCreate(row->Id)->Assign(*row);
}

void TCatalog::CopyToClipboard(uint32_t format, int32_t start, int32_t count) {
    TMemoryStream body;
    uint32_t rows = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Start is an Id, not a position. Ids without a row are skipped and not counted: copying 4
        // from Id 3 when only 3, 4 and 6 exist stores 3 rows, which a paste then puts on
        // consecutive Ids.
        TCatalogItem* row = Find(start + i);
        if (!row) continue;
        row->SaveToStream(body);
        ++rows;
    }
    ClipboardSetData(format, ClipboardBlock(body, rows));
}

void TCatalog::PasteFromClipboard(uint32_t format, int32_t start) {
    TMemoryStream body;
    uint32_t count;
    if (!ReadClipboardBlock(format, body, count)) return;
    for (uint32_t i = 0; i < count && body.Remaining() > 0; ++i) {
        // Computed in 64 bits so that a start near the largest int32 cannot overflow. Pasting 3
        // rows at 4999 fills 4999 and 5000 and drops the third.
        int64_t target = static_cast<int64_t>(start) + i;
        TCatalogItem* row = target <= 5000 && target >= std::numeric_limits<int32_t>::min()
                                ? GetOrCreate(static_cast<int32_t>(target))
                                : nullptr;
        if (row) {
            row->LoadFromStream(body);
        } else {
            // Rows beyond the table's reach are read past, not pasted.
            auto scratch = ItemClass(0);
            scratch->LoadFromStream(body);
        }
    }
}
