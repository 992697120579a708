/*
 * Lets a tester browse and change the game's switches and variables through three windows: blocks
 * of ten on the left, the ids of one block on the right and a digit editor for a variable. The
 * scene updates all three windows, then passes the keys to the one that has input, so control
 * moves left to right on decision and back on cancel. VyrDebugState holds the table shown, the
 * page and the right-hand row, and so keeps the place between openings. Leaving from the left
 * window returns to the running battle or the map.
 */
#include "VORN_RT/scenes/VS_Debug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/platform/Platform.h"
#include "VORN_RT/resources/StringTable.h"
#include "VORN_RT/scenes/VS_Battle.h"

TVyrDebugScene* VyrDebugScene = nullptr;

// The key counts in test play alone; 0x78 is the Windows virtual-key code of F9.
bool DebugKeyHeld() {
    constexpr int kVirtualKeyF9 = 0x78;
    return TestPlayMode && Platform().KeyDown(kVirtualKeyF9);
}
TVyrDebugState VyrDebugState;

namespace {

constexpr uint32_t kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kDecision = 16, kCancel = 32;
// The renderer's narrow space.
constexpr char kNarrow = '\x01';
constexpr int32_t kRows = 10;

uint32_t Repeated() { return MultiInput ? MultiInput->Repeated : 0; }
uint32_t NewlyPressed() { return MultiInput ? MultiInput->Triggered : 0; }

void Play(const TVyrSound& (TVyrgSystem::*sound)() const) { VyrgSystem->PlaySound((VyrgSystem->*sound)()); }

// Formats with one number simply ignore the second argument, as printf allows.
std::string Format(const char* format, int32_t a, int32_t b = 0) {
    char text[40];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A name without raising: ids run up to the row count, so a table with a
// gap has ids without a row.
std::string NameOf(uint8_t mode, int32_t id) {
    if (mode == 0) {
        const TVyrSwitchItem* row = VyrSwitch ? VyrSwitch->Find(id) : nullptr;
        return row ? row->Name : std::string();
    }
    const TVyrVariableItem* row = VyrVariable ? VyrVariable->Find(id) : nullptr;
    return row ? row->Name : std::string();
}

// The editor returns to the scene that opened it: a battle in progress
// (also one against an empty troop, which F9 can still interrupt), else the map.
bool BattleRunning() { return VyrBattleScene && VyrBattleScene->Started; }

}  // namespace

// Mode 0 counts switches, any other mode variables. A table that is not loaded counts as 0, so no
// row is drawn or accepted for it.
int32_t DebugNameCount(uint8_t mode) {
    if (mode == 0) return VyrSwitch ? VyrSwitch->Count() : 0;
    return VyrVariable ? VyrVariable->Count() : 0;
}

// ---- left window: the ten blocks of the page ------------------------------------

void TVyrDebugLeftWindow::Prepare() {
    Columns = 1;
    Setup(0, 32, 96, 176, false);
    SetInputEnabled(true);
    // A page is a block of ten ids; ten pages fill the left window. Page 23 is row 3 of the third
    // hundred.
    Index = VyrDebugState.Page() % kRows;
    Refresh();
}

void TVyrDebugLeftWindow::Refresh() {
    TVyrWindow::Refresh();
    if (!IsCreated()) return;
    const std::string letter = VyrDebugState.Mode == 0 ? "S" : "V";
    // The integer division comes first on purpose: page 23 gives 2 * 100 = 200, so the rows run
    // from 0201-0210 to 0291-0300.
    const int32_t base = VyrDebugState.Page() / kRows * 100;
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t first = base + kRows * i + 1;
        const std::string text = letter + kNarrow + "[" + kNarrow + Format("%.4d-%.4d", first, first + 9) + kNarrow + "]";
        DrawText(8, 16 * i + 8, text, 0, true);
    }
    // The cursor comes back at once, not at the next blink.
    if (Active) DrawItemWithCursor(Index, true);
}

// ---- right window: the ten ids of the block --------------------------------------

int32_t TVyrDebugRightWindow::IdOfRow(int32_t row) { return VyrDebugState.Page() * kRows + row + 1; }

void TVyrDebugRightWindow::Prepare() {
    Columns = 1;
    Setup(96, 32, 224, 176, false);
    // Restores the row saved by Leave. Input is not turned on here, since the left window has it
    // first.
    Index = std::clamp(VyrDebugState.RightIndex, 0, kRows - 1);
    Refresh();
}

void TVyrDebugRightWindow::Refresh() {
    TVyrWindow::Refresh();
    if (!IsCreated()) return;
    const uint8_t mode = VyrDebugState.Mode;
    const int32_t count = DebugNameCount(mode);
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t id = IdOfRow(i);
        // The last block may reach past the end of the table; those rows stay blank, and
        // UpdateRight refuses them.
        if (id > count) continue;
        const int32_t y = 16 * i + 8;
        DrawText(8, y, Format("%.4d:", id) + NameOf(mode, id), 0, true);
        if (mode == 0) {
            const std::string state = VyrgSystem->GetSwitch(id) != 0
                                          ? LoadResString(kSwitchOnText)
                                          : std::string("[") + kNarrow + LoadResString(kSwitchOffText) + kNarrow + "]";
            DrawText(180, y, state, 0, true);
        } else {
            DrawText(168, y, Format("%8d", VyrgSystem->GetVariable(id)), 0, true);
        }
    }
    if (Active) DrawItemWithCursor(Index, true);
}

// ---- value window: a sign and seven digits ------------------------------------------

void TVyrDebugValueWindow::Prepare() {
    // Eight cells 12 pixels apart: wider than what the width would give each.
    Columns = 8;
    Setup(120, 104, 110, 32, false);
    ItemCount = 8;
    ColumnWidth = 12;
    CursorWidth = 6;
    // Starts on the units digit; cell 0 is the sign. Value must be set before Prepare is called,
    // as it is clamped and drawn here.
    Index = 7;
    // A saved or computed variable can hold any 32-bit number; the editor
    // shows and writes back seven digits.
    Value = std::clamp(Value, -kLimit, kLimit);
    SetInputEnabled(true);
    DrawDigits();
}

// Gives the sign and at least seven digits: -42 becomes "-0000042". Widening before llabs matters
// because the lowest 32-bit number has no positive counterpart in 32 bits. Once Prepare has
// clamped the value the text has eight characters, one for each cell.
std::string TVyrDebugValueWindow::Text() const {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.7lld", std::llabs(static_cast<long long>(Value)));
    return std::string(Value < 0 ? "-" : "+") + digits;
}

void TVyrDebugValueWindow::DrawDigits() {
    if (!IsCreated()) return;
    const std::string text = Text();
    for (int32_t i = 0; i < 8; ++i) {
        ContentsSheet().FillRect(ItemDrawRect(i), 0);
        DrawText(12 * i + 8, 8, text.substr(static_cast<size_t>(i), 1), 0, false);
        DrawItemWithCursor(i, i == Index);
    }
}

void TVyrDebugValueWindow::Update() {
    TVyrWindow::Update();
    if (!IsCreated()) return;
    const uint32_t input = Repeated();
    for (const uint32_t key : {kDown, kUp}) {
        if (!(input & key)) continue;
        Play(&TVyrgSystem::CursorSound);
        // On the sign cell both keys do the same. Zero stays "+", as the sign comes from the
        // value.
        if (Index == 0) {
            Value = -Value;
        } else {
            std::string text = Text();
            const int32_t d = text[static_cast<size_t>(Index)] - '0';
            // A digit wraps without carrying: 9 goes up to 0 and the next digit is untouched.
            // Adding 9 steps down without a negative remainder.
            text[static_cast<size_t>(Index)] = static_cast<char>('0' + (key == kDown ? (d + 9) % 10 : (d + 1) % 10));
            // Base 10 is given so that leading zeros are not read as octal. The sign is lost when
            // the digits reach zero: "-0000001" stepped down is shown as "+0000000".
            Value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
        }
        DrawDigits();
    }
}

// ---- the scene ------------------------------------------------------------------------

TVyrDebugScene::TVyrDebugScene()
    : LeftWindow(std::make_unique<TVyrDebugLeftWindow>()),
      RightWindow(std::make_unique<TVyrDebugRightWindow>()),
      ValueWindow(std::make_unique<TVyrDebugValueWindow>()) {}

TVyrDebugScene::~TVyrDebugScene() = default;

void TVyrDebugScene::Reset() {
    TVyrScene::Reset();
    Abandon();
}

// Hides the windows but keeps them, and clears Started so that the next Update prepares them
// afresh.
void TVyrDebugScene::Abandon() {
    Started = false;
    LeftWindow->Hide();
    RightWindow->Hide();
    ValueWindow->Hide();
}

void TVyrDebugScene::Start() {
    Started = true;
    LeftWindow->Prepare();
    RightWindow->Prepare();
}

// The windows are updated first, so their Index is current when the keys are handled. The chain
// runs one handler per frame: the press that opens the next window is not taken by that window as
// well.
void TVyrDebugScene::Update() {
    if (!Started) Start();
    LeftWindow->Update();
    RightWindow->Update();
    ValueWindow->Update();
    if (LeftWindow->InputEnabled)
        UpdateLeft();
    else if (RightWindow->InputEnabled)
        UpdateRight();
    else if (ValueWindow->InputEnabled)
        UpdateValue();
}

void TVyrDebugScene::UpdateLeft() {
    TVyrDebugState& state = VyrDebugState;
    int32_t& p = state.Page();
    const int32_t row = LeftWindow->Index;
    const uint32_t repeated = Repeated(), pressed = NewlyPressed();
    // The left window has already moved its cursor; the page follows it within the same hundred. A
    // frame with a cursor move handles no other key.
    if (row != p % kRows) {
        p = p / kRows * kRows + row;
        RightWindow->Refresh();
    } else if (repeated & (kRight | kLeft)) {
        Play(&TVyrgSystem::CursorSound);
        const bool forward = (repeated & kRight) != 0;
        // With 250 rows, 249 / 100 = 2, so the pages of a hundred are 0 to 2; exactly 100 rows
        // give 0. An empty table also gives 0, because -1 / 100 is cut towards zero.
        const int32_t lastPage = (DebugNameCount(state.Mode) - 1) / 100;
        if (forward ? p / kRows < lastPage : p / kRows > 0) {
            p += forward ? kRows : -kRows;
        } else {
            // Past either end of one table lies the other: its first page
            // going right, its last going left.
            state.Mode = state.Mode == 0 ? 1 : 0;
            const int32_t otherLast = (DebugNameCount(state.Mode) - 1) / 100;
            // Page() is asked again because Mode has just changed, while p was taken under the old
            // one. The row is kept: from switches 0231-0240 of 250, right leads to variables
            // 0031-0040.
            state.Page() = (forward ? 0 : otherLast * kRows) + row;
        }
        LeftWindow->Refresh();
        RightWindow->Refresh();
    } else if (pressed & kDecision) {
        Play(&TVyrgSystem::DecisionSound);
        LeftWindow->SetInputEnabled(false);
        RightWindow->SetInputEnabled(true);
    } else if (pressed & kCancel) {
        Play(&TVyrgSystem::CancelSound);
        Leave();
    }
}

void TVyrDebugScene::UpdateRight() {
    const uint32_t pressed = NewlyPressed();
    if (pressed & kDecision) {
        const int32_t id = TVyrDebugRightWindow::IdOfRow(RightWindow->Index);
        // Tests the count alone, so an id in a gap of the table can still be changed although it
        // has no name.
        if (id > DebugNameCount(VyrDebugState.Mode)) return;
        Play(&TVyrgSystem::DecisionSound);
        if (VyrDebugState.Mode == 0) {
            VyrgSystem->SetSwitch(id, VyrgSystem->GetSwitch(id) != 0 ? 0 : 1);
            RightWindow->Refresh();
        } else {
            RightWindow->SetInputEnabled(false);
            // The value goes in before Prepare, which clamps it and draws the digits.
            ValueWindow->Value = VyrgSystem->GetVariable(id);
            ValueWindow->Prepare();
        }
    } else if (pressed & kCancel) {
        Play(&TVyrgSystem::CancelSound);
        LeftWindow->SetInputEnabled(true);
        RightWindow->SetActive(false);
    }
}

void TVyrDebugScene::UpdateValue() {
    const uint32_t pressed = NewlyPressed();
    if (pressed & kDecision) {
        Play(&TVyrgSystem::DecisionSound);
        ValueWindow->Hide();
        // Writes the edited value, which for a variable beyond the editor's range is the clamped
        // one even if no digit was touched. Cancel below leaves the variable as it was.
        VyrgSystem->SetVariable(TVyrDebugRightWindow::IdOfRow(RightWindow->Index), ValueWindow->Value);
        RightWindow->Refresh();
        RightWindow->SetInputEnabled(true);
    } else if (pressed & kCancel) {
        Play(&TVyrgSystem::CancelSound);
        ValueWindow->Hide();
        RightWindow->SetInputEnabled(true);
    }
}

void TVyrDebugScene::Leave() {
    // Saved before Reset so that the next opening can restore the row.
    VyrDebugState.RightIndex = RightWindow->Index;
    Reset();
    VyrgSystem->SceneId = BattleRunning() ? TVyrgSystem::sceneBattle : TVyrgSystem::sceneMap;
    // Changed switches and variables take effect on the map at once.
    if (VyrgMap && VyrgMap->Events) VyrgMap->Events->RefreshPages();
}

void TVyrDebugScene::Draw() {
    if (!Started) return;
    // The screen is cleared first and the value window drawn last, since it overlaps the right
    // one.
    Screen().FillRect(Rect(0, 0, 320, 240), VyrgSystem->Graphic().BackgroundColor());
    LeftWindow->Draw();
    RightWindow->Draw();
    ValueWindow->Draw();
}
