#pragma once
// The debug scene: the test-play editor of the game's switches and
// variables. A left window lists blocks of ten ids, a right window shows the
// ten switches or variables of the chosen block with their names and values,
// and a value window edits one variable as a signed seven-digit number.
// Leaving hands back to the battle while one is running, else to the map,
// and the map events choose their pages again so that a change takes effect
// at once.
//
// The map scene opens it by setting the scene id (F9), the battle by driving
// Update from a loop of its own until the id changes. The editor's place (the
// mode, the two page values and the right window's row) is process-wide and
// survives leaving and game resets, so it reopens where it was left.
//
// Main thread only. Names come from the database's name tables without
// raising: an id without a row shows an empty name.
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Base.h"

// The editor's place, all 0 at program start.
struct TVyrDebugState {
    uint8_t Mode = 0;  // 0 switches, 1 variables
    // Page x 10 + block: a page holds 100 ids, the block is the left row.
    int32_t SwitchPage = 0;
    int32_t VariablePage = 0;
    int32_t RightIndex = 0;

    // P: the page value of the current mode.
    int32_t& Page() { return Mode == 0 ? SwitchPage : VariablePage; }
};
extern TVyrDebugState VyrDebugState;

// The rows of the current mode's name table.
int32_t DebugNameCount(uint8_t mode);

// In test play, F9 is down (the key's own state, not the input snapshot): the
// map and the battle open the editor on it.
bool DebugKeyHeld();

class TVyrDebugLeftWindow : public TVyrWindow {
public:
    void Prepare();
    void Refresh() override;
};

class TVyrDebugRightWindow : public TVyrWindow {
public:
    void Prepare();
    void Refresh() override;
    // The switch or variable id of Row.
    static int32_t IdOfRow(int32_t row);
};

class TVyrDebugValueWindow : public TVyrWindow {
public:
    // Digits the editor shows; a variable beyond them is edited clamped.
    static constexpr int32_t kLimit = 9999999;

    void Prepare();
    // Digits are redrawn when they change; the base blinks the cursor.
    void Update() override;
    // The sign and seven digits of Value.
    std::string Text() const;

    int32_t Value = 0;

private:
    void DrawDigits();
};

class TVyrDebugScene : public TVyrScene {
public:
    TVyrDebugScene();
    ~TVyrDebugScene() override;

    void Reset() override;
    // Once per frame while the scene id selects this scene, from the main
    // loop or from the battle's loop.
    void Update();
    void Draw() override;
    // For the game reset, which keeps the transition boards: not started,
    // all three windows hidden, the editor's place kept.
    void Abandon();

    bool Started = false;
    std::unique_ptr<TVyrDebugLeftWindow> LeftWindow;
    std::unique_ptr<TVyrDebugRightWindow> RightWindow;
    std::unique_ptr<TVyrDebugValueWindow> ValueWindow;

private:
    void Start();
    void Leave();
    void UpdateLeft();
    void UpdateRight();
    void UpdateValue();
};

extern TVyrDebugScene* VyrDebugScene;
