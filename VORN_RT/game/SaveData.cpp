/*
 * Owns the records of the running game and moves them to and from save slots. The constructor
 * creates the records, publishes each through a global pointer and installs the hooks; the
 * destructor withdraws both. A save is a signature followed by chunks 100 to 114, one per record:
 * WriteTo writes them in id order, and ReadFrom checks the framing, resets the state and hands
 * each chunk to its record. The HeaderOnly flag cuts ReadFrom down to the header, which is how
 * LoadHeader looks at a slot without disturbing the game.
 */
#include "VORN_RT/game/SaveData.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/AtomicFile.h"
#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Files.h"

TVyrgSaveData* VyrgSaveData = nullptr;
TVyrgSaveHeader* VyrgSaveHeader = nullptr;

void TVyrgSaveHeader::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // Names and indexes alternate from 21 on: 21 and 22 are the name and index of slot 0, and 24
    // is the index of slot 1.
    if (id >= 21 && id < 21 + 2 * kFaceSlots) {
        const int32_t slot = (id - 21) / 2;
        if ((id - 21) % 2 == 0)
            vd.SetString(&FaceNames[slot], true);
        else
            vd.SetInteger(&FaceIndexes[slot], 0);
        return;
    }
    switch (id) {
    case 1: vd.SetDouble(&TimeSaved, 0); break;
    case 11: vd.SetString(&LeaderName, true); break;
    case 12: vd.SetInteger(&LeaderLevel, 0); break;
    case 13: vd.SetInteger(&LeaderHp, 0); break;
    default: break;
    }
}

void TVyrgSaveHeader::Clear() {
    TimeSaved = 0;
    LeaderName.clear();
    LeaderLevel = 0;
    LeaderHp = 0;
    for (int32_t i = 0; i < kFaceSlots; ++i) {
        FaceNames[i].clear();
        FaceIndexes[i] = 0;
    }
}

std::string TVyrgSaveHeader::FaceName(int32_t slot) const {
    return slot >= 0 && slot < kFaceSlots ? FaceNames[slot] : std::string();
}

int32_t TVyrgSaveHeader::FaceIndex(int32_t slot) const { return slot >= 0 && slot < kFaceSlots ? FaceIndexes[slot] : 0; }

namespace {

// Owned takes the object and Global points at it.
template <class T>
void Publish(std::unique_ptr<T>& owned, std::unique_ptr<T> made, T*& global) {
    // The unique_ptr keeps the ownership; the global only borrows the object and must never be
    // deleted through.
    owned = std::move(made);
    global = owned.get();
}

// Clears the global only while it still points at this owner's object, so destroying one save data
// leaves alone what another has published since.
template <class T>
void Unpublish(const std::unique_ptr<T>& owned, T*& global) {
    if (global == owned.get()) global = nullptr;
}

}  // namespace

// Each record is published before the next one is built, so a constructor further down can see the
// globals above it but not those below.
TVyrgSaveData::TVyrgSaveData(std::unique_ptr<TGlyphRasterizer> rasterizer) {
    VyrgSaveData = this;
    Publish(Header, std::make_unique<TVyrgSaveHeader>(), VyrgSaveHeader);
    Publish(System, std::make_unique<TVyrgSystem>(std::move(rasterizer)), VyrgSystem);
    Publish(Screen, std::make_unique<TVyrgScreen>(), VyrgScreen);
    Publish(Picture, std::make_unique<TVyrgPicture>(), VyrgPicture);
    Publish(Party, std::make_unique<TVyrgParty>(), VyrgParty);
    Publish(Boat, std::make_unique<TVyrgShip>(TVyrgShip::kBoat), VyrgBoat);
    Publish(Ship, std::make_unique<TVyrgShip>(TVyrgShip::kShip), VyrgShip);
    Publish(Airship, std::make_unique<TVyrgShip>(TVyrgShip::kAirship), VyrgAirship);
    Publish(Player, std::make_unique<TVyrgPlayer>(), VyrgPlayer);
    Publish(PartyInfo, std::make_unique<TVyrgPartyInfo>(), VyrgPartyInfo);
    Publish(Teleport, std::make_unique<TVyrgTeleport>(), VyrgTeleport);
    Publish(Map, std::make_unique<TVyrgMap>(), VyrgMap);
    Publish(Panorama, std::make_unique<TVyrgPanorama>(), VyrgPanorama);
    Publish(Scripter, std::make_unique<TVyrgScripter>(), VyrgScripter);
    Publish(CommonEvent, std::make_unique<TVyrgCommonEvent>(), VyrgCommonEvent);
    Publish(Monster, std::make_unique<TVyrgMonster>(), VyrgMonster);
    Publish(BattleScripter, std::make_unique<TVyrgBattleScripter>(), VyrgBattleScripter);
    SetMapHooks();
}

void TVyrgSaveData::SetMapHooks() {
    // The records below the map reach it through these.
    TVyrgHooks::RefreshEventPages = [] {
        if (VyrgMap) VyrgMap->Events->RefreshPages();
    };
    TVyrgHooks::RefreshPartyGraphic = [] {
        if (VyrgParty) VyrgParty->RefreshGraphic();
    };
    TVyrgHooks::MapScroll = []() -> TPoint {
        if (!VyrgMap) return TPoint{};
        return TPoint{VyrgMap->ScrollX, VyrgMap->ScrollY};
    };
    TVyrgHooks::WalkerById = [](int32_t id) -> TVyrgScreenTarget* {
        // The party's id is tested first, then the vehicles, whose number is their distance from
        // the party's id; other ids are looked up among the map's events.
        if (id == kPartyWalkerId) return VyrgParty;
        if (id >= kBoatWalkerId && id <= kAirshipWalkerId) return VyrgVehicle(id - kPartyWalkerId);
        return VyrgMap ? VyrgMap->Events->Find(id) : nullptr;
    };
    TVyrgHooks::PartyFlying = [] { return VyrgParty && VyrgParty->Flying; };
}

// Withdraws the globals in reverse order of their publication. The records still exist during this
// body; the unique_ptr members free them after it.
TVyrgSaveData::~TVyrgSaveData() {
    // The hooks reach into records that go now.
    TVyrgHooks::ResetAll();
    Unpublish(BattleScripter, VyrgBattleScripter);
    Unpublish(Monster, VyrgMonster);
    Unpublish(CommonEvent, VyrgCommonEvent);
    Unpublish(Scripter, VyrgScripter);
    Unpublish(Panorama, VyrgPanorama);
    // The events go before the map pointer, so none of them outlives it.
    if (Map) Map->Events->Clear();
    Unpublish(Map, VyrgMap);
    Unpublish(Teleport, VyrgTeleport);
    Unpublish(PartyInfo, VyrgPartyInfo);
    Unpublish(Player, VyrgPlayer);
    Unpublish(Airship, VyrgAirship);
    Unpublish(Ship, VyrgShip);
    Unpublish(Boat, VyrgBoat);
    Unpublish(Party, VyrgParty);
    Unpublish(Picture, VyrgPicture);
    Unpublish(Screen, VyrgScreen);
    Unpublish(System, VyrgSystem);
    Unpublish(Header, VyrgSaveHeader);
    if (VyrgSaveData == this) VyrgSaveData = nullptr;
}

// Resets the records in place, so the published pointers stay valid. Monster and BattleScripter
// have no chunk, so on a load this reset is what empties them.
void TVyrgSaveData::ResetAll() {
    Header->Clear();
    System->Clear();
    Screen->Clear();
    Picture->InitAll();
    Party->Clear();
    Boat->Clear();
    Ship->Clear();
    Airship->Clear();
    Player->InitAll();
    PartyInfo->Clear();
    Teleport->Reset();
    Map->Clear();
    Panorama->Clear();
    Scripter->Clear();
    CommonEvent->Rebuild();
    Monster->Reset();
    BattleScripter->Clear();
}

// ---- save files

namespace {

constexpr char kSignature[] = "VyrSaveData";

// The whole framing of a save, before anything is reset: the signature, then
// top-level chunks whose lengths stay inside the file, with 100 to 114 each
// once and in order among any others, and nothing cut short at the end.
void CheckFraming(const uint8_t* bytes, int64_t size) {
    TByteCursor cursor{bytes, 0, size, 0};
    int32_t length = 0;
    // sizeof counts the closing zero, so the expected length is 11. The length is tested against
    // the bytes left before the string is built, which keeps the comparison inside the buffer.
    if (!TryReadBerInt(cursor, size, length) || length != static_cast<int32_t>(sizeof kSignature - 1) ||
        cursor.Remaining() < length ||
        std::string(reinterpret_cast<const char*>(bytes + cursor.At), static_cast<size_t>(length)) != kSignature)
        throw EReadError(kVyrWrongMagicMessage);
    cursor.At += length;
    // The id that must come next. After 100 and 101 it is 102: another 101 is reported as repeated
    // or out of order, and a 103 as 102 missing. Ids outside the range leave it unchanged.
    int32_t next = TVyrgSaveData::kFirstChunk;
    while (cursor.At < size) {
        int32_t id = 0;
        int32_t chunkLength = 0;
        if (!TryReadBerInt(cursor, size, id) || !TryReadBerInt(cursor, size, chunkLength))
            throw EReadError("the file ends inside a chunk's id or length");
        // Compares with the remaining bytes before moving the cursor, so it cannot pass the end of
        // the file.
        if (chunkLength < 0 || chunkLength > cursor.Remaining())
            throw EReadError("chunk " + std::to_string(id) + " is longer than what is left of the file");
        cursor.At += chunkLength;
        if (id < TVyrgSaveData::kFirstChunk || id > TVyrgSaveData::kLastChunk) continue;
        if (id != next)
            throw EReadError(id < next ? "chunk " + std::to_string(id) + " comes twice or out of order"
                                       : "chunk " + std::to_string(next) + " is missing before chunk " + std::to_string(id));
        ++next;
    }
    // A complete file leaves next one past the last id, at 115.
    if (next <= TVyrgSaveData::kLastChunk) throw EReadError("chunk " + std::to_string(next) + " is missing");
}

std::vector<uint8_t> ReadSaveFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::Mode::Read);
    const int64_t size = file.Size();
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > TVyrgSaveData::kMaxFileSize) throw EReadError("the file is larger than any save");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.ReadBuffer(bytes.data(), size);
    return bytes;
}

}  // namespace

// FillHeader takes the time through this function object, so another clock can be put in its
// place.
std::function<std::time_t()> SaveClock = [] { return std::time(nullptr); };

EVyrSaveLoadError::EVyrSaveLoadError(const std::string& fileName, const std::string& cause)
    : EVornError("The save file " + fileName + " cannot be loaded: " + cause) {}

double LocalDaysSince1899(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    // Adds the zone offset to get local time, then counts in days; 25569 is 1 January 1970 counted
    // from 30 December 1899. With t = 43200 and an offset of 3600 the result is about 25569.54,
    // which is 13:00 on that day.
    return static_cast<double>(static_cast<int64_t>(t) + local.tm_gmtoff) / 86400.0 + 25569.0;
}

std::string SaveFolder() {
    if (ExeReadOnly) return IncludeTrailingPathDelimiter(GetPersonalFolder()) + GameFolderName + "/";
    return GamePath();
}

std::string TVyrgSaveData::SlotFileName(int32_t slot) const {
    char name[32];
    // Pads to at least two digits: slot 3 gives Save03.vsd and slot 100 gives Save100.vsd.
    std::snprintf(name, sizeof name, "Save%.2d.vsd", slot);
    return SaveFolder() + name;
}

// The one map between chunk ids and records, used for writing and reading alike. WriteTo uses the
// result untested, so each id from kFirstChunk to kLastChunk needs a record here; renumbering one
// would make existing saves load into the wrong record.
TCatalogPersistent* TVyrgSaveData::ChunkObject(int32_t id) const {
    switch (id) {
    case 100: return Header.get();
    case 101: return System.get();
    case 102: return Screen.get();
    case 103: return Picture.get();
    case 104: return Party.get();
    case 105: return Boat.get();
    case 106: return Ship.get();
    case 107: return Airship.get();
    case 108: return Player.get();
    case 109: return PartyInfo.get();
    case 110: return Teleport.get();
    case 111: return Map.get();
    case 112: return Panorama.get();
    case 113: return Scripter.get();
    case 114: return CommonEvent.get();
    default: return nullptr;
    }
}

void TVyrgSaveData::FillHeader() {
    Header->Clear();
    Header->TimeSaved = LocalDaysSince1899(SaveClock());
    for (int32_t i = 0; i < TVyrgSaveHeader::kFaceSlots; ++i) {
        const TVyrgPlayerItem* member = PartyInfo->GetMember(i);
        // The slots after the first missing member keep the empty values from the Clear above.
        if (!member) break;
        if (i == 0) {
            Header->LeaderName = member->GetName();
            Header->LeaderLevel = member->GetLevel();
            Header->LeaderHp = member->Hp;
        }
        Header->FaceNames[i] = member->GetFaceName();
        Header->FaceIndexes[i] = member->GetFaceIndex();
    }
}

void TVyrgSaveData::WriteTo(TStream& stream) {
    // Has to come before the loop, because the header is the first chunk written and describes the
    // party as it is now.
    FillHeader();
    WriteBerString(stream, kSignature);
    TMemoryStream scratch;
    for (int32_t id = kFirstChunk; id <= kLastChunk; ++id) {
        // The length stands before the body in the file, so each record is written to scratch
        // first to learn its size.
        scratch.Clear();
        ChunkObject(id)->SaveToStream(scratch);
        WriteBerInt(stream, id);
        WriteBerInt(stream, static_cast<int32_t>(scratch.Size()));
        stream.WriteBuffer(scratch.Memory(), scratch.Size());
    }
}

void TVyrgSaveData::ReadFrom(TStream& stream) {
    TMemoryStream copy;
    const uint8_t* bytes = stream.MemoryBytes();
    TStream* source = &stream;
    // CheckFraming works on a plain byte array, so a stream that offers none is copied into memory
    // first.
    if (!bytes) {
        copy.CopyFrom(stream, 0);
        copy.SetPosition(0);
        bytes = copy.Memory();
        source = &copy;
    }
    const int64_t size = source->Size();
    // Checked before the reset, so a badly framed stream throws while the state is still
    // untouched.
    CheckFraming(bytes, size);
    if (!HeaderOnly) ResetAll();
    source->SetPosition(0);
    ReadBerString(*source);
    while (source->Position() < size) {
        const int32_t id = ReadBerInt(*source);
        const int32_t length = ReadBerInt(*source);
        const int64_t start = source->Position();
        if (TCatalogPersistent* object = ChunkObject(id)) {
            // The view gets the chunk's end as its limit, to keep a record from reading into the
            // next chunk.
            TStreamView view(*source, start + length);
            object->LoadFromStream(view);
        }
        // Goes to the chunk's end however much the record consumed; this also steps over ids that
        // have no record.
        source->SetPosition(start + length);
        // Chunk 103 holds the pictures and comes after the screen's 102, so both are loaded by
        // now.
        if (id == 103) Screen->SetWeatherPalette();
        // Leaves before the later chunks and RebindAnimation, so a header-only read changes
        // nothing but the header.
        if (HeaderOnly && id == kFirstChunk) return;
    }
    Screen->RebindAnimation();
}

void TVyrgSaveData::SaveSlot(int32_t slot) {
    const std::string fileName = SlotFileName(slot);
    TMemoryStream bytes;
    // The whole save is built in memory first, so a failure while writing the records leaves the
    // existing file as it was.
    WriteTo(bytes);
    std::error_code ec;
    std::filesystem::create_directories(ExtractFilePath(fileName), ec);
    // A folder that already exists sets no error; ec reports real failures only.
    if (ec) throw EFCreateError(fileName, ec.message());
    ReplaceFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(bytes.Memory()),
                                                     static_cast<size_t>(bytes.Size())));
}

bool TVyrgSaveData::LoadSlot(int32_t slot) {
    // ReadFrom would otherwise skip the reset and stop after the header.
    HeaderOnly = false;
    const std::string fileName = SlotFileName(slot);
    // A missing file is reported by false, an unreadable or damaged one by an exception.
    if (!FileExists(fileName)) return false;
    TMemoryStream stream;
    try {
        stream = TMemoryStream(ReadSaveFile(fileName));
        // ReadFrom checks this again, but a failure there ends in the ResetAll below. Finding it
        // here lets the running game survive a damaged file.
        CheckFraming(stream.Memory(), stream.Size());
    } catch (const std::exception& e) {
        throw EVyrSaveLoadError(fileName, e.what());
    }
    // The framing holds: from here on the state is replaced, and a failure
    // leaves the new-game state rather than half of the save.
    try {
        ReadFrom(stream);
    } catch (const std::exception& e) {
        ResetAll();
        throw EVyrSaveLoadError(fileName, e.what());
    }
    return true;
}

// Reports failure by false and an empty header, never by the exception of an unreadable file, so
// one bad slot does not stop a caller going through several.
bool TVyrgSaveData::LoadHeader(int32_t slot) {
    Header->Clear();
    HeaderOnly = true;
    const std::string fileName = SlotFileName(slot);
    bool loaded = false;
    try {
        if (FileExists(fileName)) {
            TMemoryStream stream(ReadSaveFile(fileName));
            ReadFrom(stream);
            loaded = true;
        }
    } catch (const std::exception&) {
        Header->Clear();
    }
    // Reached after a failure too, since the catch above does not rethrow; the next ReadFrom then
    // loads in full again.
    HeaderOnly = false;
    return loaded;
}

void TVyrgSaveData::NewGame() {
    ResetAll();
    const int32_t mapId = VyrMapTree ? VyrMapTree->StartPosition.MapOf(0) : 0;
    // Also covers a missing map tree, which counts as map 0, so the tree can be used without a
    // test below. The state has already been reset when this is thrown.
    if (mapId == 0) throw EVornError("You must set a starting party position.");
    const TVyrMapStartPosition& start = VyrMapTree->StartPosition;
    TVyrgScenePort& port = ScenePort();
    port.RequestTeleport(mapId, start.XOf(0), start.YOf(0), 0);
    port.ExecuteTeleport();
}
