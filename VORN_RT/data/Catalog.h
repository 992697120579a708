#pragma once
// Chunk records: the one byte form of every data file and of the save file.
// A record is a run of chunks (id, byte length, payload) closed by id 0; a
// class describes how each chunk id maps onto one of its fields, and loading,
// saving and copying are done once, here.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Streams.h"

static_assert(std::endian::native == std::endian::little,
              "raw chunks hold little-endian values and are copied as they stand");

class TCatalog;
class TCatalogBaseItem;

// What a chunk of kind 4 (list) or 5 (record) points at: an owned object that
// loads and saves its own byte form.
class TCatalogPersistent {
public:
    TCatalogPersistent() = default;
    TCatalogPersistent(const TCatalogPersistent&) = delete;
    TCatalogPersistent& operator=(const TCatalogPersistent&) = delete;
    virtual ~TCatalogPersistent() = default;
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
};

// A separately allocated byte block (kind 2); empty means no block.
using TCatalogBlock = std::vector<uint8_t>;

enum : uint8_t {
    ckInteger = 0,
    ckRaw = 1,
    ckBlock = 2,
    ckString = 3,
    ckList = 4,
    ckRecord = 5,
    ckByte = 6,
    ckDouble = 7,
    ckNone = 8,
};

class TCatalogVarData {
public:
    uint8_t Kind = ckNone;
    void* Data = nullptr;  // kinds 4 and 5: a TCatalogPersistent*
    int32_t Size = 0;
    int32_t DefaultInt = 0;
    uint8_t DefaultByte = 0;
    double DefaultDouble = 0.0;
    bool OmitEmpty = false;

    void SetData(uint8_t kind, void* data, int32_t size);
    void SetInteger(int32_t* data, int32_t defaultValue);
    void SetBoolean(uint8_t* data, uint8_t defaultValue);
    void SetDouble(double* data, double defaultValue);
    void SetString(std::string* data, bool omitEmpty);

    // Typed forms of SetData, so a field cannot be described with the wrong storage.
    void SetRaw(void* data, int32_t size) { SetData(ckRaw, data, size); }
    void SetBlock(TCatalogBlock* block, int32_t size) { SetData(ckBlock, block, size); }
    void SetList(TCatalog* list);
    void SetRecord(TCatalogBaseItem* record);
};

class TCatalogBaseItem : public TCatalogPersistent {
public:
    // Fills VarData for chunk Id through one setter, or leaves Kind at 8.
    // Which ids a class describes is fixed by the class, with one freedom:
    // while saving it may leave out, on a condition of its state, an id that
    // it always describes while reading. A save relies on that (below).
    virtual void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) = 0;
    // The class whose chunk ids DescribeField answers: the record's own,
    // unless it stands in for a record of another class.
    virtual const std::type_info& DescribedClass() const { return typeid(*this); }
    virtual void Clear() {}
    virtual void Assign(TCatalogBaseItem& source);
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    virtual void PasteFromClipboard(uint32_t format);
    virtual void CopyToClipboard(uint32_t format);
};

// A save asks DescribeField only for the ids the record's class can describe:
// a table per described class, found once by asking every id from 1 to 999
// (while saving, and while reading for an id the save did not take), kept in
// ascending order. The ids asked and the bytes written are those of a walk
// over every id. Passing true walks every id again (the reference the save
// benchmark and the tests hold the table against); for the whole process.
void CatalogSaveVisitsEveryId(bool on);

class TCatalogItem : public TCatalogBaseItem {
public:
    // A row class's constructor takes the id, as its list makes it, and then
    // resets itself, so a row made on its own holds its reset values too.
    explicit TCatalogItem(int32_t id = 0) : Id(id) {}
    int32_t Id = 0;
    std::string Name;
    virtual void SetId(int32_t id) { Id = id; }
};

// The row class of a list: makes a row with its id in its reset state. A row
// class that takes the id in its constructor resets there; any other is reset
// here once its id is stored (a reset may read the id).
using TCatalogItemClass = std::unique_ptr<TCatalogItem> (*)(int32_t id);

template <class Row>
std::unique_ptr<TCatalogItem> CatalogItemFactory(int32_t id) {
    if constexpr (std::is_constructible_v<Row, int32_t>) {
        return std::make_unique<Row>(id);
    } else {
        auto row = std::make_unique<Row>();
        row->SetId(id);
        row->Clear();
        return row;
    }
}

class TCatalog : public TCatalogPersistent {
public:
    explicit TCatalog(TCatalogItemClass itemClass) : ItemClass(itemClass) {}

    virtual void LoadItem(int32_t index, TStream& stream);
    virtual void SaveItem(int32_t index, TStream& stream);
    // Nothing happens unless Source is a list.
    virtual void Assign(TCatalogPersistent& source);
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    virtual void PasteFromClipboard(uint32_t format, int32_t start);
    virtual void CopyToClipboard(uint32_t format, int32_t start, int32_t count);

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TCatalogItem* ItemAt(int32_t index) const;
    TCatalogItem* Find(int32_t id) const;
    TCatalogItem* GetOrCreate(int32_t id);
    TCatalogItem* Add();
    void Delete(int32_t id);
    // Virtual so that the list's own emptying (a failed load, Assign,
    // SetCount) goes through a list that must hold some rows back.
    virtual void Clear();
    void SetCount(int32_t n);

    const TCatalogItemClass ItemClass;

protected:
    // Position of the row with that Id, created and inserted in order when absent.
    int32_t IndexOfOrCreate(int32_t id);

    // The rows of one list load, read in file order and put in Id order once
    // when the load is done, so that a list stored in any order loads in
    // linear time. The result is that of GetOrCreate for each Id in turn: a
    // row whose Id came before (or was in the list already) is the same row,
    // loaded again.
    class TRowsInFileOrder {
    public:
        // Room is made for Count rows, bounded by what Stream has left: every
        // row takes at least two bytes.
        TRowsInFileOrder(TCatalog& list, int32_t count, const TStream& stream);
        // Position of the row with that Id until Finish.
        int32_t IndexOf(int32_t id);
        void Finish();

    private:
        TCatalog& list_;
        std::unordered_map<int32_t, int32_t> positions_;  // built once the Ids leave ascending order
        bool indexed_ = false;
        bool sorted_ = true;
    };

    std::vector<std::unique_ptr<TCatalogItem>> items_;
};

// A list whose rows are all of one class, with typed access.
template <class Row>
class TCatalogOf : public TCatalog {
public:
    TCatalogOf() : TCatalog(&CatalogItemFactory<Row>) {}
    Row* ItemAt(int32_t index) const { return static_cast<Row*>(TCatalog::ItemAt(index)); }
    Row* Find(int32_t id) const { return static_cast<Row*>(TCatalog::Find(id)); }
    Row* GetOrCreate(int32_t id) { return static_cast<Row*>(TCatalog::GetOrCreate(id)); }
    Row* Add() { return static_cast<Row*>(TCatalog::Add()); }
};

// What every data-file reader (database, map tree, map, save) says of a file
// that does not start with its magic.
inline constexpr char kVyrWrongMagicMessage[] = "Event script referenced a \"shigunichi\" that does not exist.";

// A lookup by id of a row that is not there.
class EVyrLookupError : public EVornError {
public:
    using EVornError::EVornError;
};

// The row with that id, or the table's "does not exist" error.
template <class Row>
Row& FindOrRaise(const TCatalogOf<Row>& table, int32_t id, const char* message) {
    Row* row = table.Find(id);
    if (!row) throw EVyrLookupError(message);
    return *row;
}

// The row at that list position, or the table's "does not exist" error.
template <class Row>
Row& ItemAtOrRaise(const TCatalogOf<Row>& table, int32_t index, const char* message) {
    Row* row = index >= 0 ? table.ItemAt(index) : nullptr;
    if (!row) throw EVyrLookupError(message);
    return *row;
}

// Element Index of a block that holds Count elements of type T: present only
// when Index is below Count and the element lies wholly inside the block;
// Outside otherwise.
template <class T>
T BlockElement(const TCatalogBlock& block, int32_t count, int32_t index, T outside) {
    if (index < 0 || index >= count) return outside;
    size_t at = static_cast<size_t>(index) * sizeof(T);
    if (at + sizeof(T) > block.size()) return outside;
    T value;
    std::memcpy(&value, block.data() + at, sizeof(T));
    return value;
}

// Stores element Index when it is below Count and inside the block; false otherwise.
template <class T>
bool SetBlockElement(TCatalogBlock& block, int32_t count, int32_t index, T value) {
    if (index < 0 || index >= count) return false;
    size_t at = static_cast<size_t>(index) * sizeof(T);
    if (at + sizeof(T) > block.size()) return false;
    std::memcpy(block.data() + at, &value, sizeof(T));
    return true;
}
