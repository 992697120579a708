/*
 * Keeps a run-time row for each common event of the database and steps those with the parallel
 * trigger. A row holds no copy of its trigger, switch or commands: every check reads them from the
 * database through Record(). Rebuilding and loading both end in MatchDataBase, which is why a
 * row's id has a record to find.
 */
#include "VORN_RT/game/VGD_CmnEvent.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_CmnEvent.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/data/LookupMessages.h"

TVyrgCommonEvent* VyrgCommonEvent = nullptr;

namespace {
constexpr uint8_t kAutoStart = 3;
constexpr uint8_t kParallel = 4;

int32_t DataBaseCount() { return VyrCommonEvent ? VyrCommonEvent->Count() : 0; }

// A record without the switch flag passes at once; with it, a missing VyrgSystem counts as the
// switch being off.
bool SwitchConditionHolds(const TVyrCommonEventItem& record) {
    return !record.SwitchCondition || (VyrgSystem && VyrgSystem->GetSwitch(record.Switch));
}

}  // namespace

TVyrgCommonEventItem::TVyrgCommonEventItem() : Process(std::make_unique<TVyrgRegularScripter>()) {}

TVyrgCommonEventItem::~TVyrgCommonEventItem() = default;

void TVyrgCommonEventItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (id == 1) vd.SetRecord(Process.get());
}

const TVyrCommonEventItem& TVyrgCommonEventItem::Record() const {
    if (!VyrCommonEvent) throw EVyrLookupError(missing::kCommonEvent);
    return VyrCommonEvent->FindByID(Id);
}

void TVyrgCommonEventItem::RunParallel() {
    const TVyrCommonEventItem& record = Record();
    if (!SwitchConditionHolds(record) || record.Trigger != kParallel) return;
    // The start and the first step fall in the same call, while a list that ends during Update is
    // not started again before the next call. The 0 stands where a map event passes its own id.
    if (!Process->IsRunning()) Process->StartScript(0, record.Commands);
    Process->Update();
}

bool TVyrgCommonEventItem::ReadyToAutoStart() const {
    const TVyrCommonEventItem& record = Record();
    return record.Trigger == kAutoStart && SwitchConditionHolds(record) && record.Commands.Count() > 1;
}

void TVyrgCommonEvent::Rebuild() {
    // MatchDataBase alone would keep the existing rows together with the state of their processes.
    Clear();
    MatchDataBase();
}

void TVyrgCommonEvent::MatchDataBase() {
    const int32_t count = DataBaseCount();
    // A row the database does not have would raise its lookup error every frame.
    std::erase_if(items_, [count](const auto& row) { return row->Id < 1 || row->Id > count; });
    // With a count of 3 and rows 1, 2 and 7, row 7 has just been dropped, 1 and 2 keep their
    // processes, and 3 is made.
    for (int32_t id = 1; id <= count; ++id) GetOrCreate(id);
}

void TVyrgCommonEvent::LoadFromStream(TStream& stream) {
    // The party's count must already be loaded from the same save when this runs. A missing party
    // or system counts as a mismatch.
    const bool sameDataBase = VyrgParty && VyrSystem && VyrgParty->DataBaseSaveCount == VyrSystem->SaveCounter;
    if (sameDataBase) TCatalogOf::LoadFromStream(stream);
    MatchDataBase();
}

TVyrgCommonEventItem& TVyrgCommonEvent::ItemAtOrRaise(int32_t position) const {
    // The leading :: is needed: the plain name would find this one-argument member instead of the
    // shared function.
    return ::ItemAtOrRaise(*this, position, missing::kCommonEvent);
}

TVyrgCommonEventItem* TVyrgCommonEvent::FirstReadyToAutoStart() const {
    for (int32_t i = 0; i < Count(); ++i)
        if (ItemAt(i)->ReadyToAutoStart()) return ItemAt(i);
    return nullptr;
}

void TVyrgCommonEvent::RunParallel() {
    // A step may reset the game state (a return to the title raises): the
    // count is read again each time.
    for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->RunParallel();
}

void TVyrgCommonEvent::ForgetEvents() {
    for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->Process->ForgetEvents();
}
