#pragma once
// Two screens of the menu. The status screen shows one party member in full
// (row, name, class, title, condition, level, face, HP, SP, experience, the
// four figures and the equipment); left and right page through the party.
// The party order screen lets the player pick the members one by one in a
// new order and then confirm it or start again.
//
// The menu scene owns both (its sub-states 8 and 9): OpenStatus and OpenOrder
// set them up, the menu calls Update and Draw each frame, leaves the status
// screen on cancel and the order screen once Done is set. Main thread only;
// paging runs two blocking fades of the menu scene inside one Update.
#include <array>
#include <cstdint>
#include <memory>

#include "VORN_RT/scenes/GameWindows.h"

class TVyrStatusViewWindow;

// HP, SP and experience; drawn once by SetupFor.
class TVyrStatusViewHpWindow : public TVyrWindow {
public:
    explicit TVyrStatusViewHpWindow(TVyrStatusViewWindow& owner) : Owner(owner) {}
    void SetupFor();

    TVyrStatusViewWindow& Owner;
};

// The four battle figures; drawn once by SetupFor.
class TVyrStatusViewAbirityWindow : public TVyrWindow {
public:
    explicit TVyrStatusViewAbirityWindow(TVyrStatusViewWindow& owner) : Owner(owner) {}
    void SetupFor();

    TVyrStatusViewWindow& Owner;
};

// The five slots as the equipment screen shows them; drawn once by SetupFor.
class TVyrStatusViewEquipWindow : public TVyrWindow {
public:
    explicit TVyrStatusViewEquipWindow(TVyrStatusViewWindow& owner) : Owner(owner) {}
    void SetupFor();

    TVyrStatusViewWindow& Owner;
};

// The main panel; its texts are drawn again every frame.
class TVyrStatusViewWindow : public TVyrWindow {
public:
    TVyrStatusViewWindow();

    void SetupActor(int32_t actorId);
    // The actor of ActorId (the hero table's error for a missing one).
    TVyrgPlayerItem& Actor() const;

    void Hide() override;
    void Update() override;
    void Draw() override;

    int32_t ActorId = 0;
    std::unique_ptr<TVyrStatusViewHpWindow> HpWindow;
    std::unique_ptr<TVyrStatusViewAbirityWindow> AbilityWindow;
    std::unique_ptr<TVyrStatusViewEquipWindow> EquipmentWindow;
};

// The members not chosen yet; beside it the ones chosen, in the new order.
class TVyrSortWindow : public TVyrWindow {
public:
    static constexpr int32_t kPositions = 4;

    TVyrSortWindow();

    void SetupOrder();
    // Nothing chosen: every member back in the list.
    void Restart();

    void Hide() override;
    void Update() override;
    void Draw() override;

    std::unique_ptr<TVyrWindow> ResultWindow;
    std::unique_ptr<TVyrWindow> ConfirmWindow;
    bool Done = false;
    int32_t ChosenCount = 0;
    std::array<int32_t, kPositions> Remaining{};
    std::array<int32_t, kPositions> Chosen{};
    std::array<int32_t, kPositions> ChosenFrom{};

private:
    int32_t Members() const;
    void Confirm();
    void Pick();
    void TakeBack();
    void DrawNames();
};
