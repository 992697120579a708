#pragma once
// The menu's equipment screen: for one party member the name with the four
// battle figures, the five slots and, for the slot under the slot cursor, the
// inventory items the member could put there. Moving through the candidates
// tries each one on and shows the figures it would give, coloured by whether
// they rise or fall; a decision equips it, with the exchange through the
// inventory. Left and right page to the previous or next member.
//
// The menu scene owns the screen (its sub-state 6): OpenEquipment sets it up,
// the menu calls Update and Draw each frame and returns to its commands once
// the window is no longer created. The rules of what fits where are the
// actor's. Main thread only; paging runs two blocking fades of the menu scene
// inside one Update.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "VORN_RT/scenes/GameWindows.h"

class TVyrEquipWindow;

// Name and the four figures, with the preview column beside them.
class TVyrEquipSubWindow1 : public TVyrWindow {
public:
    explicit TVyrEquipSubWindow1(TVyrEquipWindow& owner) : Owner(owner) {}
    // Sizes the window and draws it.
    void SetupFor();
    void Refresh() override;
    // Erases the preview column; while the owner's list takes input, the
    // member's present figures go there in their comparison colours.
    void DrawNewValues();
    // 3 for a figure below the old one, 2 above, 0 equal.
    static int32_t CompareColor(int32_t value, int32_t old);

    TVyrEquipWindow& Owner;
    int32_t OldAttack = 0;
    int32_t OldDefense = 0;
    int32_t OldSpirit = 0;
    int32_t OldAgility = 0;
};

// The five slots; its cursor chooses the slot.
class TVyrEquipSubWindow2 : public TVyrWindow {
public:
    explicit TVyrEquipSubWindow2(TVyrEquipWindow& owner) : Owner(owner) {}
    void SetupFor();
    void Refresh() override;

    TVyrEquipWindow& Owner;
};

// The candidate list of the chosen slot; owns the help line and the figure
// and slot windows.
class TVyrEquipWindow : public TVyrWindow {
public:
    TVyrEquipWindow();

    void SetupActor(int32_t actorId);
    void UpdateHelp();
    // The actor of ActorId (the hero table's error for a missing one).
    TVyrgPlayerItem& Actor() const;

    void DrawItem(int32_t x, int32_t y, int32_t item) override;
    void Refresh() override;
    void Hide() override;
    void Update() override;
    void Draw() override;

    int32_t ActorId = 0;
    std::unique_ptr<TVyrHelpWindow> HelpWindow;
    std::unique_ptr<TVyrEquipSubWindow1> ParamWindow;
    std::unique_ptr<TVyrEquipSubWindow2> SlotWindow;
    int32_t Slot = 0;
    std::array<uint16_t, 5> SavedEquipment{};
    int32_t PreviewIndex = -1;

private:
    // The slot window's decision: the list takes input, or the buzzer.
    void ChooseSlot();
    void ChooseItem(bool decided);
    void RefreshAll();
};

// ---- shared by the menu's member screens

// The five slot labels (the second by the two-weapon option) and the names of
// what the slots hold, as the equipment and status screens show them.
void DrawEquipmentSlots(TVyrWindow& window, const TVyrgPlayerItem& actor);
// The actor after (Right) or before ActorId in party order, wrapping; an
// actor outside the party counts from the first position.
int32_t NeighbourMember(int32_t actorId, bool right);
// Left or right newly pressed with at least two members: the cursor sound,
// the menu's fade out, ActorId to the neighbour, Redraw, the fade in. False
// when nothing paged.
bool PageMember(int32_t& actorId, const std::function<void()>& redraw);
