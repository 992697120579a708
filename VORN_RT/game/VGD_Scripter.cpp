/*
 * Runs lists of event command lines as a stack of frames, a limited number of steps per update. An
 * update loop first serves waits and pooled messages; ExecuteCommand then guards one Step, which
 * finds the top frame's current line in the command table and calls its handler. Handlers steer
 * the flow by moving the frame's line index, by pushing or ending frames, and by leaving a result
 * in the branch byte of their indent for the case lines below. Window answers come back later
 * through handles that find their frame by serial number.
 */
#include "VORN_RT/game/VGD_Scripter.h"

#include <algorithm>
#include <array>
#include <limits>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/MessagePool.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_CmnEvent.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/Platform.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/data/LookupMessages.h"

TVyrgScripter* VyrgScripter = nullptr;
TVyrgBattleScripter* VyrgBattleScripter = nullptr;
TVyrgScenePort* VyrgScenePort = nullptr;
TVyrgBattleContext* VyrgBattleContext = nullptr;

// Falls back to a stand-by port when no scene has set one, so callers use the reference without a
// nil test.
TVyrgScenePort& ScenePort() {
    static TVyrgNoScenePort none;
    return VyrgScenePort ? *VyrgScenePort : none;
}

namespace {
const char kStackOverflow[] = "Event call stack overflow.";

// Command codes the interpreter itself looks at.
enum : int32_t {
    kEndOfList = 0,
    kLabelCode = 12110,
    kLoopCode = 12210,
    kEndOfLoopCode = 22210,
    kCommentMore = 22410,
};

// One shared default-built line returned for every index outside a list, so LineAt can hand out a
// reference and the walks below need no separate end test.
const TVyrEventScriptLine& EndLine() {
    static const TVyrEventScriptLine end;
    return end;
}

// A parameter used as a flag: its low 8 bits.
bool Flag(int32_t value) { return (value & 0xFF) != 0; }

void RefreshPages() { TVyrgHooks::CallRefreshEventPages(); }

void ClearFace() {
    if (!VyrgSystem) return;
    VyrgSystem->FaceName.clear();
    VyrgSystem->LoadFace();
}

// Without a system record the scene id and every variable read as 0 and writes are dropped, so
// handlers need no nil test of their own.
uint8_t SceneId() { return VyrgSystem ? VyrgSystem->SceneId : 0; }
int32_t Var(int32_t id) { return VyrgSystem ? VyrgSystem->GetVariable(id) : 0; }
void SetVar(int32_t id, int32_t value) {
    if (VyrgSystem) VyrgSystem->SetVariable(id, value);
}

// The ids a switch or variable command addresses, ascending; ids outside
// 1..the highest id the system record keeps change nothing, so a range is
// cut to them instead of walking two billion ids.
template <class F>
void ForEachTarget(const TVyrEventScriptLine& line, F&& apply) {
    // Starts as an empty range. Mode 0 addresses one id, mode 1 a range and mode 2 the id held in
    // a variable: parameters 1, 5, 8 give the ids 5 to 8, while 1, 8, 5 give none because the loop
    // only counts upwards.
    int64_t first = 0, last = -1;
    switch (line.GetParam(0)) {
    case 0: first = last = line.GetParam(1); break;
    case 1:
        first = line.GetParam(1);
        last = line.GetParam(2);
        break;
    case 2: first = last = Var(line.GetParam(1)); break;
    default: return;
    }
    first = std::max<int64_t>(first, 1);
    last = std::min<int64_t>(last, TVyrgSystem::kMaxNumberedId);
    for (int64_t id = first; id <= last; ++id) apply(static_cast<int32_t>(id));
}

// Takes 64 bits so that a sum or product is cut only after it is complete: 9999999 + 1 stays
// 9999999.
int32_t ClampVariable(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, -9999999, 9999999)); }

bool Compare(int32_t left, int32_t op, int32_t right) { return CompareByOperator(left, op, right, false); }

// Sprite direction as a keypad number: up 8, right 6, down 2, left 4.
int32_t KeypadDirection(uint8_t spriteDirection) {
    // The index is the sprite direction, 0 up to 3 left; the mask keeps any other byte inside the
    // four entries.
    static constexpr std::array<int32_t, 4> keypad = {8, 6, 2, 4};
    return keypad[spriteDirection & 3];
}

// ---- the command table

using THandler = void (TVyrgBaseScripter::*)(TVyrgScriptData&, const TVyrEventScriptLine&);

// RunsOn is tested against the interpreter's Kind in Step; a command whose bits do not match is
// passed over just like an unknown code.
struct TCommand {
    int32_t Code;
    THandler Handler;
    uint8_t RunsOn;  // TVyrgBaseScripter::TKind bits
};

constexpr uint8_t kAll = TVyrgBaseScripter::skAll;
constexpr uint8_t kMapSide = TVyrgBaseScripter::skMap | TVyrgBaseScripter::skParallel;
constexpr uint8_t kBattleOnly = TVyrgBaseScripter::skBattle;

// The order of the rows does not matter, since they are found by code. The lookup stores a row's
// position + 1 in one byte, so the table can hold at most 255 rows, and if a code stood here twice
// the later row would win.
const TCommand kCommands[] = {
    {1005, &TVyrgBaseScripter::CallCommonEventCommand, kAll},
    {12010, &TVyrgBaseScripter::ConditionalBranch, kAll},
    {22010, &TVyrgBaseScripter::ElseCase, kAll},
    {12110, &TVyrgBaseScripter::Label, kAll},
    {12120, &TVyrgBaseScripter::JumpToLabel, kAll},
    {12210, &TVyrgBaseScripter::Loop, kAll},
    {12220, &TVyrgBaseScripter::BreakLoop, kAll},
    {22210, &TVyrgBaseScripter::EndOfLoop, kAll},
    {12310, &TVyrgBaseScripter::EndEventProcessing, kAll},
    {12320, &TVyrgBaseScripter::EraseEvent, kAll},
    {12330, &TVyrgBaseScripter::CallEventCommand, kAll},
    {12410, &TVyrgBaseScripter::Comment, kAll},
    {10210, &TVyrgBaseScripter::ChangeSwitches, kAll},
    {10220, &TVyrgBaseScripter::ChangeVariables, kAll},
    {10230, &TVyrgBaseScripter::ChangeTimer, kAll},
    {10110, &TVyrgBaseScripter::ShowMessage, kAll},
    {10120, &TVyrgBaseScripter::MessageOptions, kAll},
    {10130, &TVyrgBaseScripter::SelectFace, kAll},
    {10140, &TVyrgBaseScripter::ShowChoices, kAll},
    {20140, &TVyrgBaseScripter::ChoiceCase, kAll},
    {10150, &TVyrgBaseScripter::InputNumber, kAll},
    {10810, &TVyrgBaseScripter::Transfer, kMapSide},
    {10820, &TVyrgBaseScripter::MemorizePlace, kAll},
    {10830, &TVyrgBaseScripter::TransferToVariables, kMapSide},
    {10840, &TVyrgBaseScripter::RideVehicle, kMapSide},
    {10850, &TVyrgBaseScripter::SetVehiclePosition, kAll},
    {10860, &TVyrgBaseScripter::SetEventPosition, kAll},
    {10870, &TVyrgBaseScripter::SwapEvents, kAll},
    {10910, &TVyrgBaseScripter::GetTerrainId, kAll},
    {10920, &TVyrgBaseScripter::GetEventId, kAll},
    {11310, &TVyrgBaseScripter::HideParty, kAll},
    {11320, &TVyrgBaseScripter::FlashCharacter, kAll},
    {11330, &TVyrgBaseScripter::SetMoveRoute, kAll},
    {11340, &TVyrgBaseScripter::WaitForRoutes, kMapSide},
    {11350, &TVyrgBaseScripter::CancelRoutes, kAll},
    {11710, &TVyrgBaseScripter::ChangeTileset, kAll},
    {11720, &TVyrgBaseScripter::ChangeParallax, kAll},
    {11740, &TVyrgBaseScripter::ChangeEncounterRate, kAll},
    {11750, &TVyrgBaseScripter::SubstituteTiles, kAll},
    {10650, &TVyrgBaseScripter::ChangeVehicleGraphic, kAll},
    {10660, &TVyrgBaseScripter::ChangeSystemMusic, kAll},
    {10670, &TVyrgBaseScripter::ChangeSystemSound, kAll},
    {10680, &TVyrgBaseScripter::ChangeSystemGraphic, kAll},
    {10690, &TVyrgBaseScripter::ChangeTransition, kAll},
    {11010, &TVyrgBaseScripter::EraseScreen, kAll},
    {11020, &TVyrgBaseScripter::ShowScreen, kAll},
    {11030, &TVyrgBaseScripter::TintScreen, kAll},
    {11040, &TVyrgBaseScripter::FlashScreen, kAll},
    {11050, &TVyrgBaseScripter::ShakeScreen, kAll},
    {11060, &TVyrgBaseScripter::PanScreen, kAll},
    {11070, &TVyrgBaseScripter::ChangeWeather, kAll},
    {11110, &TVyrgBaseScripter::ShowPicture, kAll},
    {11120, &TVyrgBaseScripter::MovePicture, kAll},
    {11130, &TVyrgBaseScripter::ErasePicture, kAll},
    {11210, &TVyrgBaseScripter::ShowAnimation, kAll},
    {11410, &TVyrgBaseScripter::Wait, kAll},
    {11510, &TVyrgBaseScripter::PlayMusic, kAll},
    {11520, &TVyrgBaseScripter::FadeOutMusic, kAll},
    {11530, &TVyrgBaseScripter::MemorizeMusic, kAll},
    {11540, &TVyrgBaseScripter::PlayMemorizedMusic, kAll},
    {11550, &TVyrgBaseScripter::PlaySound, kAll},
    {11560, &TVyrgBaseScripter::PlayMovie, kAll},
    {11610, &TVyrgBaseScripter::KeyInput, kAll},
    {10310, &TVyrgBaseScripter::ChangeGold, kAll},
    {10320, &TVyrgBaseScripter::ChangeItems, kAll},
    {10330, &TVyrgBaseScripter::ChangeParty, kAll},
    {10410, &TVyrgBaseScripter::ChangeExp, kAll},
    {10420, &TVyrgBaseScripter::ChangeLevel, kAll},
    {10430, &TVyrgBaseScripter::ChangeStats, kAll},
    {10440, &TVyrgBaseScripter::ChangeSkills, kAll},
    {10450, &TVyrgBaseScripter::ChangeEquipment, kAll},
    {10460, &TVyrgBaseScripter::ChangeHp, kAll},
    {10470, &TVyrgBaseScripter::ChangeSp, kAll},
    {10480, &TVyrgBaseScripter::ChangeCondition, kAll},
    {10490, &TVyrgBaseScripter::FullHeal, kAll},
    {10500, &TVyrgBaseScripter::SimulatedAttack, kAll},
    {1008, &TVyrgBaseScripter::ChangeClass, kAll},
    {1009, &TVyrgBaseScripter::ChangeBattleCommands, kAll},
    {10610, &TVyrgBaseScripter::ChangeActorName, kAll},
    {10620, &TVyrgBaseScripter::ChangeActorTitle, kAll},
    {10630, &TVyrgBaseScripter::ChangeActorCharset, kAll},
    {10640, &TVyrgBaseScripter::ChangeActorFace, kAll},
    {1007, &TVyrgBaseScripter::SetCommandFactor, kAll},
    // Scene calls from the battle interpreter would switch scenes under a
    // running battle: only the game over and the return to the title run there.
    {10710, &TVyrgBaseScripter::StartEventBattle, kMapSide},
    {20710, &TVyrgBaseScripter::BattleVictoryCase, kAll},
    {20711, &TVyrgBaseScripter::BattleEscapeCase, kAll},
    {20712, &TVyrgBaseScripter::BattleDefeatCase, kAll},
    {10720, &TVyrgBaseScripter::OpenShop, kMapSide},
    {20720, &TVyrgBaseScripter::ShopTransactionCase, kAll},
    {20721, &TVyrgBaseScripter::ShopNoTransactionCase, kAll},
    {10730, &TVyrgBaseScripter::OpenInn, kMapSide},
    {20730, &TVyrgBaseScripter::InnStayCase, kAll},
    {20731, &TVyrgBaseScripter::InnCancelCase, kAll},
    {10740, &TVyrgBaseScripter::OpenNameEntry, kMapSide},
    {11810, &TVyrgBaseScripter::ChangeTeleportPlaces, kAll},
    {11820, &TVyrgBaseScripter::AllowTeleport, kAll},
    {11830, &TVyrgBaseScripter::SetEscapeTarget, kAll},
    {11840, &TVyrgBaseScripter::AllowEscape, kAll},
    {11910, &TVyrgBaseScripter::OpenSaveScene, kMapSide},
    {11930, &TVyrgBaseScripter::AllowSave, kAll},
    {11950, &TVyrgBaseScripter::OpenMenu, kMapSide},
    {11960, &TVyrgBaseScripter::AllowMenu, kAll},
    {12420, &TVyrgBaseScripter::GameOver, kAll},
    {12510, &TVyrgBaseScripter::ReturnToTitle, kAll},
    // A battle command on the map would act on a battle that is not there.
    {1006, &TVyrgBaseScripter::ForceFlee, kBattleOnly},
    {13110, &TVyrgBaseScripter::ChangeEnemyHp, kBattleOnly},
    {13120, &TVyrgBaseScripter::ChangeEnemySp, kBattleOnly},
    {13130, &TVyrgBaseScripter::ChangeEnemyCondition, kBattleOnly},
    {13150, &TVyrgBaseScripter::RevealEnemy, kBattleOnly},
    {13210, &TVyrgBaseScripter::ChangeBackdrop, kBattleOnly},
    {13260, &TVyrgBaseScripter::ShowBattleAnimation, kBattleOnly},
    {13310, &TVyrgBaseScripter::BattleBranch, kAll},
    {23310, &TVyrgBaseScripter::BattleBranchElse, kAll},
    {13410, &TVyrgBaseScripter::EndBattle, kBattleOnly},
};

// Codes are below 32768; each slot holds the position of its command + 1.
class TCommandTable {
public:
    // Indexes by code without a range test, so a new row's code has to lie in 0..32767.
    TCommandTable() {
        for (size_t i = 0; i < std::size(kCommands); ++i)
            slots_[static_cast<size_t>(kCommands[i].Code)] = static_cast<uint8_t>(i + 1);
    }
    // A slot of 0 means no command, which is why positions are stored shifted by one: the first
    // row, code 1005, is kept as 1 and read back as kCommands[0]. Codes come from event data, so
    // the range is tested before indexing.
    const TCommand* Find(int32_t code) const {
        if (code < 0 || code >= static_cast<int32_t>(slots_.size())) return nullptr;
        const uint8_t slot = slots_[static_cast<size_t>(code)];
        return slot ? &kCommands[slot - 1] : nullptr;
    }

private:
    std::array<uint8_t, 32768> slots_{};
};

// Built on first use and then shared by all interpreters.
const TCommandTable& Commands() {
    static const TCommandTable table;
    return table;
}

// The message gate: commands that put text into the window wait until it is
// free or has just begun to close; commands that change the screen or the
// scene wait until it is gone. The inn sets the window up, so it is text.
bool IsTextCommand(int32_t code) {
    switch (code) {
    case 10110: case 10120: case 10130: case 10140: case 10150: case 10730: return true;
    default: return false;
    }
}

bool IsSceneCommand(int32_t code) {
    switch (code) {
    case 10710: case 10720: case 10740: case 10810: case 10830: case 11010: case 11020: case 11110: case 11120:
    case 11130: case 11560: case 11910: case 11950: case 12420: case 12510: return true;
    default: return false;
    }
}

// ---- frame serials

uint64_t gNextSerial = 1;

// Registry of the frames that exist now. It does not own them: the frame's constructor enters it
// and its destructor takes it out, so a serial that is not found means the frame is gone.
std::unordered_map<uint64_t, TVyrgScriptData*>& LiveFrames() {
    static std::unordered_map<uint64_t, TVyrgScriptData*> frames;
    return frames;
}

}  // namespace

// ---- code ---------------------------------------------------------------------

TVyrgScriptCode::TVyrgScriptCode(TVyrEventScriptList&& lines) : lines_(std::move(lines)) {
    // One backward pass links each line to the next one with the same indent, whatever stands
    // between them. The count n means there is none: indents 0, 1, 1, 0 give the links 3, 2, 4, 4.
    const int32_t n = lines_.Count();
    nextAtIndent_.assign(static_cast<size_t>(n), n);
    std::unordered_map<int32_t, int32_t> nextOfIndent;
    for (int32_t i = n - 1; i >= 0; --i) {
        const TVyrEventScriptLine& line = lines_.GetLine(i);
        auto found = nextOfIndent.find(line.Indent);
        if (found != nextOfIndent.end()) nextAtIndent_[static_cast<size_t>(i)] = found->second;
        nextOfIndent[line.Indent] = i;
        // Walking backwards, the last one kept is the first in the list.
        if (line.Code == kLabelCode) labels_[line.GetParam(0)] = i;
    }
    // -2 marks a line whose loop has not been looked for yet. It must differ from -1, which is the
    // valid answer "no loop start" and is remembered too.
    loopStarts_.assign(static_cast<size_t>(n), -2);
    breakTargets_.assign(static_cast<size_t>(n), -2);
}

// Frames share one prepared copy per list. Because each frame holds it by shared pointer, a frame
// that is still running keeps its lines when the source list changes or is destroyed.
std::shared_ptr<const TVyrgScriptCode> TVyrgScriptCode::Of(const TVyrEventScriptList& source) {
    // Kept with the list itself, so it dies with it and a changed list
    // makes it anew.
    if (source.Prepared) return std::static_pointer_cast<const TVyrgScriptCode>(source.Prepared);
    TVyrEventScriptList copy;
    copy.Assign(source);
    auto code = std::make_shared<const TVyrgScriptCode>(std::move(copy));
    source.Prepared = code;
    return code;
}

std::shared_ptr<const TVyrgScriptCode> TVyrgScriptCode::Empty() {
    static const auto empty = std::make_shared<const TVyrgScriptCode>();
    return empty;
}

// Gives the end line for any index outside the list, so reading one line ahead needs no bounds
// test in the handlers.
const TVyrEventScriptLine& TVyrgScriptCode::LineAt(int32_t index) const {
    if (index < 0 || index >= lines_.Count()) return EndLine();
    return lines_.GetLine(index);
}

// -1 for a label the list does not have; when a label occurs twice, the first one counts.
int32_t TVyrgScriptCode::LabelLine(int32_t label) const {
    auto found = labels_.find(label);
    return found == labels_.end() ? -1 : found->second;
}

// Count() means that no further line of this indent exists. Feeding that result back in gives
// Count() again, so a walk that uses this step cannot run backwards or leave the list.
int32_t TVyrgScriptCode::NextAtSameIndent(int32_t index) const {
    if (index < 0 || index >= Count()) return Count();
    return nextAtIndent_[static_cast<size_t>(index)];
}

// Looks upwards for the nearest loop line with the same indent as the given end-of-loop line and
// remembers the answer, so a loop that turns many times searches just once.
int32_t TVyrgScriptCode::LoopStartOf(int32_t index) const {
    if (index < 0 || index >= Count()) return -1;
    int32_t& start = loopStarts_[static_cast<size_t>(index)];
    if (start == -2) {
        const int32_t indent = lines_.GetLine(index).Indent;
        start = -1;
        for (int32_t i = index; i >= 0; --i) {
            const TVyrEventScriptLine& line = lines_.GetLine(i);
            if (line.Code == kLoopCode && line.Indent == indent) {
                start = i;
                break;
            }
        }
    }
    return start;
}

int32_t TVyrgScriptCode::BreakTarget(int32_t index) const {
    if (index < 0 || index >= Count()) return Count();
    int32_t& target = breakTargets_[static_cast<size_t>(index)];
    if (target == -2) {
        // The walk climbs out of the blocks around the break one by one; the
        // first end-of-loop line it climbs onto closes the innermost loop.
        // Ends of loops nested deeper than the break are passed by.
        int32_t depth = lines_.GetLine(index).Indent;
        // Stays in place when no loop closes around the break, which sends the frame past its last
        // line.
        target = Count();
        for (int32_t i = index + 1; i < Count(); ++i) {
            const TVyrEventScriptLine& line = lines_.GetLine(i);
            // A break with no loop around it stops at the end-of-list line itself, so that the
            // frame ends there in the normal way.
            if (line.Code == kEndOfList) {
                target = i;
                break;
            }
            if (line.Indent < depth) {
                if (line.Code == kEndOfLoopCode) {
                    target = i + 1;
                    break;
                }
                depth = line.Indent;
            }
        }
    }
    return target;
}

// ---- frames ------------------------------------------------------------------

TVyrgScriptData::TVyrgScriptData() : Code(TVyrgScriptCode::Empty()), Serial(gNextSerial++) {
    // The serial is given once and is left alone by Clear and by loading, so handles made for this
    // frame keep finding it for as long as the object lives.
    LiveFrames()[Serial] = this;
    TVyrgScriptData::Clear();
}

TVyrgScriptData::~TVyrgScriptData() { LiveFrames().erase(Serial); }

// The way to reach a frame after time has passed: a stored pointer could dangle, while a serial of
// an ended frame gives nullptr.
TVyrgScriptData* TVyrgScriptData::FindBySerial(uint64_t serial) {
    auto found = LiveFrames().find(serial);
    return found == LiveFrames().end() ? nullptr : found->second;
}

// The two sizes have lower ids than the blocks they measure, since each block is described with
// its size field. The serial is not among the fields, so a loaded frame has a new identity.
void TVyrgScriptData::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetInteger(&SavedSize, 0); break;
    case 2: vd.SetBlock(&SavedCommands, SavedSize); break;
    case 11: vd.SetInteger(&LineIndex, 0); break;
    case 12: vd.SetInteger(&EventId, 0); break;
    case 13: vd.SetBoolean(&ActionKeyStart, 0); break;
    case 21: vd.SetInteger(&BranchCount, 0); break;
    case 22: vd.SetBlock(&BranchBytes, BranchCount); break;
    default: break;
    }
}

// Leaves the serial and the saved command bytes as they are; the bytes are written anew by
// EncodeCommands before each save.
void TVyrgScriptData::Clear() {
    Code = TVyrgScriptCode::Empty();
    LineIndex = 0;
    EventId = 0;
    ActionKeyStart = 0;
    BranchCount = 0;
    BranchBytes.clear();
}

void TVyrgScriptData::LoadFromStream(TStream& stream) {
    // The fields have to be read first: both the clamp of the branch count and the decoding of the
    // commands work on what this call fills in.
    TCatalogItem::LoadFromStream(stream);
    // A count above its block uses the block.
    BranchCount = std::clamp<int32_t>(BranchCount, 0, static_cast<int32_t>(BranchBytes.size()));
    DecodeCommands();
}

// The frame runs on Code, but the fields saved are SavedSize and SavedCommands, so these are
// refreshed before the base class writes them.
void TVyrgScriptData::SaveToStream(TStream& stream) {
    EncodeCommands();
    TCatalogItem::SaveToStream(stream);
}

// Writes the lines into a scratch stream first because the size has to be known as a field of its
// own, ahead of the bytes.
void TVyrgScriptData::EncodeCommands() {
    TMemoryStream scratch;
    Commands().SaveToStream(scratch);
    SavedCommands.assign(scratch.Bytes().begin(), scratch.Bytes().end());
    SavedSize = static_cast<int32_t>(SavedCommands.size());
}

void TVyrgScriptData::DecodeCommands() {
    // The saved size is cut to the bytes that are really there: a size of 500 with 320 bytes reads
    // 320, and a negative size reads nothing.
    const int64_t size = std::clamp<int64_t>(SavedSize, 0, static_cast<int64_t>(SavedCommands.size()));
    TMemoryStream scratch(SavedCommands.data(), size);
    TVyrEventScriptList lines;
    lines.LoadFromStream(scratch);
    // A loaded frame gets code of its own, built from the save, so it continues with the lines it
    // was running even if the map's list now differs.
    Code = std::make_shared<const TVyrgScriptCode>(std::move(lines));
}

uint8_t TVyrgScriptData::BranchByte(int32_t indent) const {
    return BlockElement<uint8_t>(BranchBytes, BranchCount, indent, 0);
}

// There is one byte per indent, so a nested branch does not overwrite the result of the one around
// it. 1 stands for a failed condition, 255 for a block already taken, and for choices the byte
// holds the number of the chosen case. An indent outside 0..kMaxIndent is ignored.
void TVyrgScriptData::SetBranchByte(int32_t indent, uint8_t value) {
    if (indent < 0 || indent > kMaxIndent) return;
    GrowBranchBytes(*this, indent + 1);
    SetBlockElement<uint8_t>(BranchBytes, BranchCount, indent, value);
}

// Only ever grows the block, with new bytes at 0. With a count of 2 and n = 5, bytes 2 to 4 are
// added; n is capped so that the highest index is kMaxIndent.
void GrowBranchBytes(TVyrgScriptData& frame, int32_t n) {
    n = std::min(n, TVyrgScriptData::kMaxIndent + 1);
    if (frame.BranchCount >= n) return;
    frame.BranchBytes.resize(static_cast<size_t>(n), 0);
    frame.BranchCount = n;
}

// The frame is looked up at the moment of writing, so an answer that arrives after its frame has
// ended is dropped. Serials start at 1, which leaves 0 for a handle bound to no frame.
void TVyrgResultHandle::Write(uint8_t value) const {
    if (TVyrgScriptData* frame = Serial ? TVyrgScriptData::FindBySerial(Serial) : nullptr)
        frame->SetBranchByte(Indent, value);
}

// The fallback stands in for the answer when the frame is gone, so the caller decides what a lost
// answer means.
uint8_t TVyrgResultHandle::Read(uint8_t fallback) const {
    const TVyrgScriptData* frame = Serial ? TVyrgScriptData::FindBySerial(Serial) : nullptr;
    return frame ? frame->BranchByte(Indent) : fallback;
}

// Searches from the top of the stack downwards.
TVyrgScriptData* TVyrgScriptDataList::FindSerial(uint64_t serial) const {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (ItemAt(i)->Serial == serial) return ItemAt(i);
    return nullptr;
}

// Relies on the ids running from 1 to Count() without gaps, so that Count() + 1 is an unused id
// and the new frame lies on top.
TVyrgScriptData& TVyrgScriptDataList::Push() { return *GetOrCreate(Count() + 1); }

void TVyrgScriptDataList::Pop() {
    if (Count() > 0) Delete(ItemAt(Count() - 1)->Id);
}

void TVyrgScriptDataList::LoadFromStream(TStream& stream) {
    TCatalog::LoadFromStream(stream);
    // Restores the gapless ids Push relies on. Loaded ids 1 and 3 would otherwise make the next
    // Push ask for id 3 and receive the existing frame instead of a new one.
    for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->SetId(i + 1);
}

// ---- the interpreter ---------------------------------------------------------

TVyrgBaseScripter::TVyrgBaseScripter() : Frames(std::make_unique<TVyrgScriptDataList>()) {
    TVyrgBaseScripter::Clear();
}

// Code that holds a copy of this shared flag can learn after a call that the interpreter was
// destroyed, without touching its members.
TVyrgBaseScripter::~TVyrgBaseScripter() { *alive_ = false; }

// The key variable is kept twice, as a low byte in 22 and as a whole id in 29; SaveToStream fills
// both and LoadFromStream joins them again.
void TVyrgBaseScripter::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetList(Frames.get()); break;
    case 4: vd.SetBoolean(&WaitingForMessage, 0); break;
    case 11: vd.SetBoolean(&EndIfEscaped, 0); break;
    case 13: vd.SetBoolean(&WaitingForRoutes, 0); break;
    case 21: vd.SetBoolean(&WaitingForKey, 0); break;
    case 22: vd.SetBoolean(&keyVariableLow_, 0); break;
    case 23: vd.SetBoolean(&KeyDirections, 0); break;
    case 24: vd.SetBoolean(&KeyDecision, 0); break;
    case 25: vd.SetBoolean(&KeyCancel, 0); break;
    case 26: vd.SetBoolean(&KeyDigits, 0); break;
    case 27: vd.SetBoolean(&KeyOperators, 0); break;
    case 28: vd.SetBoolean(&KeyShift, 0); break;
    case 29: vd.SetInteger(&keyVariableWide_, 0); break;
    case 31: vd.SetInteger(&WaitFrames, 0); break;
    case 32: vd.SetInteger(&KeyTimeVariable, 0); break;
    case 35: vd.SetBoolean(&KeyDown, 0); break;
    case 36: vd.SetBoolean(&KeyLeft, 0); break;
    case 37: vd.SetBoolean(&KeyRight, 0); break;
    case 38: vd.SetBoolean(&KeyUp, 0); break;
    case 41: vd.SetBoolean(&MeasuringKeyTime, 0); break;
    case 42: vd.SetBoolean(&WaitingForKeyPress, 0); break;
    default: break;
    }
}

void TVyrgBaseScripter::Clear() {
    // A handler may ask for a reset while it still works with a frame of this stack. Deleting the
    // frames now would leave it with a dead reference, so the request is only noted and
    // ExecuteCommand carries it out when the outermost step is over.
    if (stepDepth_ > 0) {
        resetPending_ = true;
        return;
    }
    resetPending_ = false;
    Frames->Clear();
    WaitingForMessage = EndIfEscaped = WaitingForRoutes = WaitingForKey = 0;
    KeyDirections = KeyDecision = KeyCancel = KeyDigits = KeyOperators = KeyShift = 0;
    KeyDown = KeyLeft = KeyRight = KeyUp = 0;
    WaitingForKeyPress = MeasuringKeyTime = 0;
    KeyVariable = WaitFrames = KeyTimeVariable = KeyTimeFrames = 0;
    keyVariableLow_ = 0;
    keyVariableWide_ = 0;
}

void TVyrgBaseScripter::LoadFromStream(TStream& stream) {
    Clear();
    // When the saved map counts do not match, the saved frames are not read, and the Clear above
    // leaves the interpreter idle.
    if (!VyrgMap || !VyrgMap->SaveCountsMatch()) return;
    TCatalogBaseItem::LoadFromStream(stream);
    // The update loops test for values above 0 only, so a negative wait from a save is brought to
    // 0.
    WaitFrames = std::max(WaitFrames, 0);
    // The whole id wins over its low byte, which older saves alone carry.
    KeyVariable = keyVariableWide_ != 0 ? keyVariableWide_ : keyVariableLow_;
}

// An id that fits the low byte leaves the wide field at 0: 12 is saved as 12 and 0, while 300 is
// saved as 44 and 300. On loading, a wide value other than 0 wins, so both come back whole.
void TVyrgBaseScripter::SaveToStream(TStream& stream) {
    keyVariableLow_ = static_cast<uint8_t>(KeyVariable & 0xFF);
    keyVariableWide_ = KeyVariable == keyVariableLow_ ? 0 : KeyVariable;
    TCatalogBaseItem::SaveToStream(stream);
}

void TVyrgBaseScripter::EndFrame() {
    // Only the end of the last frame releases the map event. A called list that ends above it
    // leaves the event running, since its caller goes on.
    if (Frames->Count() == 1) {
        const int32_t eventId = Frames->FrameAt(0)->EventId;
        if (eventId != 0) {
            if (!VyrgMap) throw EVyrLookupError(missing::kEvent);
            TVyrgEventItem& event = VyrgMap->Events->FindById(eventId);
            event.SyncSpriteDir();
            event.EventRunning = 0;
            ClearFace();
        }
    }
    Frames->Pop();
    // The escape end belongs to the frame whose battle command asked for it.
    EndIfEscaped = 0;
    // Waits belong to the interpreter and not to a frame, so they are cleared here; otherwise the
    // frame below would resume with a wait it did not ask for.
    WaitingForMessage = WaitingForRoutes = WaitingForKey = WaitingForKeyPress = MeasuringKeyTime = 0;
    KeyTimeFrames = WaitFrames = 0;
}

bool TVyrgBaseScripter::IsRunning() const { return Frames->Count() > 0; }

// Raises the event error on an empty stack, so callers test IsRunning first.
TVyrgScriptData& TVyrgBaseScripter::TopFrame() const {
    TVyrgScriptData* top = Frames->FrameAt(Frames->Count() - 1);
    if (!top) throw EVyrLookupError(missing::kEvent);
    return *top;
}

// An event id of 0 means that the list belongs to no map event. The returned reference lets the
// caller add what only it knows, such as the start by action key.
TVyrgScriptData& TVyrgBaseScripter::PushList(const TVyrEventScriptList& list, int32_t eventId) {
    TVyrgScriptData& frame = Frames->Push();
    frame.Code = TVyrgScriptCode::Of(list);
    frame.EventId = eventId;
    return frame;
}

void TVyrgBaseScripter::StartScript(int32_t eventId, const TVyrEventScriptList& list) {
    Clear();
    // Inside its own step the reset waits for the step's end, and the
    // owner starts the process again once it is idle.
    if (resetPending_) return;
    PushList(list, eventId);
}

// Has to run before a push. It bounds calls that lead back to themselves, directly or through
// other lists: a stack deeper than kMaxCallDepth raises the error instead of growing on.
void TVyrgBaseScripter::CheckCallDepth() const {
    if (Frames->Count() > kMaxCallDepth) throw EVornError(kStackOverflow);
}

void TVyrgBaseScripter::CallCommonEvent(int32_t commonEventId) {
    CheckCallDepth();
    if (!VyrCommonEvent) throw EVyrLookupError(missing::kCommonEvent);
    // The new frame carries event id 0, so commands aimed at "this event" do not find the calling
    // event; EraseEvent, for one, returns without doing anything.
    PushList(VyrCommonEvent->FindByID(commonEventId).Commands, 0);
}

// Vehicle ids lie above the party's, and their distance from it is the vehicle's number. The id
// for "this event" is replaced by the frame's own event; what remains is looked up among the
// events of the current map.
TVyrgCharacter& TVyrgBaseScripter::ResolveCharacter(int32_t targetId, const TVyrgScriptData& frame) const {
    if (targetId == kPartyWalkerId && VyrgParty) return *VyrgParty;
    if (targetId >= kBoatWalkerId && targetId <= kAirshipWalkerId) {
        if (TVyrgShip* vehicle = VyrgVehicle(targetId - kPartyWalkerId)) return *vehicle;
        throw EVyrLookupError(missing::kEvent);
    }
    const int32_t id = targetId == kThisEventWalkerId ? frame.EventId : targetId;
    if (!VyrgMap) throw EVyrLookupError(missing::kEvent);
    return VyrgMap->Events->FindById(id);
}

// Gives the code of one key out of the groups that were asked for, or 0. Later tests overwrite
// earlier ones, so the order sets the priority: with the decision key (5) and button 12 pressed
// together, the result is 12 if digits are wanted. The single direction flags come last and win
// over everything.
int32_t TVyrgBaseScripter::ReadKeyCode(bool newlyPressed) const {
    if (!MultiInput) return 0;
    const uint32_t set = newlyPressed ? MultiInput->Triggered : MultiInput->Pressed;
    auto has = [set](int32_t button) { return (set >> button) & 1u; };
    int32_t code = 0;
    if (KeyDirections) {
        if (newlyPressed) {
            for (int32_t button = 0; button < 4; ++button)
                if (has(button)) code = button + 1;
        } else if (MultiInput->Direction / 2 != 0) {
            // Halving the direction gives the same codes as the buttons do: 2, 4, 6, 8 become 1,
            // 2, 3, 4.
            code = MultiInput->Direction / 2;
        }
    }
    if (KeyDecision && has(4)) code = 5;
    if (KeyCancel && has(5)) code = 6;
    if (KeyDigits)
        for (int32_t button = 10; button <= 19; ++button)
            if (has(button)) code = button;
    if (KeyOperators)
        for (int32_t button = 20; button <= 24; ++button)
            if (has(button)) code = button;
    if (KeyShift && has(8)) code = 7;
    const uint8_t single[4] = {KeyDown, KeyLeft, KeyRight, KeyUp};
    for (int32_t button = 0; button < 4; ++button)
        if (single[button] && has(button)) code = button + 1;
    return code;
}

// Moves the frame onto the next line with the indent of the given line, which is usually the else
// or next case line, and that line then runs as the next step.
void TVyrgBaseScripter::SkipToSameIndent(TVyrgScriptData& frame, const TVyrEventScriptLine& line) const {
    const int32_t command = frame.LineIndex - 1;
    // Compares addresses, not contents. If the given line is the one just above the frame's index,
    // the prepared links answer at once; otherwise the lines are walked one by one.
    if (&frame.LineAt(command) == &line) {
        frame.LineIndex = frame.Code->NextAtSameIndent(command);
        return;
    }
    while (frame.LineIndex >= 0 && frame.LineIndex < frame.Code->Count() &&
           frame.LineAt(frame.LineIndex).Indent != line.Indent)
        ++frame.LineIndex;
}

// With the ids at 0 the frames go on running, but EndFrame no longer looks for an event to
// release, which may have gone with its map.
void TVyrgBaseScripter::ForgetEvents() {
    for (int32_t i = 0; i < Frames->Count(); ++i) Frames->FrameAt(i)->EventId = 0;
}

// ---- one step ----------------------------------------------------------------

bool TVyrgBaseScripter::ExecuteCommand() {
    // A command can destroy this interpreter. The local copy of the flag survives that, so every
    // member access after the step is made only if the flag still holds.
    const std::shared_ptr<bool> alive = alive_;
    ++stepDepth_;
    bool consumed = false;
    try {
        consumed = Step();
    } catch (...) {
        // The depth has to come down on an exception too; otherwise InStep would stay true and a
        // requested reset would never be carried out.
        if (*alive) {
            --stepDepth_;
            if (stepDepth_ == 0 && resetPending_) Clear();
        }
        throw;
    }
    if (!*alive) return false;
    --stepDepth_;
    if (stepDepth_ == 0 && resetPending_) {
        // The reset asked for during the step, and the update ends with it.
        Clear();
        return false;
    }
    return consumed;
}

// Handles at most one line. False ends the update for this frame and true lets the loop go on. The
// waits come first and return before the line index moves, so the same line is tried again in the
// next frame.
bool TVyrgBaseScripter::Step() {
    TVyrgScenePort& port = ScenePort();
    // 1. The battle the battle command opened was escaped.
    if (EndIfEscaped) {
        // The request counts for one battle only, so it is cleared whatever the result was.
        EndIfEscaped = 0;
        if (VyrgBattleContext && VyrgBattleContext->Result == brEscape) {
            EndFrame();
            return false;
        }
    }
    // 2. The inn's question has been answered.
    if (port.InnPending()) {
        // The answer is final only when the window is gone.
        if (port.MessageCreated()) return false;
        // Taken before the flag is cleared: clearing it forgets them.
        const TVyrgResultHandle answer = port.InnAnswer();
        const int32_t price = port.InnPrice();
        port.ClearInnPending();
        // 0 means the party stays. If the frame that asked no longer exists, the fallback of 1
        // counts as a refusal and no gold is taken.
        if (answer.Read(1) == 0) {
            if (VyrgPartyInfo) VyrgPartyInfo->LoseGold(price);
            const std::shared_ptr<bool> alive = alive_;
            port.RestAtInn();
            // The rest runs frames of its own: the interpreter may be gone or reset.
            if (!*alive || resetPending_) return false;
        }
    }
    // 3. Move routes.
    if (WaitingForRoutes) {
        if (VyrgMap && VyrgMap->RoutesPending()) return false;
        WaitingForRoutes = 0;
    }
    // 4. Key input.
    if (WaitingForKey) {
        if (port.MessageCreated()) return false;
        // The variable is written in each waiting frame, with 0 while no wanted key is pressed,
        // and the pages are refreshed because their conditions may depend on it. The first value
        // other than 0 ends the wait.
        SetVar(KeyVariable, ReadKeyCode(true));
        RefreshPages();
        if (Var(KeyVariable) == 0) return false;
        WaitingForKey = 0;
        // Six counted frames make one unit and the rest is dropped: 47 frames are stored as 7.
        if (MeasuringKeyTime) SetVar(KeyTimeVariable, KeyTimeFrames / 6);
    }
    // 5. A key press.
    if (WaitingForKeyPress) {
        if (port.MessageCreated()) return false;
        // The decision key ends this wait even if it is not among the keys asked for.
        const bool decision = MultiInput && ((MultiInput->Triggered >> 4) & 1u);
        if (!decision && ReadKeyCode(true) == 0) return false;
        WaitingForKeyPress = 0;
    }
    // 6. The line.
    TVyrgScriptData* frame = Frames->FrameAt(Frames->Count() - 1);
    if (!frame) throw EVyrAssertion("VGD_Scripter");
    // The frame's code outlives the frame for this step, so the line stays
    // valid when the command ends the frame.
    const std::shared_ptr<const TVyrgScriptCode> code = frame->Code;
    const TVyrEventScriptLine& line = code->LineAt(frame->LineIndex);
    // 7. The message gate.
    if (port.MessageCreated()) {
        // A refused line has not been counted yet, so it comes up again in the next frame until
        // the window allows it.
        if (IsTextCommand(line.Code) && !(port.MessageClosingCounter() > 0 && port.MessageShownOnMap())) return false;
        if (IsSceneCommand(line.Code)) return false;
    }
    // 8. Commands see the index of the line below them.
    ++frame->LineIndex;
    // 9. Run it.
    if (line.Code == kEndOfList) {
        // Returns true so that the frame below can go on in the same update.
        EndFrame();
        return true;
    }
    const TCommand* command = Commands().Find(line.Code);
    // A code that is unknown or not meant for this kind of interpreter is passed over without an
    // error; the index has already moved, so the list goes on below it.
    if (command && (command->RunsOn & Kind())) (this->*command->Handler)(*frame, line);
    return true;
}

// ---- the run loops -----------------------------------------------------------

void TVyrgBaseScripter::ShowPooledMessages(bool battle) {
    TVyrgScenePort& port = ScenePort();
    if (VyrgSystem) VyrgSystem->FaceEnabled = 0;
    if (battle)
        port.SetupMessageForBattle();
    else
        port.SetupMessageForMap();
    // A battle window takes one pooled line at a time, a map window up to four. What does not fit
    // stays in the pool for the next window.
    const int32_t pageLines = battle ? 1 : 4;
    while (VyrMessagePool->Count() > 0 && port.MessageLineCount() < pageLines) {
        // On the map an empty text ends the page once the page has a line: "A", "", "B" shows A
        // alone and B in the next window. At the top of a page, and in battle, empty texts are
        // dropped.
        const std::string text = VyrMessagePool->PopFirst();
        if (!text.empty())
            port.AddMessageLine(text);
        else if (!battle && port.MessageLineCount() > 0)
            break;
    }
    // If the pool held nothing but empty texts, the window that was just set up is closed again
    // and nothing is waited for.
    if (port.MessageLineCount() > 0)
        WaitingForMessage = 1;
    else
        port.CloseMessage();
}

void TVyrgBaseScripter::UpdateMap() {
    // A nested frame loop run from inside one of this interpreter's steps
    // (the game-over check) must not step it again.
    if (InStep()) return;
    if (VyrgBattleContext && !VyrgBattleContext->EnemiesMayAct) return;
    const std::shared_ptr<bool> alive = alive_;
    TVyrgScenePort& port = ScenePort();
    // The budget limits the steps of one frame, so a list that loops without any wait still gives
    // control back to the scene.
    for (int32_t budget = kStepBudget; budget > 0; --budget) {
        if (WaitFrames > 0) {
            --WaitFrames;
            return;
        }
        // In test play, F10 ends the top frame. The forced route is ended with it, so the party is
        // not left walking a route whose event has stopped.
        if (TestPlayMode && Platform().KeyDown(vk::F(10))) {
            if (IsRunning()) {
                port.CloseMessage();
                if (VyrgParty) VyrgParty->EndForcedRoute();
                EndFrame();
            }
            return;
        }
        if (VyrMessagePool && VyrMessagePool->Count() > 0) {
            // Pooled texts are shown before the next line runs, but a window that is still up
            // holds them back until its closing counter stands at 1.
            if (port.MessageCreated() && port.MessageClosingCounter() != 1) return;
            ShowPooledMessages(false);
            return;
        }
        if (!IsRunning()) {
            // A common event first, so a map event starting in the same frame
            // lies above it and runs first.
            if (VyrgCommonEvent)
                if (const TVyrgCommonEventItem* common = VyrgCommonEvent->FirstReadyToAutoStart()) {
                    PushList(common->Record().Commands, 0);
                    ClearFace();
                }
            if (VyrgMap) {
                // Takes the first event that is waiting and stops there. The others keep their
                // pending flag and get their turn when the interpreter is idle again.
                for (int32_t i = 0; i < VyrgMap->Events->Count(); ++i) {
                    TVyrgEventItem& event = *VyrgMap->Events->ItemAt(i);
                    if (!event.StartPending) continue;
                    // Cleared before the tests below, so a request from an inactive event or one
                    // without a page is dropped and not repeated in each frame.
                    event.StartPending = 0;
                    if (!event.Active || !event.ActivePage) continue;
                    TVyrgScriptData& frame = PushList(event.ActivePage->Commands, event.Id);
                    frame.ActionKeyStart = event.ActionKeyStart;
                    ClearFace();
                    break;
                }
            }
            if (!IsRunning()) return;
        }
        // A window that is open and not closing stops all lines. Once it begins to close, the gate
        // in Step decides line by line.
        if (port.MessageCreated() && port.MessageClosingCounter() == 0) return;
        // Lines wait until boarding, leaving, rising and landing are finished, so no command acts
        // on a party halfway between walking and riding.
        if (VyrgParty && (VyrgParty->Boarding || VyrgParty->Leaving)) return;
        if (VyrgAirship && (VyrgAirship->RiseCounter > 0 || VyrgAirship->LandCounter > 0)) return;
        // Counted just before the step that reads the key, so the time includes the current frame.
        if (MeasuringKeyTime) ++KeyTimeFrames;
        if (!ExecuteCommand()) return;
        // The flag is tested first, since the interpreter may be gone. A command that led to
        // another scene ends the update, so the lines below it wait for the map to return.
        if (!*alive || SceneId() != TVyrgSystem::sceneMap) return;
    }
}

// The bottom frame is never removed here: its index goes back to 0 and the list starts over, which
// makes the process repeat. Only called frames above it end in the normal way.
void TVyrgRegularScripter::EndFrame() {
    if (Frames->Count() <= 1) {
        if (TVyrgScriptData* bottom = Frames->FrameAt(0)) bottom->LineIndex = 0;
        return;
    }
    TVyrgBaseScripter::EndFrame();
}

void TVyrgRegularScripter::Update() {
    if (InStep()) return;
    const std::shared_ptr<bool> alive = alive_;
    for (int32_t budget = kStepBudget; budget > 0; --budget) {
        if (!IsRunning()) return;
        if (WaitFrames > 0) {
            --WaitFrames;
            return;
        }
        // Waits only for a window this process set up itself; a window opened by someone else does
        // not stop it at this point.
        if (WaitingForMessage && ScenePort().MessageCreated()) return;
        WaitingForMessage = 0;
        if (MeasuringKeyTime) ++KeyTimeFrames;
        if (!ExecuteCommand()) return;
        if (!*alive || !IsRunning()) return;
        const TVyrgScriptData& top = TopFrame();
        if (top.EventId != 0) {
            // A missing event counts as erased.
            const TVyrgEventItem* event = VyrgMap ? VyrgMap->Events->Find(top.EventId) : nullptr;
            if (!event || !event->Active) return;
        }
        if (SceneId() != TVyrgSystem::sceneMap) return;
        // An index of 0 with a single frame means that the list has just started over, so it runs
        // through at most once per update.
        if (Frames->Count() == 1 && top.LineIndex == 0) return;
    }
}

// During a step the base class only notes the reset, but the page flags are cleared at once; the
// postponed Clear then clears them a second time.
void TVyrgBattleScripter::Clear() {
    TVyrgBaseScripter::Clear();
    ResetPageFlags();
}

void TVyrgBattleScripter::EndFrame() {
    TVyrgBaseScripter::EndFrame();
    // A key pressed during the event must not act on the battle windows.
    if (MultiInput) MultiInput->Flush();
}

void TVyrgBattleScripter::ResetPageFlags() { PageRun.clear(); }

void TVyrgBattleScripter::Update() {
    const std::shared_ptr<bool> alive = alive_;
    TVyrgScenePort& port = ScenePort();
    for (int32_t budget = kStepBudget; budget > 0; --budget) {
        if (!IsRunning()) return;
        if (WaitFrames > 0) {
            --WaitFrames;
            return;
        }
        if (VyrMessagePool && VyrMessagePool->Count() > 0) {
            if (port.MessageCreated() && port.MessageClosingCounter() != 1) return;
            ShowPooledMessages(true);
            return;
        }
        if (WaitingForMessage && port.MessageCreated()) return;
        WaitingForMessage = 0;
        if (MeasuringKeyTime) ++KeyTimeFrames;
        // No further line runs once every enemy is down.
        if (VyrgBattleContext && VyrgBattleContext->AnyEnemyAlive()) {
            if (!ExecuteCommand()) {
                // A step that stops the update also withdraws the permission for events. Both
                // tests are needed again here because the step may have ended the interpreter or
                // the battle.
                if (*alive && VyrgBattleContext) VyrgBattleContext->EventsMayRun = 0;
                return;
            }
            if (!*alive) return;
        }
    }
}

// ---- flow: branches, labels, loops, calls ------------------------------------

bool TVyrgBaseScripter::ConditionHolds(const TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    const int32_t p1 = line.GetParam(1), p2 = line.GetParam(2), p3 = line.GetParam(3);
    const TVyrgPartyInfo* party = VyrgPartyInfo;
    // Parameter 2 picks the direction of the test: 0 asks for at least this many seconds, any
    // other value for at most.
    auto timerTest = [&](int32_t seconds) { return p2 == 0 ? seconds >= p1 : seconds <= p1; };
    switch (line.GetParam(0)) {
    case 0: {
        const uint8_t on = VyrgSystem ? VyrgSystem->GetSwitch(p1) : 0;
        return p2 == 0 ? on == 1 : on == 0;
    }
    // The right side is parameter 3 itself or the variable with that id; the operator stands
    // behind it in parameter 4.
    case 1: return Compare(Var(p1), line.GetParam(4), p2 == 0 ? p3 : Var(p3));
    case 2: return timerTest(party ? party->Timer1Seconds() : 0);
    case 3: {
        const int32_t gold = party ? party->Gold : 0;
        return p2 == 0 ? gold >= p1 : gold <= p1;
    }
    case 4: {
        const bool has = party && party->HasItem(p1);
        return p2 == 0 ? has : !has;
    }
    case 5: {
        if (!VyrgPlayer) throw EVyrLookupError(missing::kHero);
        const TVyrgPlayerItem& actor = VyrgPlayer->ItemById(p1);
        switch (p2) {
        case 0: return party && party->HasMember(p1);
        case 1: return actor.GetName() == line.Text;
        case 2: return actor.GetLevel() >= p3;
        case 3: return actor.Hp >= p3;
        case 4: return actor.KnowsSkill(p3);
        case 5: return actor.IsEquipped(p3);
        case 6: return actor.HasCondition(p3);
        default: return false;
        }
    }
    case 6: {
        const TVyrgCharacter& walker = ResolveCharacter(p1, frame);
        // The range is tested first, so a parameter outside the four directions never holds.
        return p2 >= 0 && p2 <= 3 && walker.SpriteDirection == p2;
    }
    // The parameter counts vehicles from 0 and VehicleKind from 1. The addition is done in 64 bits
    // because the largest 32-bit parameter would overflow.
    case 7: return VyrgParty && VyrgParty->VehicleKind == static_cast<int64_t>(p1) + 1;
    // UpdateMap sets this flag on the frame it starts for an event. A list called from there gets
    // a new frame with 0, so the test fails inside it.
    case 8: return frame.ActionKeyStart != 0;
    case 9: return SonvelMusicLooped() != 0;
    case 10: return timerTest(party ? party->Timer2Seconds() : 0);
    default: return false;
    }
}

// Leaves the outcome for the else line of the same indent. If a branch at indent 2 fails, byte 2
// becomes 1 and the frame moves to the next line at indent 2; an else there finds the 1 and enters
// its block. If it holds, the byte is 255 and the else skips its block.
void TVyrgBaseScripter::TakeBranch(TVyrgScriptData& frame, const TVyrEventScriptLine& line, bool holds) {
    frame.SetBranchByte(line.Indent, holds ? 255 : 1);
    if (!holds) SkipToSameIndent(frame, line);
}

void TVyrgBaseScripter::ConditionalBranch(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TakeBranch(frame, line, ConditionHolds(frame, line));
}

void TVyrgBaseScripter::ElseCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    // Sets the byte to 255 on entering, so the 1 is used up and does not stay behind for another
    // else line at this indent.
    if (frame.BranchByte(line.Indent) == 1)
        frame.SetBranchByte(line.Indent, 255);
    else
        SkipToSameIndent(frame, line);
}

void TVyrgBaseScripter::Label(TVyrgScriptData&, const TVyrEventScriptLine&) {}

// The target is the line below the label. For an unknown label the index stays, and the list goes
// on with the next line.
void TVyrgBaseScripter::JumpToLabel(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    const int32_t label = frame.Code->LabelLine(line.GetParam(0));
    if (label >= 0) frame.LineIndex = label + 1;
}

void TVyrgBaseScripter::Loop(TVyrgScriptData&, const TVyrEventScriptLine&) {}

void TVyrgBaseScripter::BreakLoop(TVyrgScriptData& frame, const TVyrEventScriptLine&) {
    // Step has already moved the index below the break, so the break itself is the line before it.
    // The same holds in EndOfLoop.
    frame.LineIndex = frame.Code->BreakTarget(frame.LineIndex - 1);
}

void TVyrgBaseScripter::EndOfLoop(TVyrgScriptData& frame, const TVyrEventScriptLine&) {
    // Goes to the line after the loop's start, as the loop line itself does nothing. Without a
    // matching start the list simply runs on.
    const int32_t start = frame.Code->LoopStartOf(frame.LineIndex - 1);
    if (start >= 0) frame.LineIndex = start + 1;
}

// Ends the top frame only, so a called list returns to its caller. The call is virtual: a parallel
// process at its bottom frame starts over instead.
void TVyrgBaseScripter::EndEventProcessing(TVyrgScriptData&, const TVyrEventScriptLine&) { EndFrame(); }

// Only marks the event inactive. On the map interpreter the remaining lines still run; a parallel
// process stops in its Update when it sees the event inactive.
void TVyrgBaseScripter::EraseEvent(TVyrgScriptData& frame, const TVyrEventScriptLine&) {
    if (frame.EventId == 0 || !VyrgMap) return;
    if (TVyrgEventItem* event = VyrgMap->Events->Find(frame.EventId)) event->Active = 0;
}

void TVyrgBaseScripter::CallEventCommand(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    CheckCallDepth();
    // Kind 0 calls a common event, kind 1 a page given by fixed ids, and any other kind takes both
    // ids from variables.
    const int32_t kind = line.GetParam(0);
    if (kind == 0) {
        CallCommonEvent(line.GetParam(1));
        return;
    }
    int32_t eventId = 0, pageId = 0;
    if (kind == 1) {
        eventId = line.GetParam(1) == kThisEventWalkerId ? frame.EventId : line.GetParam(1);
        pageId = line.GetParam(2);
    } else {
        eventId = Var(line.GetParam(1));
        pageId = Var(line.GetParam(2));
    }
    if (!VyrMap) throw EVyrLookupError(missing::kEvent);
    // The page comes from the map's data by its id, so a page whose conditions do not hold at
    // present can be called as well. The new frame carries the called event's id, which is then
    // "this event" for its lines.
    const TVyrEventPageItem& page = VyrMap->Events.FindByID(eventId).Pages.FindByID(pageId);
    PushList(page.Commands, eventId);
}

void TVyrgBaseScripter::CallCommonEventCommand(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    CallCommonEvent(line.GetParam(0));
}

void TVyrgBaseScripter::Comment(TVyrgScriptData& frame, const TVyrEventScriptLine&) {
    while (frame.LineAt(frame.LineIndex).Code == kCommentMore) ++frame.LineIndex;
}

// ---- switches, variables, timers ---------------------------------------------

void TVyrgBaseScripter::ChangeSwitches(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // 0 turns on, 1 turns off and 2 reverses; other values change nothing. The pages are refreshed
    // once after the whole range and not per switch.
    const int32_t op = line.GetParam(3);
    if (VyrgSystem) {
        ForEachTarget(line, [&](int32_t id) {
            switch (op) {
            case 0: VyrgSystem->SetSwitch(id, 1); break;
            case 1: VyrgSystem->SetSwitch(id, 0); break;
            case 2: VyrgSystem->SetSwitch(id, static_cast<uint8_t>(1 ^ VyrgSystem->GetSwitch(id))); break;
            default: break;
            }
        });
    }
    RefreshPages();
}

int32_t TVyrgBaseScripter::VariableOperand(const TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    const int32_t p5 = line.GetParam(5), p6 = line.GetParam(6);
    const TVyrgPartyInfo* party = VyrgPartyInfo;
    switch (line.GetParam(4)) {
    case 0: return p5;
    case 1: return Var(p5);
    // The variable named by the parameter holds the id of the variable to read: if variable 5
    // holds 12, the value of variable 12 is used.
    case 2: return Var(Var(p5));
    case 3: {
        // The bounds may come in either order: 6 and 3 become low 3, high 6 and a span of 4. The
        // sums need 64 bits, since the difference of two 32-bit numbers can exceed 32.
        const int64_t low = std::min(p5, p6), high = std::max(p5, p6);
        // The span of the whole 32-bit range does not fit Random's range.
        const int64_t span = std::min<int64_t>(high - low + 1, std::numeric_limits<int32_t>::max());
        return static_cast<int32_t>(low + Random(static_cast<int32_t>(span)));
    }
    case 4:
        if (!party) return 0;
        if (p6 == 0) return party->ItemCount(p5);
        if (p6 == 1) return party->EquippedCount(p5);
        return 0;
    case 5: {
        if (!VyrgPlayer) throw EVyrLookupError(missing::kHero);
        const TVyrgPlayerItem& actor = VyrgPlayer->ItemById(p5);
        switch (p6) {
        case 0: return actor.GetLevel();
        case 1: return actor.GetExp();
        case 2: return actor.Hp;
        case 3: return actor.Sp;
        case 4: return actor.MaxHp();
        case 5: return actor.MaxSp();
        case 6: return actor.BattleAttack();
        case 7: return actor.BattleDefense();
        case 8: return actor.BattleSpirit();
        case 9: return actor.BattleAgility();
        // 10 to 14 stand for the five equipment slots 0 to 4.
        case 10: case 11: case 12: case 13: case 14: return actor.EquipmentAt(p6 - 10);
        default: return 0;
        }
    }
    case 6: {
        const TVyrgCharacter& walker = ResolveCharacter(p5, frame);
        switch (p6) {
        case 0: return walker.MapId;
        case 1: return walker.X;
        case 2: return walker.Y;
        case 3: return KeypadDirection(walker.SpriteDirection);
        case 4: return walker.ScreenX();
        case 5: return walker.ScreenY();
        default: return 0;
        }
    }
    case 7:
        switch (p5) {
        case 0: return party ? party->Gold : 0;
        case 1: return party ? party->Timer1Seconds() : 0;
        case 2: return party ? party->MemberCount() : 0;
        case 3: return VyrgSystem ? VyrgSystem->SaveCount : 0;
        case 4: return party ? party->Battles : 0;
        case 5: return party ? party->Victories : 0;
        case 6: return party ? party->Defeats : 0;
        case 7: return party ? party->Escapes : 0;
        case 8: return SonvelGetMusicPosition();
        case 9: return party ? party->Timer2Seconds() : 0;
        default: return 0;
        }
    case 8: {
        if (!VyrgMonster) throw EVyrLookupError(missing::kMonster);
        const TVyrgMonsterItem& enemy = VyrgMonster->ItemByIndex(p5);
        switch (p6) {
        case 0: return enemy.Hp;
        case 1: return enemy.Sp;
        case 2: return enemy.MaxHp();
        case 3: return enemy.MaxSp();
        case 4: return enemy.BattleAttack();
        case 5: return enemy.BattleDefense();
        case 6: return enemy.BattleSpirit();
        case 7: return enemy.BattleAgility();
        default: return 0;
        }
    }
    default: return 0;
    }
}

void TVyrgBaseScripter::ChangeVariables(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    const int32_t op = line.GetParam(3);
    ForEachTarget(line, [&](int32_t id) {
        // Evaluated again for each id, so a random operand differs from variable to variable, and
        // an operand read from inside the range sees the change already made. Adding variable 2,
        // holding 5, to variables 1 to 3 adds 5, 5 and then 10.
        int64_t operand = VariableOperand(frame, line);
        // Division and remainder by 0 use 1 instead: the division leaves the value as it is and
        // the remainder gives 0.
        if (op >= 4 && operand == 0) operand = 1;
        const int64_t value = Var(id);
        int64_t result = value;
        switch (op) {
        case 0: result = operand; break;
        case 1: result = value + operand; break;
        case 2: result = value - operand; break;
        // The product of two 32-bit numbers fits into 64 bits, so it is exact until ClampVariable
        // cuts it.
        case 3: result = value * operand; break;
        case 4: result = value / operand; break;
        case 5: result = value % operand; break;
        default: break;
        }
        SetVar(id, ClampVariable(result));
    });
    RefreshPages();
}

void TVyrgBaseScripter::ChangeTimer(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgPartyInfo* party = VyrgPartyInfo;
    const int32_t timer = line.GetParam(5) == 0 ? 0 : 1;
    if (party) {
        switch (line.GetParam(0)) {
        case 0:
            // The seconds are given directly or by a variable, depending on parameter 1; any other
            // kind leaves the timer unchanged.
            if (line.GetParam(1) == 0) party->SetTimer(timer, line.GetParam(2));
            else if (line.GetParam(1) == 1) party->SetTimer(timer, Var(line.GetParam(2)));
            break;
        case 1: party->StartTimer(timer, Flag(line.GetParam(3)), Flag(line.GetParam(4))); break;
        case 2: party->StopTimer(timer); break;
        default: break;
        }
    }
    RefreshPages();
}

// ---- messages, choices and number input ----------------------------------------

namespace {

constexpr int32_t kMessageLines = 4;
constexpr int32_t kMessageContinued = 20110;
constexpr int32_t kShowChoices = 10140;
constexpr int32_t kChoiceCase = 20140;
constexpr int32_t kNumberInput = 10150;
// A case line with this number or a higher one is the cancel branch: it gets no row in the window,
// but ChoiceCase can still enter it.
constexpr int32_t kCancelCase = 4;

// A message, choices or a number input set up on their own: the window is
// set up afresh unless it is open and not closing.
void OwnMessageWindow(TVyrgScenePort& port) {
    if (port.MessageCreated() && port.MessageClosingCounter() == 0) return;
    if (VyrgSystem) VyrgSystem->FaceEnabled = 1;
    port.SetupMessageForMap();
}

// The case lines at the choice command's indent that follow it; each step
// of the walk jumps to the next line of that indent.
int32_t CountChoiceCases(const TVyrgScriptCode& code, int32_t commandIndex) {
    int32_t count = 0;
    // Ends at the first line of this indent that is no case line; past the end LineAt gives the
    // end line, so the walk stops there as well.
    for (int32_t i = code.NextAtSameIndent(commandIndex); code.LineAt(i).Code == kChoiceCase;
         i = code.NextAtSameIndent(i))
        ++count;
    return count;
}

}  // namespace

void TVyrgBaseScripter::ShowMessage(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    if (VyrgSystem) VyrgSystem->FaceEnabled = 1;
    port.SetupMessageForMap();
    port.AddMessageLine(line.Text);
    const std::shared_ptr<const TVyrgScriptCode> code = frame.Code;
    // Takes in the continuation lines and moves the index over them, so Step never meets them as
    // commands.
    while (code->LineAt(frame.LineIndex).Code == kMessageContinued) {
        port.AddMessageLine(code->LineAt(frame.LineIndex).Text);
        ++frame.LineIndex;
    }
    WaitingForMessage = 1;
    const TVyrEventScriptLine& next = code->LineAt(frame.LineIndex);
    // Choices directly below the text share its window if they fit. Cancel type 5 comes with a
    // case line that has no row, so it is not counted: two text lines and three case lines make 2
    // + 2 = 4 rows, which still fits. Otherwise the command stays the next line and opens its own
    // window later.
    if (next.Code == kShowChoices) {
        int32_t choices = CountChoiceCases(*code, frame.LineIndex);
        if (next.GetParam(0) == 5) --choices;
        if (port.MessageLineCount() + choices <= kMessageLines) {
            // Moves past the command before calling its handler, as Step would do, because
            // ShowChoices looks for its own line just above the index.
            ++frame.LineIndex;
            ShowChoices(frame, next);
        }
    } else if (next.Code == kNumberInput && port.MessageLineCount() < kMessageLines) {
        ++frame.LineIndex;
        InputNumber(frame, next);
    }
}

void TVyrgBaseScripter::MessageOptions(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgSystem) return;
    VyrgSystem->MessageTransparent = line.GetParam(0);
    VyrgSystem->MessagePosition = line.GetParam(1);
    VyrgSystem->MessageAvoidsParty = static_cast<uint8_t>(line.GetParam(2));
    VyrgSystem->EventsMoveDuringMessage = static_cast<uint8_t>(line.GetParam(3));
}

void TVyrgBaseScripter::SelectFace(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgSystem) return;
    VyrgSystem->FaceName = line.Text;
    VyrgSystem->FaceIndex = line.GetParam(0);
    VyrgSystem->FaceRight = line.GetParam(1);
    VyrgSystem->FaceMirrored = static_cast<uint8_t>(line.GetParam(2));
    VyrgSystem->LoadFace();
}

void TVyrgBaseScripter::ShowChoices(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    OwnMessageWindow(port);
    port.SetMessageCancel(line.GetParam(0));
    const std::shared_ptr<const TVyrgScriptCode> code = frame.Code;
    // Follows the case lines from one to the next at the command's own indent, so choices nested
    // inside a case are not picked up. It stops at the cancel case, which must not be shown.
    for (int32_t i = code->NextAtSameIndent(frame.LineIndex - 1);; i = code->NextAtSameIndent(i)) {
        const TVyrEventScriptLine& choice = code->LineAt(i);
        if (choice.Code != kChoiceCase || choice.GetParam(0) >= kCancelCase) break;
        port.AddMessageChoice(choice.Text);
    }
    WaitingForMessage = 1;
    GrowBranchBytes(frame, line.Indent + 1);
    // The window is answered frames later, when this frame may already have ended. The handle
    // names it by serial and indent, and the answer lands in the byte that the case lines below
    // compare.
    port.SetMessageResult(TVyrgResultHandle::Of(frame, line.Indent));
}

void TVyrgBaseScripter::ChoiceCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    GrowBranchBytes(frame, line.Indent + 1);
    // After a match the byte becomes 255, so no later case matches too. With answer 1, case 0 is
    // skipped, case 1 runs its block, and case 2 compares itself with 255 and is skipped.
    if (frame.BranchByte(line.Indent) == line.GetParam(0))
        frame.SetBranchByte(line.Indent, 255);
    else
        SkipToSameIndent(frame, line);
}

void TVyrgBaseScripter::InputNumber(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    // Keeps a window that is already open, which is how ShowMessage places the input below its
    // text; on its own the command gets a fresh one.
    OwnMessageWindow(port);
    port.SetMessageNumberInput(line.GetParam(0), line.GetParam(1));
    WaitingForMessage = 1;
}
