#pragma once
// The in-game menu (scene id 1), opened from the map or by an event: a
// command window built from the database's main-menu list, the party's gold
// and a party window with every member's face and figures, and ten
// sub-states run one at a time, each with its own windows. Every change of
// sub-state fades the screen out and in; the fades run their own frame
// loops, so one menu step may span many frames.
//
// The scene owns every window it shows and draws the whole screen each frame
// from the system graphic's background colour. Refusals play the buzzer and
// change nothing; nothing here reports an error of its own. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Base.h"

class TVyrgPlayerItem;
class TVyrEquipWindow;
class TVyrStatusViewWindow;
class TVyrSortWindow;

// The command sub-state's party window: name, title, level, condition,
// experience, HP and SP of each member beside its face, which stands further
// right for a member in the back row.
class TVyrMenuStatusWindow1 : public TVyrWindow {
public:
    // Sets the window up and draws the members' texts.
    void SetupParty();
    void Draw() override;
};

// The target choice of an item or a skill, with the name of what is used and
// its held count or cost above the list.
class TVyrMenuStatusWindow2 : public TVyrWindow {
public:
    TVyrMenuStatusWindow2();
    ~TVyrMenuStatusWindow2() override;

    void SetupTargets();
    void Refresh() override;
    void Hide() override;
    void Draw() override;

    std::unique_ptr<TVyrWindow> NameWindow;
    std::unique_ptr<TVyrWindow> CountWindow;
};

// The destinations of a teleport skill, two to a row.
class TVyrTeleportWindow : public TVyrWindow {
public:
    void SetupList();
    void DrawItem(int32_t x, int32_t y, int32_t item) override;
};

// The quit question: the question line above the two answers.
class TVyrEndWindow : public TVyrWindow {
public:
    TVyrEndWindow();
    ~TVyrEndWindow() override;

    void SetupChoices();
    void Hide() override;
    void Update() override;
    void Draw() override;

    std::unique_ptr<TVyrWindow> QuestionWindow;
};

class TVyrMenuScene : public TVyrScene {
public:
    // The command window is at most 240 pixels high: 13 commands and the quit
    // row.
    static constexpr int32_t kMaxCommands = 13;
    static constexpr int32_t kRowHeight = 58;

    enum : uint8_t {
        ssCommands = 0,
        ssItemList,
        ssItemTarget,
        ssSkillList,
        ssSkillTarget,
        ssTeleport,
        ssEquipment,
        ssQuit,
        ssStatus,
        ssOrder,
    };
    enum : int32_t {
        mcItem = 1,
        mcSkill,
        mcEquipment,
        mcSave,
        mcStatus,
        mcRow,
        mcOrder,
        mcGaugeWait,
    };

    TVyrMenuScene();
    ~TVyrMenuScene() override;

    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    // ---- the scene and the command sub-state (VS_Menu.cpp)
    void Open();
    void Close();
    void CloseFast();
    void BackToCommands();
    void ClearToBackground();
    void BuildCommandList();
    void UpdateCommands();
    void UpdateQuit();
    // The database's command count, kept to what the window can hold.
    static int32_t CommandCount();
    // The code of command row Row; 0 for the quit row and outside the list.
    static int32_t CommandCode(int32_t row);
    // The member under the party window's cursor; nil for an empty party.
    TVyrgPlayerItem* Member() const;
    // The member under the party window's cursor moves between the rows.
    void ChangeRow();
    // Sub-state 7.
    void OpenQuit();
    // The fade out, the background, the new sub-state and its windows set
    // up by Setup, the fade in: how every sub-state opens.
    void OpenSubState(uint8_t state, const std::function<void()>& setup);

    // What every sub-state reads and plays.
    static bool DecisionPressed();
    static bool CancelPressed();
    static void PlayDecision();
    static void PlayCancel();
    static void PlayBuzzer();
    // Value through a printf format that takes one integer.
    static std::string Formatted(const char* format, int32_t value);

    uint8_t SubState = ssCommands;
    bool Started = false;
    std::unique_ptr<TVyrWindow> CommandWindow;
    std::unique_ptr<TVyrGoldWindow> GoldWindow;
    std::unique_ptr<TVyrMenuStatusWindow1> PartyWindow;
    std::unique_ptr<TVyrMenuStatusWindow2> TargetWindow;
    std::unique_ptr<TVyrItemWindow> ItemWindow;
    std::unique_ptr<TVyrSkillWindow> SkillWindow;
    std::unique_ptr<TVyrTeleportWindow> TeleportWindow;
    std::unique_ptr<TVyrEquipWindow> EquipWindow;
    std::unique_ptr<TVyrEndWindow> EndWindow;
    int32_t SavedItemTop = 0;
    int32_t SavedItemIndex = 0;
    int32_t SavedSkillTop = 0;
    int32_t SavedSkillIndex = 0;
    // 0 while a skill is used from the skill list.
    int32_t CurrentItem = 0;
    // Also the skill an item invokes.
    int32_t CurrentSkill = 0;
    std::unique_ptr<TVyrStatusViewWindow> StatusWindow;
    std::unique_ptr<TVyrSortWindow> OrderWindow;

    // ---- sub-states 1-5: VS_MenuUse.cpp
    void UpdateItemList();
    void UpdateItemTarget();
    void UpdateSkillList();
    void UpdateSkillTarget();
    void UpdateTeleport();
    void OpenItemList();
    void OpenItemTarget();
    void ReturnToItemList();
    void OpenSkillList();
    void OpenSkillTarget();
    void ReturnToSkillList();
    void OpenTeleport();
    void UseItemOnTarget();
    bool ApplyMedicine(TVyrgPlayerItem& member);
    void UseSkill();
    bool ApplySkill(TVyrgPlayerItem& user, TVyrgPlayerItem& target);
    void UseSpecialSkill();
    void RefreshItemHeader();
    void RefreshSkillHeader();
    // The target window's set-up inside the openers' fades.
    void SetupItemTargets();
    void SetupSkillTargets();

    // ---- sub-states 6, 8, 9: VS_MenuEquip.cpp, VS_MenuStatus.cpp
    void OpenEquipment();
    void OpenStatus();
    void OpenOrder();
    void UpdateEquipment();
    void UpdateStatus();
    void UpdateOrder();

private:
    // Close and CloseFast: the fade out, a black screen, the reset, the map.
    void Leave(double fadeStep);
};

extern TVyrMenuScene* VyrMenuScene;
