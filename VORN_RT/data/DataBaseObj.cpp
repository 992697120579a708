/*
 * Holds the game's tables, fills them from the chunks of the database file and publishes one
 * database at a time through global pointers. LoadFromFile compares the file's size and age with
 * the last load, resets the tables if they differ, and hands the bytes to LoadFromStream, which
 * sends each chunk to the table TableOfChunk names. Databases enter a list of live ones when
 * created, and destroying the published one publishes the newest that remains. The globals own
 * nothing and change together in Bind or in the destructor.
 */
#include "VORN_RT/data/DataBaseObj.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Files.h"

TVyrDataBase* VyrDataBase = nullptr;
TVyrPlayer* VyrPlayer = nullptr;
TVyrJob* VyrJob = nullptr;
TVyrSkill* VyrSkill = nullptr;
TVyrItem* VyrItem = nullptr;
TVyrMonster* VyrMonster = nullptr;
TVyrMonGroup* VyrMonGroup = nullptr;
TVyrGround* VyrGround = nullptr;
TVyrAttrib* VyrAttrib = nullptr;
TVyrStatus* VyrStatus = nullptr;
TVyrAnimation* VyrAnimation = nullptr;
TVyrChipSet* VyrChipSet = nullptr;
TVyrVocabulary* VyrVocabulary = nullptr;
TVyrSystem* VyrSystem = nullptr;
TVyrSwitch* VyrSwitch = nullptr;
TVyrVariable* VyrVariable = nullptr;
TVyrCommonEvent* VyrCommonEvent = nullptr;
TVyrAnimation2* VyrAnimation2 = nullptr;
TVyrBattle* VyrBattle = nullptr;

namespace {

// The databases alive, in the order they were created.
std::vector<TVyrDataBase*>& LiveDataBases() {
    // Built on first use, inside the first database's constructor. It is therefore ready for a
    // database with static storage and is destroyed after it.
    static std::vector<TVyrDataBase*> live;
    return live;
}

// A stamp of 32 bits that still changes whenever the 64-bit one does in practice.
int32_t FoldAge(int64_t age) {
    uint64_t bits = static_cast<uint64_t>(age);
    // The upper half is folded into the lower: 0x0000000100000002 becomes 2 xor 1, which is 3.
    return static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32)));
}
}  // namespace

TVyrDataBase::TVyrDataBase() {
    Player = std::make_unique<TVyrPlayer>();
    Job = std::make_unique<TVyrJob>();
    Skill = std::make_unique<TVyrSkill>();
    Item = std::make_unique<TVyrItem>();
    Monster = std::make_unique<TVyrMonster>();
    MonGroup = std::make_unique<TVyrMonGroup>();
    Ground = std::make_unique<TVyrGround>();
    Attrib = std::make_unique<TVyrAttrib>();
    Status = std::make_unique<TVyrStatus>();
    Animation = std::make_unique<TVyrAnimation>();
    ChipSet = std::make_unique<TVyrChipSet>();
    Vocabulary = std::make_unique<TVyrVocabulary>();
    System = std::make_unique<TVyrSystem>();
    Switch = std::make_unique<TVyrSwitch>();
    Variable = std::make_unique<TVyrVariable>();
    CommonEvent = std::make_unique<TVyrCommonEvent>();
    Animation2 = std::make_unique<TVyrAnimation2>();
    Battle = std::make_unique<TVyrBattle>();
    // Reset needs all the tables to exist. The database is listed and bound only after it, so a
    // constructor that throws leaves the globals on the previous database.
    Reset();
    LiveDataBases().push_back(this);
    Bind();
}

TVyrDataBase::~TVyrDataBase() {
    auto& live = LiveDataBases();
    // Taken out before the fallback below, so that live.back() cannot be this database.
    live.erase(std::find(live.begin(), live.end(), this));
    if (VyrDataBase != this) return;
    if (!live.empty()) {
        // The fallback goes by creation, not by activation: with A, B and C created in that order
        // and A activated, freeing A binds C. The tables are freed only after this body ends, by
        // which time the globals no longer point at them.
        live.back()->Bind();
        return;
    }
    VyrDataBase = nullptr;
    VyrPlayer = nullptr;
    VyrJob = nullptr;
    VyrSkill = nullptr;
    VyrItem = nullptr;
    VyrMonster = nullptr;
    VyrMonGroup = nullptr;
    VyrGround = nullptr;
    VyrAttrib = nullptr;
    VyrStatus = nullptr;
    VyrAnimation = nullptr;
    VyrChipSet = nullptr;
    VyrVocabulary = nullptr;
    VyrSystem = nullptr;
    VyrSwitch = nullptr;
    VyrVariable = nullptr;
    VyrCommonEvent = nullptr;
    VyrAnimation2 = nullptr;
    VyrBattle = nullptr;
}

// The globals borrow the tables. Replacing a table's unique_ptr while this database is bound would
// leave its global pointing at the freed table until the next Bind.
void TVyrDataBase::Bind() {
    VyrDataBase = this;
    VyrPlayer = Player.get();
    VyrJob = Job.get();
    VyrSkill = Skill.get();
    VyrItem = Item.get();
    VyrMonster = Monster.get();
    VyrMonGroup = MonGroup.get();
    VyrGround = Ground.get();
    VyrAttrib = Attrib.get();
    VyrStatus = Status.get();
    VyrAnimation = Animation.get();
    VyrChipSet = ChipSet.get();
    VyrVocabulary = Vocabulary.get();
    VyrSystem = System.get();
    VyrSwitch = Switch.get();
    VyrVariable = Variable.get();
    VyrCommonEvent = CommonEvent.get();
    VyrAnimation2 = Animation2.get();
    VyrBattle = Battle.get();
}

void TVyrDataBase::ResetTable(TCatalog& table, int32_t n) {
    table.Clear();
    for (int32_t id = 1; id <= n; ++id) table.GetOrCreate(id);
}

void TVyrDataBase::Reset() {
    ResetTable(*Player, 1);
    ResetTable(*Job, 1);
    ResetTable(*Skill, 1);
    ResetTable(*Item, 1);
    ResetTable(*Monster, 1);
    ResetTable(*MonGroup, 1);
    ResetTable(*Ground, 1);
    ResetTable(*Attrib, 1);
    ResetTable(*Status, 1);
    ResetTable(*Animation, 1);
    ResetTable(*ChipSet, 1);
    ResetTable(*Switch, 1);
    ResetTable(*Variable, 1);
    ResetTable(*CommonEvent, 1);
    ResetTable(*Animation2, 1);
    // These three are single records without rows, so clearing them is the whole reset.
    Vocabulary->Clear();
    System->Clear();
    Battle->Clear();
    // With both stamps at 0, the next LoadFromFile takes a file with a nonzero size or stamp as
    // changed.
    LoadedSize = 0;
    LoadedAge = 0;
}

// The numbers belong to the file format and do not follow the order of creation: Job is 30,
// although it is created second. Ids without a case, such as 26 to 28 and 31, give nullptr and are
// skipped by the loader.
TCatalogPersistent* TVyrDataBase::TableOfChunk(int32_t id) const {
    switch (id) {
    case 11: return Player.get();
    case 12: return Skill.get();
    case 13: return Item.get();
    case 14: return Monster.get();
    case 15: return MonGroup.get();
    case 16: return Ground.get();
    case 17: return Attrib.get();
    case 18: return Status.get();
    case 19: return Animation.get();
    case 20: return ChipSet.get();
    case 21: return Vocabulary.get();
    case 22: return System.get();
    case 23: return Switch.get();
    case 24: return Variable.get();
    case 25: return CommonEvent.get();
    case 29: return Battle.get();
    case 30: return Job.get();
    case 32: return Animation2.get();
    default: return nullptr;
    }
}

void TVyrDataBase::LoadFromStream(TStream& stream) {
    if (ReadBerString(stream) != kDataBaseMagic) throw EReadError(kVyrWrongMagicMessage);
    // The top level has no closing 0 as records do; the end of the stream ends it.
    while (stream.Position() < stream.Size()) {
        int32_t id = ReadBerInt(stream);
        int32_t length = ReadBerInt(stream);
        int64_t start = stream.Position();
        // A length that points backwards or past the end of the file is damage:
        // skipping by it could loop forever or leave the data.
        if (length < 0 || length > stream.Size() - start) throw EReadError();
        if (TCatalogPersistent* table = TableOfChunk(id)) {
            TStreamView payload(stream, start + length);
            table->LoadFromStream(payload);
        }
        // The next chunk is found from the length alone, whether the table read its whole payload
        // or the id was unknown: 100 bytes starting at 520 lead to 620.
        stream.SetPosition(start + length);
    }
}

void TVyrDataBase::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::Mode::Read);
    int64_t size = file.Size();
    int32_t age = FoldAge(FileAge(file.FileName()));
    // The file is read and parsed in either case; an unchanged size and stamp only skip the reset.
    // Tables with no chunk in the file then keep their present rows instead of going back to one
    // reset row.
    if (size != LoadedSize || age != LoadedAge) {
        Reset();
        LoadedSize = static_cast<int32_t>(size);
        LoadedAge = age;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        // Turns the standard exception into the program's own error type.
        throw EOutOfMemory();
    }
    file.ReadBuffer(bytes.data(), size);
    TMemoryStream memory(std::move(bytes));
    LoadFromStream(memory);
}

void TVyrDataBase::LoadFromGameFolder(const std::string& gamePath) {
    LoadFromFile(IncludeTrailingPathDelimiter(gamePath) + kDataBaseFileName);
}

int32_t DataBaseConditionCount() {
    if (VyrStatus) return VyrStatus->Count();
    // The largest int32 works as no limit, where 0 would cut every set down to nothing. Otherwise
    // the count is that of the database bound at the moment of the call, so activating another one
    // can change it.
    return std::numeric_limits<int32_t>::max();
}

int32_t DataBaseAttributeCount() {
    if (VyrAttrib) return VyrAttrib->Count();
    return std::numeric_limits<int32_t>::max();
}
