// The menu's item and skill use: the item list, the skill list, the target
// choice with its name and count headers, the teleport destinations, and the
// effects of medicine, books, seeds, switch items and skills on the party.
//
// Every refusal sounds the buzzer and changes nothing. Heal amounts are worked
// out in 64 bits and brought into 32 only when they reach Heal or GainSp, so a
// damaged database cannot wrap a heal into a wound.
#include <algorithm>
#include <string>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/scenes/VS_Field.h"
#include "VORN_RT/scenes/VS_Menu.h"

namespace {

constexpr int32_t kFadeStep = 20;
constexpr int32_t kArrivalFadeStep = 2;
// Texts, faces and the cursor of the target window all use this one row height, so they stay
// aligned.
constexpr int32_t kTargetRow = TVyrMenuScene::kRowHeight;

std::string Format(const char* format, int32_t value) { return TVyrMenuScene::Formatted(format, value); }

const std::string& Term(std::string TVyrVocabulary::*term) {
    // The function returns a reference, so the fallback has to outlive the call; hence the static
    // empty string.
    static const std::string none;
    return VyrVocabulary ? VyrVocabulary->*term : none;
}

int32_t MemberCount() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }
TVyrgPlayerItem* MemberAt(int32_t position) { return VyrgPartyInfo ? VyrgPartyInfo->GetMember(position) : nullptr; }

int32_t ConditionCount() { return VyrStatus ? VyrStatus->Count() : 0; }

void RefreshEventPages() { TVyrgHooks::CallRefreshEventPages(); }

// ---- the arithmetic the menu's effects share

int64_t MenuHealAmount(int32_t maximum, int32_t percent, int32_t amount) {
    // Widening the first factor makes the whole product 64 bits. The percentage is cut to a whole
    // number before the fixed part is added: a maximum of 250 with 30 percent and 20 points gives
    // 75 + 20 = 95.
    return int64_t{maximum} * percent / 100 + amount;
}

// Picks the member of the highest level among those who can act and may use the item. The strict
// comparison leaves a tie with the earlier party position, and the result is null when nobody
// qualifies. SetupItemTargets and UseSkill both rely on this choice, so the cursor and the effect
// agree.
TVyrgPlayerItem* MenuItemUser(const TVyrItemItem& item) {
    TVyrgPlayerItem* best = nullptr;
    for (int32_t i = 0; i < MemberCount(); ++i) {
        TVyrgPlayerItem* m = MemberAt(i);
        if (!m || !m->UsableByActor(item) || !m->CanAct()) continue;
        if (!best || m->GetLevel() > best->GetLevel()) best = m;
    }
    return best;
}

int32_t MenuHeaderCost(const TVyrSkillItem& skill, const TVyrgPlayerItem& member) {
    const bool half = member.ArmorHalvesSpCost();
    // Halving by armor is folded into the divisor, so rounding happens once: 25 percent of 150 SP
    // costs 37, or 3750 / 200 = 18 when halved. A fixed cost of 7 halves to 3.
    if (skill.SpByPercent != 0) return ClampedInt(int64_t{member.MaxSp()} * skill.SpPercent / (half ? 200 : 100));
    return half ? skill.SpCost / 2 : skill.SpCost;
}

// What a teleport, escape or switch skill costs when it goes ahead: its sound,
// then the item wears down, or the member pays the SP.
void PayForSpecialSkill(const TVyrMenuScene& menu, const TVyrSkillItem& skill) {
    VyrgSystem->PlaySound(skill.Sound);
    // CurrentItem tells the two sources apart: nonzero means an item invoked the skill and no SP
    // is taken. UpdateSkillList clears it for a skill chosen from the list.
    if (menu.CurrentItem != 0) {
        VyrgPartyInfo->UseItem(menu.CurrentItem);
    } else if (TVyrgPlayerItem* m = menu.Member()) {
        m->LoseSp(m->SkillSpCost(menu.CurrentSkill));
    }
}

// After the menu has closed fast and the party has moved: the map shows again.
void ArriveOnMap() {
    if (!VyrFieldScene) return;
    // Events are updated while the screen is still dark, before the map fades in.
    VyrFieldScene->UpdateEvents();
    VyrFieldScene->FadeIn(kArrivalFadeStep);
}

}  // namespace

// ---- the target window -------------------------------------------------------------

TVyrMenuStatusWindow2::TVyrMenuStatusWindow2()
    : NameWindow(std::make_unique<TVyrWindow>()), CountWindow(std::make_unique<TVyrWindow>()) {}

TVyrMenuStatusWindow2::~TVyrMenuStatusWindow2() = default;

// Starts from one selectable row per member. The callers narrow this afterwards for a whole-party
// or user-only effect, so this call must come before their changes, or it would overwrite them.
void TVyrMenuStatusWindow2::SetupTargets() {
    NameWindow->Setup(0, 0, 136, 32, false);
    CountWindow->Setup(0, 32, 136, 32, false);
    Setup(136, 0, 184, 240, false);
    ItemLeft = 64;
    CursorWidth = 112;
    CursorHeight = 48;
    RowHeight = kTargetRow;
    VisibleRows = ItemCount = MemberCount();
}

void TVyrMenuStatusWindow2::Refresh() {
    TVyrWindow::Refresh();
    for (int32_t i = 0; i < MemberCount(); ++i) {
        const TVyrgPlayerItem* m = MemberAt(i);
        if (!m) continue;
        const int32_t y0 = kTargetRow * i;
        DrawText(64, y0 + 8, m->GetName(), 0, true);
        DrawText(64, y0 + 24, Term(&TVyrVocabulary::LevelShort), 1, true);
        DrawText(110, y0 + 24, Term(&TVyrVocabulary::HpShort), 1, true);
        DrawText(110, y0 + 40, Term(&TVyrVocabulary::SpShort), 1, true);
        DrawText(76, y0 + 24, Format("%2d", m->GetLevel()), 0, true);
        DrawText(64, y0 + 40, m->TopConditionName(), m->TopConditionColor(), true);
        DrawText(122, y0 + 24, Format("%4d", m->Hp), m->HpColor(), true);
        DrawText(128, y0 + 40, Format("%3d", m->Sp), m->SpColor(), true);
        DrawText(146, y0 + 24, Format("/%4d", m->MaxHp()), 0, true);
        DrawText(146, y0 + 40, Format("/%4d", m->MaxSp()), 0, true);
    }
}

void TVyrMenuStatusWindow2::Hide() {
    NameWindow->Hide();
    CountWindow->Hide();
    TVyrWindow::Hide();
}

void TVyrMenuStatusWindow2::Draw() {
    NameWindow->Draw();
    CountWindow->Draw();
    TVyrWindow::Draw();
    // Faces are painted directly on the screen board, after the window itself so that it does not
    // cover them. They are therefore drawn again on each call, while the texts come from Refresh.
    if (!IsCreated() || !VyrgPartyInfo) return;
    TNimbraBoard* screen = Graphic().ScreenBoard();
    if (!screen) return;
    for (int32_t i = 0; i < std::min(MemberCount(), TVyrgPartyInfo::kMaxMembers); ++i)
        VyrgPartyInfo->DrawFace(*screen, i, X + 8, Y + kTargetRow * i + 8);
}

// ---- the teleport window -----------------------------------------------------------

void TVyrTeleportWindow::SetupList() {
    Columns = 2;
    Setup(0, 160, 320, 80, false);
    ItemCount = VyrgTeleport ? VyrgTeleport->DestinationCount() : 0;
    SetInputEnabled(true);
    Refresh();
}

void TVyrTeleportWindow::DrawItem(int32_t x, int32_t y, int32_t item) {
    if (!VyrgTeleport || item < 0 || item >= VyrgTeleport->DestinationCount()) return;
    // List items count from 0 but destinations from 1, so item 0 shows entry 1. UpdateTeleport
    // applies the same shift to the cursor.
    const int32_t mapId = VyrgTeleport->EntryAt(item + 1).MapId;
    DrawText(x, y, VyrMapTree ? VyrMapTree->FindByID(mapId).Name : std::string(), 0, false);
}

// ---- sub-states 1 to 5 -------------------------------------------------------------

void TVyrMenuScene::OpenItemList() {
    OpenSubState(ssItemList, [this] { ItemWindow->Setup(0); });
}

// Sends the chosen item on by what it does: kinds 6, 7 and 8 ask for a target, kind 10 acts at
// once, and kind 9 goes through its skill. Equipment marked usable takes the skill path whatever
// its kind.
void TVyrMenuScene::UpdateItemList() {
    ItemWindow->Update();
    if (DecisionPressed()) {
        const int32_t id = ItemWindow->SelectedItem();
        if (!VyrgPartyInfo || !VyrgPartyInfo->CanUseItemNow(id)) {
            PlayBuzzer();
            return;
        }
        // Set before any branch, since the target window, the payment and the way back all read
        // it.
        CurrentItem = id;
        PlayDecision();
        const TVyrItemItem& item = VyrItem->FindByID(id);
        if (!item.UsableEquipment) {
            switch (item.Kind) {
            case 6:
            case 7:
            case 8: OpenItemTarget(); return;
            case 10:
                // A switch item needs no target. The switch is set before the event pages are
                // refreshed, so that they are chosen by its new value, and then the whole menu
                // closes.
                VyrgPartyInfo->UseItem(id);
                VyrgSystem->SetSwitch(item.Switch, 1);
                RefreshEventPages();
                Close();
                return;
            case 9: break;
            default: return;
            }
        }
        // From here on the item acts as its skill. A plain skill still needs a target; the other
        // kinds are carried out by UseSpecialSkill.
        CurrentSkill = item.Skill;
        if (VyrSkill->FindByID(CurrentSkill).IsPlainKind())
            OpenItemTarget();
        else
            UseSpecialSkill();
    } else if (CancelPressed()) {
        PlayCancel();
        ItemWindow->Hide();
        BackToCommands();
    }
}

void TVyrMenuScene::OpenItemTarget() {
    OpenSubState(ssItemTarget, [this] { SetupItemTargets(); });
}

void TVyrMenuScene::SetupItemTargets() {
    // The list position is saved so that ReturnToItemList can restore it after setting the list up
    // again.
    SavedItemTop = ItemWindow->TopRow;
    SavedItemIndex = ItemWindow->Index;
    ItemWindow->Hide();
    TargetWindow->SetupTargets();
    const TVyrItemItem& item = VyrItem->FindByID(CurrentItem);
    const bool invokes = item.Kind == 9 || item.UsableEquipment;
    // An item that invokes no skill gets scope -1, which matches neither test below, so its skill
    // field is not consulted.
    const int32_t scope = invokes ? VyrSkill->FindByID(item.Skill).Scope : -1;
    if ((item.Kind == 6 && !invokes && item.WholeParty == 1) || scope == 4) {
        // A whole-party effect has a single choice whose cursor spans all members' rows, less 10
        // pixels at the bottom.
        TargetWindow->CursorHeight = MemberCount() * kTargetRow - 10;
        TargetWindow->ItemCount = 1;
    }
    if (scope == 2) {
        // The one row is the member who will use the item, as UseSkill picks it.
        int32_t row = 0;
        // If nobody can use the item, the cursor stays on the first row; UseSkill then finds no
        // user either and sounds the buzzer.
        if (const TVyrgPlayerItem* user = MenuItemUser(item))
            for (int32_t i = 0; i < MemberCount(); ++i)
                if (MemberAt(i) == user) row = i;
        TargetWindow->ItemTop = row * kTargetRow + 8;
        TargetWindow->ItemCount = 1;
    }
    RefreshItemHeader();
}

// Runs on opening and again after each successful use, so the count and the members' figures
// follow what was just spent and healed.
void TVyrMenuScene::RefreshItemHeader() {
    TargetWindow->Refresh();
    TVyrWindow& name = *TargetWindow->NameWindow;
    name.Refresh();
    name.DrawText(8, 8, VyrItem->FindByID(CurrentItem).Name, 0, true);
    TVyrWindow& count = *TargetWindow->CountWindow;
    count.Refresh();
    count.DrawText(8, 8, Term(&TVyrVocabulary::Possessed), 1, true);
    count.DrawText(116, 8, Format("%2d", VyrgPartyInfo ? VyrgPartyInfo->ItemCount(CurrentItem) : 0), 0, true);
    TargetWindow->SetInputEnabled(true);
}

void TVyrMenuScene::UpdateItemTarget() {
    TargetWindow->Update();
    if (DecisionPressed()) {
        UseItemOnTarget();
    } else if (CancelPressed()) {
        PlayCancel();
        ReturnToItemList();
    }
}

void TVyrMenuScene::UseItemOnTarget() {
    // The target window stays open after a use, so the item may have run out since the list was
    // left; a further decision then only buzzes.
    if (!VyrgPartyInfo || VyrgPartyInfo->ItemCount(CurrentItem) == 0) {
        PlayBuzzer();
        return;
    }
    const TVyrItemItem& item = VyrItem->FindByID(CurrentItem);
    if (item.Kind == 9 || item.UsableEquipment) {
        UseSkill();
        return;
    }
    TVyrgPlayerItem* t = MemberAt(TargetWindow->Index);
    bool success = false;
    switch (item.Kind) {
    case 6:
        if (item.WholeParty == 1) {
            // ApplyMedicine stands on the left of the || on purpose: the other way round, the
            // first success would short-circuit the rest and only part of the party would be
            // treated. One member affected is enough to use the item.
            for (int32_t i = 0; i < MemberCount(); ++i)
                if (TVyrgPlayerItem* m = MemberAt(i)) success = ApplyMedicine(*m) || success;
        } else if (item.WholeParty == 0 && t) {
            success = ApplyMedicine(*t);
        }
        break;
    case 7:
        // A book is spent only on a living member who may use it and does not know the skill yet.
        if (t && t->UsableByActor(item) && t->Hp > 0 && !t->KnowsSkill(item.Skill)) {
            t->LearnSkill(item.Skill);
            success = true;
        }
        break;
    case 8:
        if (t && t->UsableByActor(item) && t->Hp > 0) {
            // The array is indexed by the stat constants themselves, so its order must follow them
            // from stMaxHp to stAgility. A seed counts as used on any eligible living member, even
            // if all its boosts are 0.
            const int32_t boosts[] = {item.BoostMaxHp,   item.BoostMaxSp,  item.BoostAttack,
                                      item.BoostDefence, item.BoostSpirit, item.BoostAgility};
            for (int32_t stat = TVyrgPlayerItem::stMaxHp; stat <= TVyrgPlayerItem::stAgility; ++stat)
                t->AddStatBonus(stat, boosts[stat]);
            success = true;
        }
        break;
    default: break;
    }
    // The item is taken from the party only after some effect has been reported; a failed attempt
    // costs nothing.
    if (!success) {
        PlayBuzzer();
        return;
    }
    VyrgSystem->PlaySound(VyrgSystem->ItemUseSound());
    VyrgPartyInfo->UseItem(CurrentItem);
    RefreshItemHeader();
}

bool TVyrMenuScene::ApplyMedicine(TVyrgPlayerItem& member) {
    const TVyrItemItem& item = VyrItem->FindByID(CurrentItem);
    if (!member.UsableByActor(item) || (item.DeadTargetsOnly && member.Hp != 0)) return false;
    // Kept from before any change, because the last step must know whether the member was dead on
    // entry.
    const int32_t h0 = member.Hp;
    const int32_t p = item.HpPercent, a = item.HpAmount;
    // Worked out once and used for both the ordinary heal and a revival. With a maximum of 200 and
    // 50 percent the heal is 100: a cured member stands at 1 HP and gains 99 more. An item with no
    // HP part gives 0, and the floor at the end keeps 0 - 1 from becoming a wound.
    const int64_t heal = MenuHealAmount(member.MaxHp(), p, a);
    bool success = false;
    if ((p > 0 || a > 0) && member.Heal(ClampedInt(heal)) != 0) success = true;
    if ((item.SpPercent > 0 || item.SpAmount > 0) &&
        member.GainSp(ClampedInt(MenuHealAmount(member.MaxSp(), item.SpPercent, item.SpAmount))) != 0)
        success = true;
    // Condition ids start at 1. Only conditions the item names and the member really has count as
    // a success.
    for (int32_t id = 1; id <= ConditionCount(); ++id) {
        if (!item.GetConditionFlag(id) || !member.HasCondition(id)) continue;
        member.RemoveCondition(id);
        success = true;
    }
    // Curing death leaves 1 HP; the revived member ends with the heal amount.
    if (h0 == 0 && member.Hp > 0) member.Heal(ClampedInt(std::max<int64_t>(0, heal - 1)));
    return success;
}

// Uses CurrentSkill from the target window, for an item or for the member's own skill. It finds
// the user, applies the effect by scope, and pays only if something changed: one use of the item,
// or the user's SP.
void TVyrMenuScene::UseSkill() {
    TVyrgPlayerItem* user = nullptr;
    if (CurrentItem != 0) {
        user = MenuItemUser(VyrItem->FindByID(CurrentItem));
    } else {
        user = Member();
        // Checked again on each use, because the previous one may have left too little SP while
        // the window stayed open.
        if (user && !user->CanUseSkill(CurrentSkill)) user = nullptr;
    }
    if (!user) {
        PlayBuzzer();
        return;
    }
    const TVyrSkillItem& skill = VyrSkill->FindByID(CurrentSkill);
    bool success = false;
    switch (skill.Scope) {
    case 2: success = ApplySkill(*user, *user); break;
    case 3:
        if (TVyrgPlayerItem* t = MemberAt(TargetWindow->Index)) success = ApplySkill(*user, *t);
        break;
    case 4:
        // As with medicine, the call comes before the || so that every member is treated even
        // after an early success.
        for (int32_t i = 0; i < MemberCount(); ++i)
            if (TVyrgPlayerItem* m = MemberAt(i)) success = ApplySkill(*user, *m) || success;
        break;
    default: break;
    }
    if (!success) {
        PlayBuzzer();
        return;
    }
    const TVyrAnimationItem& animation = VyrAnimation->FindByID(skill.BattleAnimation);
    for (int32_t i = 0; i < animation.Timings.Count(); ++i) {
        const TVyrAnimationTimingItem* timing = animation.Timings.GetItem(i);
        if (!timing || timing->Sound.Name == "(OFF)") continue;
        VyrgSystem->PlaySound(timing->Sound);
        break;
    }
    if (CurrentItem != 0) {
        VyrgPartyInfo->UseItem(CurrentItem);
        RefreshItemHeader();
    } else {
        user->LoseSp(user->SkillSpCost(CurrentSkill));
        RefreshSkillHeader();
    }
}

// Applies CurrentSkill to one target and reports whether HP, SP or a condition changed. The effect
// value is worked out once for the target and serves for both HP and SP. Depending on
// ReverseConditions, the flagged conditions are either removed or inflicted.
bool TVyrMenuScene::ApplySkill(TVyrgPlayerItem& user, TVyrgPlayerItem& target) {
    const TVyrSkillItem& skill = VyrSkill->FindByID(CurrentSkill);
    const int32_t a = user.SkillEffect(CurrentSkill, target);
    // Read before healing and curing, so that a revival can be recognised further down.
    const bool dead = target.Hp == 0;
    bool success = false;
    if (skill.AffectsHp && target.Heal(a) != 0) success = true;
    if (skill.AffectsSp && target.GainSp(a) != 0) success = true;
    for (int32_t id = 1; id <= ConditionCount(); ++id) {
        if (!skill.GetConditionFlag(id)) continue;
        if (skill.ReverseConditions == 0 && target.HasCondition(id)) {
            target.RemoveCondition(id);
            if (dead && target.Hp > 0) {
                // Revival leaves 1 HP, hence the minus one. For an HP skill the value is in
                // points: 80 adds 79 and ends at 80. Otherwise it is a percentage of the maximum:
                // 30 with a maximum of 200 gives 60 - 1 = 59 and ends at 60.
                const int64_t heal = skill.AffectsHp ? int64_t{a} - 1 : int64_t{a} * target.MaxHp() / 100 - 1;
                target.Heal(ClampedInt(heal));
            }
            success = true;
        } else if (skill.ReverseConditions == 1 && !target.HasCondition(id)) {
            target.AddCondition(id);
            success = true;
        }
    }
    return success;
}

void TVyrMenuScene::UseSpecialSkill() {
    const TVyrSkillItem& skill = VyrSkill->FindByID(CurrentSkill);
    switch (skill.Kind) {
    case 1:
        // An item that invokes the skill arrives here without the menu's
        // usability test: with nowhere to go it buzzes.
        if (!VyrgTeleport || VyrgTeleport->DestinationCount() < 1) {
            PlayBuzzer();
            return;
        }
        // Nothing is paid yet, because the player can still cancel; UpdateTeleport charges once a
        // destination is chosen.
        OpenTeleport();
        return;
    case 2: {
        if (!VyrgTeleport || VyrgTeleport->EscapeTarget().MapId < 1) {
            PlayBuzzer();
            return;
        }
        // Payment comes while the menu is still open. The menu then closes before the party moves,
        // and the map is shown last.
        PayForSpecialSkill(*this, skill);
        CloseFast();
        VyrgTeleport->EscapeTarget().GoTo();
        ArriveOnMap();
        return;
    }
    case 3:
        PayForSpecialSkill(*this, skill);
        // The same sequence as for a switch item: pay, set the switch, refresh the event pages,
        // close the menu.
        VyrgSystem->SetSwitch(skill.Switch, 1);
        RefreshEventPages();
        Close();
        return;
    default: OpenSkillTarget(); return;
    }
}

void TVyrMenuScene::OpenSkillList() {
    OpenSubState(ssSkillList, [this] {
        const TVyrgPlayerItem* m = Member();
        SkillWindow->Setup(m ? m->Id : 0, 0);
    });
}

void TVyrMenuScene::UpdateSkillList() {
    SkillWindow->Update();
    if (DecisionPressed()) {
        const int32_t skill = SkillWindow->SelectedSkill();
        const TVyrgPlayerItem* m = Member();
        if (!m || !m->CanUseSkill(skill)) {
            PlayBuzzer();
            return;
        }
        // Clearing the item id marks this as the member's own skill. An id left from earlier item
        // use would make the payment take an item instead of SP, and cancel would lead back to the
        // item list.
        CurrentItem = 0;
        CurrentSkill = skill;
        PlayDecision();
        UseSpecialSkill();
    } else if (CancelPressed()) {
        PlayCancel();
        SkillWindow->Hide();
        BackToCommands();
    }
}

void TVyrMenuScene::OpenSkillTarget() {
    OpenSubState(ssSkillTarget, [this] { SetupSkillTargets(); });
}

void TVyrMenuScene::SetupSkillTargets() {
    SavedSkillTop = SkillWindow->TopRow;
    SavedSkillIndex = SkillWindow->Index;
    SkillWindow->Hide();
    TargetWindow->SetupTargets();
    const int32_t scope = VyrSkill->FindByID(CurrentSkill).Scope;
    if (scope == 4) {
        TargetWindow->CursorHeight = MemberCount() * kTargetRow - 10;
        TargetWindow->ItemCount = 1;
    } else if (scope == 2) {
        // The user of a self-only skill is the member under the party window's cursor, so no
        // search is needed as it is for items.
        TargetWindow->ItemTop = (PartyWindow ? PartyWindow->Index : 0) * kTargetRow + 8;
        TargetWindow->ItemCount = 1;
    }
    RefreshSkillHeader();
}

// Counterpart of RefreshItemHeader, showing the skill's SP cost where the item's count would
// stand. It also runs after each use, so the members' SP is redrawn.
void TVyrMenuScene::RefreshSkillHeader() {
    TargetWindow->Refresh();
    const TVyrSkillItem& skill = VyrSkill->FindByID(CurrentSkill);
    TVyrWindow& name = *TargetWindow->NameWindow;
    name.Refresh();
    name.DrawText(8, 8, skill.Name, 0, true);
    TVyrWindow& count = *TargetWindow->CountWindow;
    count.Refresh();
    count.DrawText(8, 8, Term(&TVyrVocabulary::SpCost), 1, true);
    if (const TVyrgPlayerItem* m = Member()) {
        const int32_t cost = MenuHeaderCost(skill, *m);
        // A percentage cost ends six pixels before a fixed one.
        if (skill.SpByPercent != 0 && skill.SpPercent > 99)
            count.DrawText(104, 8, Format("%3d", cost), 0, true);
        else if (skill.SpByPercent != 0)
            count.DrawText(110, 8, Format("%2d", cost), 0, true);
        else
            count.DrawText(110, 8, Format("%3d", cost), 0, true);
    }
    TargetWindow->SetInputEnabled(true);
}

void TVyrMenuScene::UpdateSkillTarget() {
    TargetWindow->Update();
    if (DecisionPressed()) {
        UseSkill();
    } else if (CancelPressed()) {
        PlayCancel();
        ReturnToSkillList();
    }
}

// Does its own fade out and in, and swaps the windows in between while the screen is dark.
void TVyrMenuScene::ReturnToItemList() {
    FadeOut(kFadeStep);
    SubState = ssItemList;
    TargetWindow->Hide();
    ItemWindow->Setup(0);
    // The list is set up again because using the last of an item can remove its row. With nothing
    // left there is no row to restore, so the saved position is ignored.
    if (ItemWindow->ItemCount > 0) {
        ItemWindow->SetTopRow(SavedItemTop);
        ItemWindow->SetIndex(SavedItemIndex);
        ItemWindow->UpdateHelp();
    }
    FadeIn(kFadeStep);
}

void TVyrMenuScene::ReturnToSkillList() {
    OpenSubState(ssSkillList, [this] {
        TargetWindow->Hide();
        const TVyrgPlayerItem* m = Member();
        SkillWindow->Setup(m ? m->Id : 0, 0);
        // Setup has just filled the list afresh, so the saved scroll and cursor are put back
        // afterwards, followed by the help text for that row.
        SkillWindow->SetTopRow(SavedSkillTop);
        SkillWindow->SetIndex(SavedSkillIndex);
        SkillWindow->UpdateHelp();
    });
}

void TVyrMenuScene::OpenTeleport() {
    OpenSubState(ssTeleport, [this] {
        // The destination list can be reached from either the item or the skill list, so both
        // positions are saved and both windows hidden. Cancel later uses only the pair that
        // belongs to the source.
        SavedItemTop = ItemWindow->TopRow;
        SavedItemIndex = ItemWindow->Index;
        ItemWindow->Hide();
        SavedSkillTop = SkillWindow->TopRow;
        SavedSkillIndex = SkillWindow->Index;
        SkillWindow->Hide();
        TeleportWindow->SetupList();
    });
}

void TVyrMenuScene::UpdateTeleport() {
    TeleportWindow->Update();
    if (DecisionPressed()) {
        // Turns the cursor row into an entry number, so row 0 is entry 1. Entry 0 can never be
        // chosen here, and an empty list is refused before anything is paid.
        const int32_t entry = TeleportWindow->Index + 1;
        if (!VyrgTeleport || TeleportWindow->ItemCount <= 0 || entry < 1 || entry >= VyrgTeleport->Count()) {
            PlayBuzzer();
            return;
        }
        // The cost falls due only now, with a valid destination chosen. As with escape, the menu
        // closes first, then the party moves, then the map fades in.
        PayForSpecialSkill(*this, VyrSkill->FindByID(CurrentSkill));
        CloseFast();
        VyrgTeleport->EntryAt(entry).GoTo();
        ArriveOnMap();
    } else if (CancelPressed()) {
        PlayCancel();
        TeleportWindow->Hide();
        // CurrentItem still records where the skill came from, and so which list to return to.
        if (CurrentItem != 0)
            ReturnToItemList();
        else
            ReturnToSkillList();
    }
}
