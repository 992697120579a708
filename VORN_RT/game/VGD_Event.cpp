/*
 * Runs the events of the map: picks the page in force, copies its values into the walker, raises
 * start requests and moves the event by the page's move type. SelectPage governs the rest, because
 * with ActivePage null an event neither updates, starts nor draws. A start request only sets
 * flags; the commands run here are those of parallel pages, in the event's own Process. Such a
 * process can cause the map to be left in the middle of an update, so clearing the list moves
 * events that are still updating to a held list, which frees them once the update returns.
 */
#include "VORN_RT/game/VGD_Event.h"

#include <algorithm>
#include <vector>

#include "VORN_RT/data/VD_Event.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// The party-info tests of a page condition.
bool PartyHasItem(int32_t id) { return VyrgPartyInfo && VyrgPartyInfo->HasItem(id); }
bool PartyHasMember(int32_t id) { return VyrgPartyInfo && VyrgPartyInfo->HasMember(id); }
// Without party info the timers read 0, which passes any timer limit of 0 or more, whereas the
// item and member tests then fail.
int32_t Timer1Seconds() { return VyrgPartyInfo ? VyrgPartyInfo->Timer1Seconds() : 0; }
int32_t Timer2Seconds() { return VyrgPartyInfo ? VyrgPartyInfo->Timer2Seconds() : 0; }

bool MapInterpreterRunning() { return VyrgScripter && VyrgScripter->IsRunning(); }

// An unknown operator answers true, so it never makes a page condition fail.
bool Compare(int32_t left, int32_t op, int32_t right) { return CompareByOperator(left, op, right, true); }

// Events taken out of their list while their update ran, until it returns.
std::vector<std::unique_ptr<TCatalogItem>>& HeldEvents() {
    static std::vector<std::unique_ptr<TCatalogItem>> held;
    return held;
}

void FreeHeld(const TVyrgEventItem* event) {
    std::erase_if(HeldEvents(), [event](const auto& row) { return row.get() == event; });
}

}  // namespace

TVyrgEventItem::TVyrgEventItem() : Process(std::make_unique<TVyrgRegularScripter>()) {}

TVyrgEventItem::~TVyrgEventItem() = default;

void TVyrgEventItem::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    switch (id) {
    case 101: vd.SetBoolean(&StartPending, 0); break;
    case 102: vd.SetInteger(&CustomRouteIndex, 0); break;
    case 103: vd.SetBoolean(&ActionKeyStart, 0); break;
    case 108: vd.SetRecord(Process.get()); break;
    default: TVyrgCharacter::DescribeField(id, vd, reading); break;
    }
}

void TVyrgEventItem::Clear() {
    TVyrgCharacter::Clear();
    // Reset before SelectPage, which would otherwise return early on an equal page id and leave
    // the page's values unapplied.
    ActivePage = nullptr;
    EventRecord = VyrMap ? VyrMap->Events.Find(Id) : nullptr;
    if (!EventRecord) throw EVyrLookupError(missing::kEvent);
    MapId = VyrMap->Id;
    X = EventRecord->X;
    Y = EventRecord->Y;
    StartPending = 0;
    CustomRouteIndex = 0;
    ActionKeyStart = 0;
    SelectPage();
}

void TVyrgEventItem::LoadFromStream(TStream& stream) {
    // The reset finds the record and selects the page; the chunks then restore
    // the saved state, which the second selection keeps while the page stays.
    TVyrgCharacter::LoadFromStream(stream);
    CustomRouteIndex = std::max(CustomRouteIndex, 0);
    EventRecord = VyrMap ? VyrMap->Events.Find(Id) : nullptr;
    if (!EventRecord) throw EVyrLookupError(missing::kEvent);
    SelectPage();
    // A forced route restored from the save ends at its page's frequency.
    if (ActivePage) SavedFrequency = ClampFrequency(ActivePage->Frequency);
}

// Each flag bit switches on one test, and all the enabled ones must hold: Flags 0x05 checks
// SwitchA and the variable and ignores the rest, and 0 always passes. A timer test holds at or
// below its limit, so with 30 seconds given, 31 fails and 30 passes.
bool TVyrgEventItem::ConditionFails(const TVyrEventCondition& c) {
    const uint8_t f = c.Flags;
    const TVyrgSystem* sys = VyrgSystem;
    if ((f & 0x01) && !(sys && sys->GetSwitch(c.SwitchA))) return true;
    if ((f & 0x02) && !(sys && sys->GetSwitch(c.SwitchB))) return true;
    if ((f & 0x04) && !Compare(sys ? sys->GetVariable(c.Variable) : 0, c.Comparison, c.VariableValue)) return true;
    if ((f & 0x08) && !PartyHasItem(c.Item)) return true;
    if ((f & 0x10) && !PartyHasMember(c.Hero)) return true;
    if ((f & 0x20) && Timer1Seconds() > c.Timer1Seconds) return true;
    if ((f & 0x40) && Timer2Seconds() > c.Timer2Seconds) return true;
    return false;
}

void TVyrgEventItem::SelectPage() {
    const TVyrEventPageItem* chosen = nullptr;
    if (EventRecord) {
        // Searched from the last page down, so the highest page whose condition holds wins: if
        // pages 1 and 3 both hold, 3 is chosen.
        for (int32_t i = EventRecord->Pages.Count() - 1; i >= 0; --i) {
            const TVyrEventPageItem* page = EventRecord->Pages.ItemAt(i);
            if (!ConditionFails(page->Condition)) {
                chosen = page;
                break;
            }
        }
    }
    // The graphic and position are left alone, since the null page already stops drawing and
    // updating. It also means that the same page is applied afresh when its condition holds again.
    if (!chosen) {
        StartPending = 0;
        EventRunning = 0;
        ActivePage = nullptr;
        Phasing = 1;
        return;
    }
    // Staying on the same page must change nothing: applying it again would clear the running
    // process, cancel a pending start and undo turns made since.
    if (ActivePage && ActivePage->Id == chosen->Id) return;
    ApplyPage(*chosen);
}

void TVyrgEventItem::ApplyPage(const TVyrEventPageItem& page) {
    const TVyrEventPageItem* previous = ActivePage;
    ActivePage = &page;
    StartPending = 0;
    EventRunning = 0;
    GraphicName = page.GraphicName;
    GraphicIndex = page.GraphicIndex;
    // A step under way keeps its direction. A standing event turns only if the new page differs
    // from the old in direction or pattern, so switching between pages that look alike keeps the
    // current facing.
    if (Remaining == 0 &&
        (!previous || previous->Direction != page.Direction || previous->Pattern != page.Pattern)) {
        MoveDirection = page.Direction;
        SpriteDirection = static_cast<uint8_t>(page.Direction & 3);
    }
    if (page.AnimationType == 4 || page.AnimationType == 5) Pattern = page.Pattern;
    Transparency = page.Transparent ? 3 : 0;
    // Page values index the timing table: out-of-range data is brought into it.
    Frequency = ClampFrequency(page.Frequency);
    Layer = page.Layer;
    OverlapForbidden = page.NoOverlap;
    AnimationType = page.AnimationType;
    DirectionLocked = AnimationType == 2 || AnimationType == 3 || AnimationType == 4;
    // Repeated outside the test above because a locked sprite must show the page's direction even
    // when the page changes in the middle of a step.
    if (DirectionLocked) SpriteDirection = static_cast<uint8_t>(page.Direction & 3);
    Speed = ClampSpeed(page.Speed);
    const int32_t w = MoveWait(Frequency);
    // The factor spreads the wait around the table value: at frequency 3 the table gives 64, and
    // factors 3 to 6 give 38, 51, 64 and 76.
    if (page.MoveType == 1) WaitLimit = (Random(4) + 3) * w / 5;
    else if (page.MoveType == 6) WaitLimit = w / 2;
    else WaitLimit = w;
    // A page with the same route commands carries on from the current position; a different route,
    // or no previous page, starts at 0.
    if (!(previous && previous->MoveRoute.SameCommands(page.MoveRoute))) CustomRouteIndex = 0;
    // Also takes back the 1 that SelectPage sets while no page holds.
    Phasing = RoutePhasing;
    // The process may still be in the old page's command list, so it must not carry on under the
    // new page.
    Process->Clear();
}

int32_t TVyrgEventItem::ActivePageId() const { return ActivePage ? ActivePage->Id : 0; }

uint8_t TVyrgEventItem::Trigger() const { return ActivePage ? ActivePage->Trigger : static_cast<uint8_t>(trNone); }

// A request while one is pending is dropped, so callers may ask on every update. ActionKeyStart is
// not touched here; the callers in this unit clear it after the request.
void TVyrgEventItem::RequestStart() {
    if (!Active || StartPending || !ActivePage) return;
    // A list of its end line alone has nothing to run, and an empty list
    // (valid data) has not even that.
    if (ActivePage->Commands.Count() < 2) return;
    StartPending = 1;
    EventRunning = 1;
    const uint8_t t = Trigger();
    if (t <= trTouching && !DirectionLocked && ActivePage->AnimationType != 5 && VyrgParty) {
        // FaceToward changes only the move direction, so it is borrowed to work out the sprite's
        // facing and then put back; the event looks at the party but keeps its own heading.
        const uint8_t keep = MoveDirection;
        FaceToward(VyrgParty->X, VyrgParty->Y);
        SpriteDirection = MoveDirection & 3;
        MoveDirection = keep;
    }
}

// Handles events below or above the party (Layer 0 or 2), which can share its tile. Events on
// Layer 1 are left to CheckTouchAhead, which looks at the tile in front.
void TVyrgEventItem::CheckTouchHere() {
    if (MapInterpreterRunning() || !VyrgParty) return;
    if (VyrgParty->X != X || VyrgParty->Y != Y || Layer == 1 || Trigger() != trTouching) return;
    if (VyrgParty->ForcedRouteActive) return;
    StopCounter = 0;
    RequestStart();
    ActionKeyStart = 0;
}

void TVyrgEventItem::CheckTouchAhead() {
    if (MapInterpreterRunning() || !VyrgParty || !VyrgMap) return;
    int32_t ax = X, ay = Y;
    Neighbour(MoveDirection, ax, ay);
    // Neighbour does not wrap, so the tile must be wrapped before it is compared with the party's
    // position.
    ax = VyrgMap->WrapX(ax);
    ay = VyrgMap->WrapY(ay);
    if (VyrgParty->X != ax || VyrgParty->Y != ay || Layer != 1 || Trigger() != trTouching) return;
    StopCounter = 0;
    RequestStart();
    ActionKeyStart = 0;
}

void TVyrgEventItem::Move(int32_t direction) {
    const bool wasStanding = Remaining == 0;
    TVyrgCharacter::Move(direction);
    // Remaining still at 0 after the attempt means the step did not start; the party standing in
    // the way is one possible reason, so the touch is tested then.
    if (wasStanding && Remaining == 0) CheckTouchAhead();
}

// Returns false only when a random walker chooses to pause; UpdateRoute then skips its handling of
// blocked steps.
bool TVyrgEventItem::MoveByType(uint8_t moveType) {
    switch (moveType) {
    case 1: {
        const int32_t r = Random(10);
        // Of the rolls 0 to 9, 8 and 9 pause, 0 and 1 turn left, 2 and 3 turn right, 4 turns
        // round, and 5 to 7 go straight on. The random StopCounter makes the length of the pause
        // vary.
        if (r >= 8) {
            StopCounter = Random(WaitLimit);
            return false;
        }
        if (r <= 1) TurnLeft();
        else if (r <= 3) TurnRight();
        else if (r == 4) Turn180();
        Move(MoveDirection);
        break;
    }
    case 2:
    case 3: {
        // Type 2 paces up and down and type 3 left and right; a heading off that axis is first set
        // to down or right.
        if (moveType == 2 && MoveDirection != 0 && MoveDirection != 2) MoveDirection = 2;
        if (moveType == 3 && MoveDirection != 1 && MoveDirection != 3) MoveDirection = 1;
        Move(MoveDirection);
        // A blocked walker first keeps trying the same way. At frequency 3 (wait 64) it also tries
        // the opposite way once StopCounter reaches 84.
        if (Remaining == 0 && StopCounter >= MoveWait(Frequency) + 20) {
            Turn180();
            Move(MoveDirection);
        }
        break;
    }
    case 4:
    case 5: {
        if (IsOnScreen()) {
            // Roll 0 picks a random direction, 1 keeps the current one, and 2 to 9 face toward or
            // away from the hero. Off screen the direction is always random.
            const int32_t r = Random(10);
            if (r == 0) RandomDirection();
            else if (r >= 2) {
                if (moveType == 4) FaceHero();
                else FaceAwayFromHero();
            }
        } else {
            RandomDirection();
        }
        Move(MoveDirection);
        break;
    }
    default: break;
    }
    return true;
}

void TVyrgEventItem::UpdateRoute() {
    if (!ActivePage) return;
    RunRoute(*ForcedRoute, ForcedRouteIndex, true);
    // The forced route may have left the event without a page, and Trigger and the move type below
    // depend on one.
    if (!ActivePage) return;
    if (Trigger() == trAuto) {
        RequestStart();
        ActionKeyStart = 0;
    }
    if (Remaining > 0) return;
    CheckTouchHere();
    if (!ActivePage || EventRunning || ForcedRouteActive || ActivePage->MoveType == 0 || StopCounter < WaitLimit)
        return;
    // While the map interpreter runs, events move by themselves only if the system setting allows
    // it; forced routes have already been handled above.
    if (MapInterpreterRunning() && !(VyrgSystem && VyrgSystem->EventsMoveDuringMessage)) return;
    const uint8_t moveType = ActivePage->MoveType;
    if (moveType == 6) {
        // The page's own route; a page change inside it leaves the new page's
        // route to the next update.
        RunRoute(ActivePage->MoveRoute, CustomRouteIndex, false);
        return;
    }
    if (moveType > 6) return;
    const uint8_t savedMove = MoveDirection;
    if (!MoveByType(moveType)) return;
    const int32_t w = MoveWait(Frequency);
    if (Remaining == 0) {
        // A blocked step puts the old facing back, so retries do not make the event flicker. From
        // a StopCounter of w + 60 (124 at frequency 3), or with a start pending, the new facing
        // stays and the wait begins again.
        if (!StartPending && StopCounter < w + 60) {
            MoveDirection = savedMove;
            if (!DirectionLocked) SpriteDirection = savedMove & 3;
        } else {
            StopCounter = 0;
        }
    } else {
        WaitLimit = moveType == 1 ? (Random(4) + 3) * w / 5 : w;
    }
}

void TVyrgEventItem::SyncSpriteDir() {
    if (ActivePage && ActivePage->AnimationType != 5) TVyrgCharacter::SyncSpriteDir();
}

void TVyrgEventItem::Update() {
    if (!Active || !ActivePage) return;
    // The last thing this update does: free the event when its map was left
    // meanwhile (nothing touches it after that).
    struct TRunning {
        TVyrgEventItem* event;
        // Runs on every way out of Update, exceptions included. The count allows for nested
        // updates: only the outermost one frees the event, and this object is gone afterwards.
        ~TRunning() {
            if (--event->updating_ == 0 && event->mapLeft_) FreeHeld(event);
        }
    };
    ++updating_;
    const TRunning running{this};
    // A list of fewer than two lines has nothing to run (and an empty one no end line).
    if (ActivePage->Trigger == trParallel && ActivePage->Commands.Count() >= 2) {
        // An idle process starts the list from the top, so a parallel page repeats for as long as
        // it is in force.
        if (!Process->IsRunning()) Process->StartScript(Id, ActivePage->Commands);
        Process->Update();
        // The process may have changed this event's page, erased it, or
        // taken the party to another map.
        if (mapLeft_ || !Active || !ActivePage) return;
    }
    TVyrgCharacter::Update();
}

// Drops the pointers into the map's data, which may not outlive the map, and leaves the event
// inert until the update in progress returns.
void TVyrgEventItem::LeaveMap() {
    mapLeft_ = true;
    Active = 0;
    StartPending = 0;
    ActivePage = nullptr;
    EventRecord = nullptr;
    Process->Clear();
}

void TVyrgEventItem::Draw(TNimbraBoard& board) {
    if (ActivePage) TVyrgCharacter::Draw(board);
}

// ---- the list ----------------------------------------------------------------

TVyrgEventItem& TVyrgEvent::ItemAtOrRaise(int32_t index) const { return ::ItemAtOrRaise(*this, index, missing::kEvent); }

TVyrgEventItem& TVyrgEvent::FindById(int32_t id) const { return FindOrRaise(*this, id, missing::kEvent); }

void TVyrgEvent::RefreshPages() {
    for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->SelectPage();
}

void TVyrgEvent::Clear() {
    for (std::unique_ptr<TCatalogItem>& row : items_) {
        auto* event = static_cast<TVyrgEventItem*>(row.get());
        if (event->updating_ == 0) continue;
        event->LeaveMap();
        // Only the ownership moves; the event stays at its address, so the update still running on
        // it remains valid. The emptied row goes with TCatalog::Clear below, which destroys the
        // other events at once.
        HeldEvents().push_back(std::move(row));
    }
    TCatalog::Clear();
}

void TVyrgEvent::LoadFromStream(TStream& stream) {
    // Without a map or with different counts nothing is read from the stream, and the rows already
    // in the list stay as they are.
    if (!VyrgMap || !VyrgMap->SaveCountsMatch()) return;
    TCatalog::LoadFromStream(stream);
}
