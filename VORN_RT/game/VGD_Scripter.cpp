#include "VORN_RT/game/VGD_Scripter.h"

#include <algorithm>

#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"

// The run loops and the commands come with the interpreter's own issue;
// until then no list starts, so every stack stays empty and the walkers and
// events that ask about it see an idle interpreter.

TVyrgScripter* VyrgScripter = nullptr;
TVyrgBattleScripter* VyrgBattleScripter = nullptr;

namespace {

const char kEventMissing[] = "Event script referenced an event that does not exist.";

uint64_t gNextSerial = 1;

const TVyrEventScriptLine& EndLine() {
    static const TVyrEventScriptLine end;
    return end;
}

}  // namespace

// ---- frames ------------------------------------------------------------------

TVyrgScriptData::TVyrgScriptData() { TVyrgScriptData::Clear(); }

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

void TVyrgScriptData::Clear() {
    Commands.Clear();
    LineIndex = 0;
    EventId = 0;
    ActionKeyStart = 0;
    BranchCount = 0;
    BranchBytes.clear();
}

void TVyrgScriptData::LoadFromStream(TStream& stream) {
    TCatalogItem::LoadFromStream(stream);
    // A count above its block uses the block.
    BranchCount = std::clamp<int32_t>(BranchCount, 0, static_cast<int32_t>(BranchBytes.size()));
    DecodeCommands();
}

void TVyrgScriptData::SaveToStream(TStream& stream) {
    EncodeCommands();
    TCatalogItem::SaveToStream(stream);
}

void TVyrgScriptData::EncodeCommands() {
    TMemoryStream scratch;
    Commands.SaveToStream(scratch);
    SavedCommands.assign(scratch.Bytes().begin(), scratch.Bytes().end());
    SavedSize = static_cast<int32_t>(SavedCommands.size());
}

void TVyrgScriptData::DecodeCommands() {
    const int64_t size = std::clamp<int64_t>(SavedSize, 0, static_cast<int64_t>(SavedCommands.size()));
    TMemoryStream scratch(SavedCommands.data(), size);
    Commands.LoadFromStream(scratch);
}

const TVyrEventScriptLine& TVyrgScriptData::LineAt(int32_t index) const {
    if (index < 0 || index >= Commands.Count()) return EndLine();
    return Commands.GetLine(index);
}

uint8_t TVyrgScriptData::BranchByte(int32_t indent) const {
    return BlockElement<uint8_t>(BranchBytes, BranchCount, indent, 0);
}

void TVyrgScriptData::SetBranchByte(int32_t indent, uint8_t value) {
    if (indent < 0 || indent > kMaxIndent) return;
    GrowBranchBytes(*this, indent + 1);
    SetBlockElement<uint8_t>(BranchBytes, BranchCount, indent, value);
}

void GrowBranchBytes(TVyrgScriptData& frame, int32_t n) {
    n = std::min(n, TVyrgScriptData::kMaxIndent + 1);
    if (frame.BranchCount >= n) return;
    frame.BranchBytes.resize(static_cast<size_t>(n), 0);
    frame.BranchCount = n;
}

TVyrgScriptData* TVyrgScriptDataList::FindSerial(uint64_t serial) const {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (ItemAt(i)->Serial == serial) return ItemAt(i);
    return nullptr;
}

TVyrgScriptData& TVyrgScriptDataList::Push() {
    TVyrgScriptData* frame = GetOrCreate(Count() + 1);
    frame->Serial = gNextSerial++;
    return *frame;
}

void TVyrgScriptDataList::Pop() {
    if (Count() > 0) Delete(Count());
}

void TVyrgScriptDataList::LoadFromStream(TStream& stream) {
    TCatalog::LoadFromStream(stream);
    for (int32_t i = 0; i < Count(); ++i) {
        ItemAt(i)->SetId(i + 1);
        ItemAt(i)->Serial = gNextSerial++;
    }
}

// ---- the interpreter ---------------------------------------------------------

TVyrgBaseScripter::TVyrgBaseScripter() : Frames(std::make_unique<TVyrgScriptDataList>()) {
    TVyrgBaseScripter::Clear();
}

TVyrgBaseScripter::~TVyrgBaseScripter() = default;

void TVyrgBaseScripter::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    if (!reading && (id == 22 || id == 29)) {
        keyVariableByte_ = static_cast<uint8_t>(KeyVariable & 0xFF);
        keyVariableWide_ = KeyVariable > 255 ? KeyVariable : 0;
    }
    switch (id) {
    case 1: vd.SetList(Frames.get()); break;
    case 4: vd.SetBoolean(&WaitingForMessage, 0); break;
    case 11: vd.SetBoolean(&EndIfEscaped, 0); break;
    case 13: vd.SetBoolean(&WaitingForRoutes, 0); break;
    case 21: vd.SetBoolean(&WaitingForKey, 0); break;
    case 22: vd.SetBoolean(&keyVariableByte_, 0); break;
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
    if (stepDepth_ > 0) {
        resetPending_ = true;
        return;
    }
    Frames->Clear();
    WaitingForMessage = EndIfEscaped = WaitingForRoutes = WaitingForKey = 0;
    KeyDirections = KeyDecision = KeyCancel = KeyDigits = KeyOperators = KeyShift = 0;
    KeyDown = KeyLeft = KeyRight = KeyUp = 0;
    WaitingForKeyPress = MeasuringKeyTime = 0;
    KeyVariable = WaitFrames = KeyTimeVariable = KeyTimeFrames = 0;
    keyVariableByte_ = 0;
    keyVariableWide_ = 0;
}

void TVyrgBaseScripter::LoadFromStream(TStream& stream) {
    Clear();
    if (!VyrgMap || !VyrgMap->SaveCountsMatch()) return;
    TCatalogBaseItem::LoadFromStream(stream);
    KeyVariable = keyVariableWide_ != 0 ? keyVariableWide_ : keyVariableByte_;
    WaitFrames = std::max(WaitFrames, 0);
}

void TVyrgBaseScripter::EndFrame() {
    if (Frames->Count() == 1) {
        const int32_t eventId = Frames->FrameAt(0)->EventId;
        if (eventId != 0 && VyrgMap) {
            TVyrgEventItem& event = VyrgMap->Events->FindById(eventId);
            event.SyncSpriteDir();
            event.EventRunning = 0;
        }
    }
    Frames->Pop();
    WaitingForMessage = WaitingForRoutes = WaitingForKey = WaitingForKeyPress = MeasuringKeyTime = 0;
    KeyTimeFrames = WaitFrames = 0;
}

bool TVyrgBaseScripter::IsRunning() const { return Frames->Count() > 0; }

TVyrgScriptData& TVyrgBaseScripter::TopFrame() const {
    TVyrgScriptData* top = Frames->FrameAt(Frames->Count() - 1);
    if (!top) throw EVyrLookupError(kEventMissing);
    return *top;
}

void TVyrgBaseScripter::StartScript(int32_t, const TVyrEventScriptList&) { Clear(); }

void TVyrgBaseScripter::CallCommonEvent(int32_t) {}

TVyrgCharacter& TVyrgBaseScripter::ResolveCharacter(int32_t targetId, const TVyrgScriptData& frame) const {
    if (targetId == kPartyWalkerId && VyrgParty) return *VyrgParty;
    if (targetId >= kBoatWalkerId && targetId <= kAirshipWalkerId) throw EVyrLookupError(kEventMissing);
    const int32_t id = targetId == kThisEventWalkerId ? frame.EventId : targetId;
    if (!VyrgMap) throw EVyrLookupError(kEventMissing);
    return VyrgMap->Events->FindById(id);
}

int32_t TVyrgBaseScripter::ReadKeyCode(bool) const { return 0; }

void TVyrgBaseScripter::SkipToSameIndent(TVyrgScriptData& frame, const TVyrEventScriptLine& line) const {
    while (frame.LineIndex >= 0 && frame.LineIndex < frame.Commands.Count() &&
           frame.LineAt(frame.LineIndex).Indent != line.Indent)
        ++frame.LineIndex;
}

bool TVyrgBaseScripter::ExecuteCommand() { return false; }

void TVyrgBaseScripter::UpdateMap() {}

void TVyrgRegularScripter::EndFrame() {
    if (Frames->Count() <= 1) {
        if (TVyrgScriptData* bottom = Frames->FrameAt(0)) bottom->LineIndex = 0;
        return;
    }
    TVyrgBaseScripter::EndFrame();
}

void TVyrgRegularScripter::Update() {}

void TVyrgBattleScripter::Clear() {
    TVyrgBaseScripter::Clear();
    ResetPageFlags();
}

void TVyrgBattleScripter::EndFrame() { TVyrgBaseScripter::EndFrame(); }

void TVyrgBattleScripter::ResetPageFlags() { PageRun.clear(); }

void TVyrgBattleScripter::StartTriggeredPage(int32_t, int32_t, const void*) {}

void TVyrgBattleScripter::Update() {}
