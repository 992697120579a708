/*
 * Holds a running game's system state and settles the system music, sounds, transitions and
 * graphic between the game's overrides and the database record. The getters fall back to
 * DataBaseSystem when an override is unset, and the setters drop an override that equals the
 * database value. DescribeField ties save chunks to members, and LoadFromStream then rebuilds the
 * system graphic and the face sheet from the names just read. PlayMusic, FadeOutMusic and
 * StopMusic share CurrentMusic and MusicStopped to tell whether a tune must be started again.
 * Switches and variables are byte blocks, each paired with a count, that grow when written past
 * their end.
 */
#include "VORN_RT/game/VGD_System.h"

#include <algorithm>
#include <iterator>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/Sonvel.h"

TVyrgSystem* VyrgSystem = nullptr;

namespace {

constexpr int32_t kFaceSize = 48;

// The database's system record, or a reset one while no database exists.
const TVyrSystem& DataBaseSystem() {
    // One static record serves all calls, so the reference returned stays valid and callers need
    // no null test.
    static const TVyrSystem reset;
    return VyrSystem ? *VyrSystem : reset;
}

// The slot enums index these tables of database members, so a slot added without its table entry
// stops the build.
static_assert(std::size(kSystemMusics) == TVyrgSystem::msCount && std::size(kSystemSounds) == TVyrgSystem::ssCount &&
              std::size(kSystemTransitions) == TVyrgSystem::tsCount);

// Chunk of each music override: 71..74 for the first four, 79..82 for the rest.
int32_t MusicChunk(int32_t slot) { return slot < 4 ? 71 + slot : 75 + slot; }

void ResizeBlock(TCatalogBlock& block, int32_t count, int32_t size) {
    // The product is formed in size_t so that a large count does not overflow 32 bits. Added bytes
    // are 0, and a negative count empties the block.
    block.resize(static_cast<size_t>(std::max(count, 0)) * static_cast<size_t>(size), 0);
}

}  // namespace

// graphic_ is created in the initializer list because Clear, through ReloadSystemGraphic, already
// uses it.
TVyrgSystem::TVyrgSystem(std::unique_ptr<TGlyphRasterizer> rasterizer)
    : graphic_(std::make_unique<TVyrSystemGraphic>(std::move(rasterizer))) {
    FaceSheet.SetSize(kFaceSize, kFaceSize);
    TVyrgSystem::Clear();
}

void TVyrgSystem::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    // The music slots leave a gap: slot 3 is chunk 74 and slot 4 is chunk 75 + 4 = 79. Chunks 75
    // to 78 match no slot and reach the switch below, where they are the current and remembered
    // music.
    for (int32_t slot = 0; slot < msCount; ++slot)
        if (id == MusicChunk(slot)) return vd.SetRecord(&MusicOverride[slot]);
    if (id >= 91 && id < 91 + ssCount) return vd.SetRecord(&SoundOverride[id - 91]);
    if (id >= 111 && id < 111 + tsCount) return vd.SetRaw(&TransitionOverride[static_cast<size_t>(id - 111)], 1);
    switch (id) {
    case 1: vd.SetRaw(&SceneId, 1); break;
    case 11: vd.SetInteger(&FrameCount, 0); break;
    case 21: vd.SetString(&GraphicNameOverride, true); break;
    case 22: vd.SetInteger(&WindowModeOverride, 0); break;
    case 23: vd.SetInteger(&FontOverride, 0); break;
    case 31: vd.SetInteger(&switchCount_, 0); break;
    // Switches take one byte each and variables four, which is the last argument of
    // BlockWriteSize; a read passes 0 as the size instead.
    case 32: vd.SetBlock(&switches_, reading ? 0 : BlockWriteSize(switches_, switchCount_, 1)); break;
    case 33: vd.SetInteger(&variableCount_, 0); break;
    case 34: vd.SetBlock(&variables_, reading ? 0 : BlockWriteSize(variables_, variableCount_, 4)); break;
    case 41: vd.SetInteger(&MessageTransparent, 0); break;
    case 42: vd.SetInteger(&MessagePosition, 2); break;
    case 43: vd.SetBoolean(&MessageAvoidsParty, 1); break;
    case 44: vd.SetBoolean(&EventsMoveDuringMessage, 0); break;
    case 51: vd.SetString(&FaceName, true); break;
    case 52: vd.SetInteger(&FaceIndex, 0); break;
    case 53: vd.SetInteger(&FaceRight, 0); break;
    case 54: vd.SetBoolean(&FaceMirrored, 0); break;
    case 55: vd.SetBoolean(&FaceEnabled, 0); break;
    case 61: vd.SetBoolean(&MusicStopped, 0); break;
    case 75: vd.SetRecord(&CurrentMusic); break;
    case 76: vd.SetRecord(&MapMusic); break;
    case 77: vd.SetRecord(&MusicBeforeBattle); break;
    case 78: vd.SetRecord(&MemorizedMusic); break;
    case 121: vd.SetBoolean(&TeleportAllowed, 1); break;
    case 122: vd.SetBoolean(&EscapeAllowed, 1); break;
    case 123: vd.SetBoolean(&SaveAllowed, 1); break;
    case 124: vd.SetBoolean(&MenuAllowed, 1); break;
    case 125: vd.SetString(&BattleBackgroundName, true); break;
    case 131: vd.SetInteger(&SaveCount, 0); break;
    case 132: vd.SetInteger(&LastSaveSlot, 1); break;
    case 140: vd.SetBoolean(&GaugeWaitMode, 0); break;
    default: break;
    }
}

void TVyrgSystem::Clear() {
    SceneId = 0;
    FrameCount = 0;
    GraphicNameOverride.clear();
    WindowModeOverride = 0;
    FontOverride = 0;
    switchCount_ = 0;
    // clear alone would keep the capacity, so shrink_to_fit asks for the memory of a large block
    // to be given back.
    switches_.clear();
    switches_.shrink_to_fit();
    variableCount_ = 0;
    variables_.clear();
    variables_.shrink_to_fit();
    MessageTransparent = 0;
    MessagePosition = 2;
    MessageAvoidsParty = 1;
    EventsMoveDuringMessage = 0;
    FaceName.clear();
    FaceIndex = 0;
    FaceRight = 0;
    FaceMirrored = 0;
    FaceEnabled = 0;
    MusicStopped = 0;
    // Only the record of the music is reset; nothing here tells the audio layer to stop a tune
    // that is playing.
    CurrentMusic.Clear();
    MapMusic.Clear();
    MusicBeforeBattle.Clear();
    MemorizedMusic.Clear();
    for (TVyrMusic& m : MusicOverride) {
        m.Clear();
        // An empty name is what marks the slot as not overridden, so it is emptied explicitly
        // rather than left to what the record's Clear sets.
        m.Name.clear();
    }
    for (TVyrSound& s : SoundOverride) {
        s.Clear();
        s.Name.clear();
    }
    // 255 marks a transition without an override. The member initializer leaves zeros, which would
    // count as overrides of value 0, so the constructor relies on this fill.
    TransitionOverride.fill(255);
    TeleportAllowed = EscapeAllowed = SaveAllowed = MenuAllowed = 1;
    BattleBackgroundName.clear();
    SaveCount = 0;
    LastSaveSlot = 1;
    BattleBackgroundNumber = 0;
    GaugeWaitMode = 0;
    // These three read the overrides and face fields, so they have to come after the resets above.
    ReloadSystemGraphic();
    PreloadSystemSounds();
    LoadFace();
}

void TVyrgSystem::LoadFromStream(TStream& stream) {
    // The chunks carry names and numbers, not pixels, so the sheets still show the former state
    // until the two reloads below.
    TCatalogBaseItem::LoadFromStream(stream);
    ReloadSystemGraphic();
    LoadFace();
}

// ---- switches and variables

namespace {

// Element Id (1-based) of a block of Count elements; 0 below 1, above the
// count or past what the block holds.
template <class T>
T GetNumbered(const TCatalogBlock& block, int32_t count, int32_t id) {
    // The range test comes before id - 1 is formed, so even the lowest 32-bit id cannot overflow.
    return id < 1 || id > TVyrgSystem::kMaxNumberedId ? T{0} : BlockElement<T>(block, count, id - 1, T{0});
}

// Stores element Id, growing the count (and the block) to Id when it is
// above; a block shorter than its count (a damaged save) grows too.
template <class T>
void SetNumbered(TCatalogBlock& block, int32_t& count, int32_t id, T value) {
    if (id < 1 || id > TVyrgSystem::kMaxNumberedId) return;
    if (id > count) count = id;
    // Writing variable 5 when the count is 2 and the block 8 bytes long sets the count to 5 and
    // grows the block to 20 bytes; variables 3 and 4 then read 0. A block that is already long
    // enough is not resized, so a write does not shrink it.
    if (static_cast<size_t>(id) * sizeof(T) > block.size()) ResizeBlock(block, id, static_cast<int32_t>(sizeof(T)));
    SetBlockElement<T>(block, count, id - 1, value);
}

}  // namespace

uint8_t TVyrgSystem::GetSwitch(int32_t id) const { return GetNumbered<uint8_t>(switches_, switchCount_, id); }

void TVyrgSystem::SetSwitch(int32_t id, uint8_t value) { SetNumbered<uint8_t>(switches_, switchCount_, id, value); }

// Lowering the count discards the values above it; raising it again brings those switches back as
// 0. SetVariableCount works the same way with four bytes an element.
void TVyrgSystem::SetSwitchCount(int32_t count) {
    switchCount_ = std::max(count, 0);
    ResizeBlock(switches_, switchCount_, 1);
}

int32_t TVyrgSystem::GetVariable(int32_t id) const { return GetNumbered<int32_t>(variables_, variableCount_, id); }

void TVyrgSystem::SetVariable(int32_t id, int32_t value) {
    SetNumbered<int32_t>(variables_, variableCount_, id, value);
}

void TVyrgSystem::SetVariableCount(int32_t count) {
    variableCount_ = std::max(count, 0);
    ResizeBlock(variables_, variableCount_, 4);
}

// ---- face

void LoadFaceCell(TNimbraSheet& sheet, const std::string& name, int32_t index) {
    sheet.SetSize(kFaceSize, kFaceSize);
    // Cleared before the early returns, so a face shown earlier does not remain when there is
    // nothing to load.
    sheet.Clear();
    if (name.empty() || index < 0) return;
    TBitmap bitmap;
    LoadImageFile(bitmap, FindAssetFile(name, "FaceSet", ImageExtensions));
    // The index comes from a save or an event: its cell origin can pass 32
    // bits, and a cell that starts outside the image shows nothing.
    const int64_t x = static_cast<int64_t>(index % 4) * kFaceSize;
    // Index 6 is column 6 % 4 = 2 in row 6 / 4 = 1, so its origin is 96, 48.
    const int64_t y = static_cast<int64_t>(index / 4) * kFaceSize;
    // Past this test both values are below the image's size, so the narrowing casts that follow
    // lose nothing.
    if (x >= bitmap.Width() || y >= bitmap.Height()) return;
    sheet.LoadFromBitmap(bitmap, {static_cast<int32_t>(x), static_cast<int32_t>(y)});
}

void TVyrgSystem::LoadFace() {
    LoadFaceCell(FaceSheet, FaceName, FaceIndex);
    // The flip works on a cell that was just reloaded, so calling LoadFace again does not turn the
    // face back.
    if (FaceMirrored) FaceSheet.FlipHorizontal();
}

// ---- music and sound

std::string TVyrgSystem::MusicPath(const std::string& name) { return FindAssetFile(name, "Music", MusicExtensions); }

std::string TVyrgSystem::SoundPath(const std::string& name) { return FindAssetFile(name, "Sound", SoundExtensions); }

void TVyrgSystem::PlayMusic(const TVyrMusic& music, bool forced) {
    // A request for the tune already playing does not restart it and only applies the new volume,
    // tempo and balance. After a fade or a stop the same name starts again, because MusicStopped
    // is set.
    if (forced || MusicStopped || CurrentMusic.Name != music.Name) {
        if (music.Name != "(OFF)") {
            SonvelPlayMusic(MusicPath(music.Name).c_str());
            SonvelFadeInMusic(music.FadeIn);
        } else {
            SonvelStopMusic();
        }
    }
    SonvelSetMusicVolume(music.Volume);
    SonvelSetMusicTempo(music.Tempo);
    SonvelSetMusicBalance(music.Balance);
    // The record is replaced only after the name comparison above has used the old one. For
    // "(OFF)" it is stored too and MusicStopped goes back to 0, so an unforced second "(OFF)" does
    // not stop the music again, while another name starts playing.
    CurrentMusic.CopyFrom(music);
    MusicStopped = 0;
    if (NimbraDraw) NimbraDraw->ResetFrameTiming();
}

void TVyrgSystem::FadeOutMusic(int32_t milliseconds) {
    if (MusicStopped) return;
    SonvelFadeOutMusic(milliseconds);
    // Set when the fade begins, not when it ends: a second fade is ignored, and PlayMusic during
    // the fade starts the tune anew. CurrentMusic keeps its name.
    MusicStopped = 1;
}

void TVyrgSystem::StopMusic() {
    SonvelStopMusic();
    MusicStopped = 1;
}

// A null pointer here silences PlaySound. Preloading and unloading call the audio layer directly
// and are not affected by it.
TVyrgSystem::TSoundPlayer TVyrgSystem::SoundPlayer = SonvelPlaySound;

void TVyrgSystem::PlaySound(const TVyrSound& sound) {
    if (sound.Name == "(OFF)" || !SoundPlayer) return;
    SoundPlayer(SoundPath(sound.Name).c_str(), sound.Volume, sound.Tempo, sound.Balance);
}

// ---- overrides

const TVyrMusic& TVyrgSystem::GetMusic(TMusicSlot slot) const {
    const TVyrMusic& own = MusicOverride[slot];
    // The reference is to the override or the database record itself, not a copy, so a later
    // change of that record shows through it.
    return own.Name.empty() ? DataBaseSystem().*kSystemMusics[slot] : own;
}

void TVyrgSystem::SetMusic(TMusicSlot slot, const TVyrMusic& music) {
    TVyrMusic& own = MusicOverride[slot];
    if (music.SameAs(DataBaseSystem().*kSystemMusics[slot])) {
        // Emptying the name is enough to drop the override; the volume and other values left in
        // the slot are not read while the name is empty.
        own.Name.clear();
        return;
    }
    own.CopyFrom(music);
}

const TVyrSound& TVyrgSystem::GetSound(TSoundSlot slot) const {
    const TVyrSound& own = SoundOverride[slot];
    return own.Name.empty() ? DataBaseSystem().*kSystemSounds[slot] : own;
}

void TVyrgSystem::SetSound(TSoundSlot slot, const TVyrSound& sound) {
    // The four menu sounds stay in the sound cache: the old one leaves it,
    // the new one enters it.
    const bool cached = slot <= ssBuzzer;
    TVyrSound copy;
    copy.CopyFrom(sound);  // Sound may be the override itself
    // Has to run before the override changes, since GetSound would otherwise name the new sound
    // and the old one would stay in the cache.
    if (cached) SonvelUnloadSound(SoundPath(GetSound(slot).Name).c_str());
    TVyrSound& own = SoundOverride[slot];
    if (copy.SameAs(DataBaseSystem().*kSystemSounds[slot]))
        own.Name.clear();
    else
        own.CopyFrom(copy);
    // GetSound now gives the new sound in force, which is the database's when the override was
    // just dropped.
    if (cached) SonvelPreloadSound(SoundPath(GetSound(slot).Name).c_str());
}

uint8_t TVyrgSystem::GetTransition(TTransitionSlot slot) const {
    const uint8_t own = TransitionOverride[slot];
    return own == 255 ? DataBaseSystem().*kSystemTransitions[slot] : own;
}

void TVyrgSystem::SetTransition(TTransitionSlot slot, uint8_t value) {
    // With 3 in the database, setting 3 stores 255, and a database later changed to 5 then gives
    // 5; setting 4 stores 4 and keeps it. A value of 255 cannot be an override, as it reads back
    // as the database's.
    TransitionOverride[slot] = value == DataBaseSystem().*kSystemTransitions[slot] ? 255 : value;
}

// ---- system graphic

std::string TVyrgSystem::SystemGraphicName() const {
    return GraphicNameOverride.empty() ? DataBaseSystem().SystemGraphic : GraphicNameOverride;
}

int32_t TVyrgSystem::WindowMode() const {
    // The override's name decides for window mode and font as well, so the three values switch
    // between override and database together.
    return GraphicNameOverride.empty() ? DataBaseSystem().WindowMode : WindowModeOverride;
}

int32_t TVyrgSystem::FontChoice() const {
    return GraphicNameOverride.empty() ? DataBaseSystem().Font : FontOverride;
}

std::string TVyrgSystem::System2GraphicName() const { return DataBaseSystem().System2Graphic; }

void TVyrgSystem::SetSystemGraphic(const std::string& name, int32_t windowMode, int32_t font) {
    const TVyrSystem& db = DataBaseSystem();
    // One differing value stores all three. If only the window mode differs, the name is stored as
    // well even though it equals the database's, because WindowMode ignores the override while the
    // name is empty.
    if (name != db.SystemGraphic || windowMode != db.WindowMode || font != db.Font) {
        GraphicNameOverride = name;
        WindowModeOverride = windowMode;
        FontOverride = font;
    } else {
        GraphicNameOverride.clear();
        WindowModeOverride = 0;
        FontOverride = 0;
    }
    ReloadSystemGraphic();
}

void TVyrgSystem::ReloadSystemGraphic() {
    const TVyrSystem& db = DataBaseSystem();
    // An empty frame name is passed when the database has the frame switched off. Changed override
    // fields reach the loaded graphic only through this method.
    graphic_->Load(SystemGraphicName(), System2GraphicName(), db.FrameShown ? db.FrameGraphic : std::string());
    graphic_->WindowBackMode = WindowMode();
    graphic_->SetFont(FontChoice());
}

void TVyrgSystem::PreloadSystemSounds() {
    // Goes through GetSound, so an overridden sound is the one cached. The four slots match the
    // cached test in SetSound, which keeps the cache current afterwards; the two have to change
    // together.
    for (TSoundSlot slot : {ssCursor, ssDecision, ssCancel, ssBuzzer})
        SonvelPreloadSound(SoundPath(GetSound(slot).Name).c_str());
}
