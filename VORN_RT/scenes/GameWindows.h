#pragma once
// The windows every scene draws with: the window base (a skinned rectangle
// with an item grid, a blinking cursor, row scrolling and the open and close
// animation), the gold, help, item and skill windows, and the single message
// box that types event text with its control codes, shows a face, takes a
// confirmation, a choice or a number and writes the answer where its caller
// asked.
//
// A scene owns its windows: it sets them up, calls Update once per frame and
// Draw from its own Draw. The message window is the one exception: the main
// form creates it (VyrMessageWindow) and registers it as the message side of
// the game-side scene port, through which the interpreters drive it.
//
// Main thread only. No operation reports an error of its own; item, skill and
// actor lookups raise their tables' messages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrSystemGraphic;
class TVyrgPlayerItem;

class TVyrWindow {
public:
    TVyrWindow();
    virtual ~TVyrWindow();
    TVyrWindow(const TVyrWindow&) = delete;
    TVyrWindow& operator=(const TVyrWindow&) = delete;

    // ---- virtual operations (the constructor stands for Create)
    // The item's cell on the composite sheet, relative to the scroll position.
    virtual TRect ItemRect(int32_t item) const;
    // The item's cell in the contents ring.
    virtual TRect ItemDrawRect(int32_t item) const;
    // One item's content into the contents sheet at (X, Y); nothing here.
    virtual void DrawItem(int32_t x, int32_t y, int32_t item);
    virtual void ScrollDown();
    virtual void ScrollUp();
    // Moves Index by the auto-repeat directions.
    virtual void CursorInput();
    // The composite sheet at the current scroll offset.
    virtual void ComposeScrolled();
    // Input of a one-column window with UseCustomInput; nothing here.
    virtual void CustomInput();
    // The skin and every visible item again.
    virtual void Refresh();
    // Off, and the sheets' pixels released.
    virtual void Hide();
    // Starts the closing animation.
    virtual void Close();
    virtual void Update();
    virtual void Draw();
    // Text into the contents sheet; with CopyNow (and TopRow 0) onto the
    // composite at once, so it shows without a Refresh.
    virtual void DrawText(int32_t x, int32_t y, const std::string& text, int32_t colour, bool copyNow);

    // ---- non-virtual operations
    // Sizes the window and draws its skin; items are drawn by Refresh or
    // DrawText afterwards.
    void Setup(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
    void SetupAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
    bool IsCreated() const;
    // Created, fully open and not closing: owners take a decision or cancel
    // only then.
    bool IsReady() const;
    void DrawItemWithCursor(int32_t item, bool withCursor);
    void SetIndex(int32_t item);
    void SetTopRow(int32_t row);
    void SetActive(bool active);
    void SetInputEnabled(bool enabled);

    // The four sheets (see Setup): what Draw shows, a clean skin to erase a
    // cell with, the item text as a ring of VisibleRows + 1 row slots, and the
    // translucent background.
    TNimbraSheet& CompositeSheet() { return composite_; }
    TNimbraSheet& SkinSheet() { return skin_; }
    TNimbraSheet& ContentsSheet() { return contents_; }
    TNimbraSheet& BackSheet() { return back_; }
    // The background is drawn translucent behind the frame.
    bool Translucent() const { return translucent_; }

    int32_t Columns = 1;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    int32_t ColumnWidth = 0;
    int32_t RowHeight = 16;
    int32_t VisibleRows = 0;
    int32_t ItemLeft = 8;
    int32_t ItemTop = 8;
    int32_t CursorWidth = 0;
    int32_t CursorHeight = 16;
    int32_t ItemCount = 0;
    int32_t Index = 0;
    int32_t TopRow = 0;
    // Pixels of scroll animation left: negative after scrolling down.
    int32_t ScrollOffset = 0;
    bool Active = false;
    bool InputEnabled = false;
    int32_t BlinkCounter = 0;
    int32_t OpenStep = 0;   // 0 not opening, 1..7 opening, 8 open
    int32_t CloseStep = 0;  // 0 not closing, 1..7 closing
    int32_t FrameCounter = 0;
    int32_t TextTop = 8;
    int32_t LineHeight = 16;
    int32_t Transparent = 0;
    bool UseCustomInput = false;

protected:
    static TVyrSystemGraphic& Graphic();
    // The screen rectangle, stretched by the open or close animation.
    TRect ShownRect() const;
    // The up and down arrows while more rows lie above or below.
    void DrawScrollArrows();
    // Copies the rectangle of Source onto the composite at (X, Y), clipped.
    void CopyToComposite(int32_t x, int32_t y, const TNimbraSheet& source, const TRect& rect);

private:
    TNimbraSheet composite_;
    TNimbraSheet skin_;
    TNimbraSheet contents_;
    TNimbraSheet back_;
    bool translucent_ = false;
};

class TVyrGoldWindow : public TVyrWindow {
public:
    void Refresh() override;
    void Update() override;
};

class TVyrHelpWindow : public TVyrWindow {
public:
    // Blanks become the 3-pixel half space; a change refreshes.
    void SetText(const std::string& text);
    void Refresh() override;
    void Hide() override;

    std::string HelpText;
};

// A two-column list with a help line above it that follows the cursor.
class TVyrListWindow : public TVyrWindow {
public:
    TVyrListWindow();
    // The help line for the entry under the cursor.
    virtual void UpdateHelp() = 0;

    void Hide() override;
    void Update() override;
    void Draw() override;

    std::unique_ptr<TVyrHelpWindow> HelpWindow;

protected:
    // Two columns, the help line at the top of the screen.
    void SetupColumnsAndHelp();
    // The list's place in battle: above the status window, or below the
    // battlers in the layout that keeps its windows at the top.
    void SetupBattleList();
};

class TVyrItemWindow : public TVyrListWindow {
public:
    using TVyrWindow::Setup;
    // ActorId 0: the party's inventory (the menu); otherwise that actor's
    // own items (the battle).
    void Setup(int32_t actorId);
    void UpdateHelp() override;
    // The item id under the cursor; 0 past the end.
    int32_t SelectedItem() const;
    bool HasSelection(int32_t itemId) const;

    void DrawItem(int32_t x, int32_t y, int32_t item) override;

    int32_t ActorId = 0;
    int32_t ListCount = 0;

private:
    int32_t EntryId(int32_t position) const;
    int32_t EntryCount(int32_t position) const;
};

class TVyrSkillWindow : public TVyrListWindow {
public:
    TVyrSkillWindow();
    using TVyrWindow::Setup;
    // In battle, a skill-subset command shows only its skill type.
    void Setup(int32_t actorId, int32_t battleCommandId);
    void UpdateHelp() override;
    // The skill id at a position of the list shown; 0 for none.
    int32_t SkillAt(int32_t position) const;
    int32_t SelectedSkill() const;
    // The cursor onto that skill when the list shown holds it.
    void SelectSkill(int32_t skillId);

    void DrawItem(int32_t x, int32_t y, int32_t item) override;
    void Hide() override;
    void Draw() override;

    int32_t ActorId = 0;
    std::unique_ptr<TVyrWindow> HeaderWindow;
    std::vector<int32_t> SubsetSkills;
    bool UseSubset = false;
    std::unique_ptr<TVyrWindow> SpWindow;

private:
    TVyrgPlayerItem& Actor() const;
    void DrawHeader();
};

// The one message box. Lines are bytes in the double-byte code page; after
// AddLine's expansion a line may hold the byte 1, a 3-pixel half space.
class TVyrMessageWindow : public TVyrWindow, public TVyrgScenePort {
public:
    static constexpr int32_t kMaxLines = 4;
    // Digits a number input takes at most: more would overflow the value and
    // run past the window's right edge.
    static constexpr int32_t kMaxDigits = 9;

    TVyrMessageWindow();

    // For a new message on the map (or at the top elsewhere); the text state,
    // the choices and the answer's target are reset.
    void Setup();
    // A one-line layout at the top (the battle).
    void SetupBattle();
    // Expands \V[n], \_ and \N[n] and appends the line; nothing once four
    // lines are held.
    void AddLine(const std::string& text);
    // Appends a choice line; nothing once four lines are held.
    void AddChoice(const std::string& text);
    int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }
    void ShowGold();
    // The inn's question: choice 0 needs Price gold, and the answer is kept
    // for the interpreter's inn step (see InnPending).
    void AskInn(int32_t price, TVyrgResultHandle answer);

    void Hide() override;
    void Close() override;
    void Update() override;
    void Draw() override;

    // ---- the message side of the scene port
    bool MessageCreated() const override { return IsCreated(); }
    int32_t MessageClosingCounter() const override { return CloseStep; }
    bool MessageShownOnMap() const override { return StaysOpen; }
    bool MessageAtTop() const override { return IsCreated() && Position == 0; }
    void SetupMessageForMap() override { Setup(); }
    void SetupMessageForBattle() override { SetupBattle(); }
    void AddMessageLine(const std::string& text) override { AddLine(text); }
    int32_t MessageLineCount() const override { return LineCount(); }
    void CloseMessage() override { Close(); }
    void HideMessage() override { Hide(); }
    // The map scene answers it.
    void CheckGameOver() override;
    void AddMessageChoice(const std::string& text) override { AddChoice(text); }
    void SetMessageCancel(int32_t cancelResult) override { CancelResult = cancelResult; }
    void SetMessageResult(TVyrgResultHandle target) override { ResultRef = target; }
    void SetMessageNumberInput(int32_t digits, int32_t variable) override;
    // The map scene answers these (VS_Field).
    void RestAtInn() override;
    void StartBattle() override;
    void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) override;
    void ExecuteTeleport() override;
    // The save screen answers it (VS_SaveFile).
    void SetupSaveFromMap() override;
    void SetupShop(int32_t kind, int32_t messageSet, TVyrgResultHandle result, std::vector<int32_t> goods) override;
    // The name-entry scene answers it (VS_Name).
    void SetupNameEntry(int32_t actorId, int32_t firstPage, bool showName) override;
    void EraseScreen(uint8_t type) override;
    void ShowScreen(uint8_t type) override;
    bool InnPending() const override { return innPending_; }
    void ClearInnPending() override;
    int32_t InnPrice() const override { return innPrice_; }
    TVyrgResultHandle InnAnswer() const override { return innAnswer_; }
    // A priced inn asks through this window (AskInn); a free one only marks
    // the rest as pending, with no window and nothing else touched.
    void SetInnQuestion(int32_t price, TVyrgResultHandle answer) override;
    // The scene on the screen answers it (VS_Field).
    void FadeOutScene(double step) override;

    std::unique_ptr<TVyrGoldWindow> GoldWindow;
    std::vector<std::string> Lines;
    int32_t CurrentLine = 0;
    int32_t LinePos = 0;
    int32_t PenX = 0;
    int32_t Position = 2;  // 0 top, 1 middle, 2 bottom
    int32_t TextColour = 0;
    int32_t Speed = 1;
    int32_t WaitFrames = 0;
    bool WaitForKey = false;
    bool AutoClose = false;
    int32_t CancelResult = 0;
    TVyrgResultHandle ResultRef;
    int32_t NumberValue = 0;
    int32_t NumberDigits = 0;
    int32_t NumberVariable = 0;
    bool PriceCheck = false;
    int32_t Price = 0;
    bool StaysOpen = false;

private:
    void ResetText();
    // One pass of the typing loop over the current frame's text.
    void TypeText();
    // The codes at LinePos; false when the update ends on one of them.
    bool RunCodes(bool& instant);
    void AnswerInput();
    void NumberInput();
    void DrawNumberInput();
    bool FaceLeft() const;
    bool FaceShown() const;

    bool innPending_ = false;
    int32_t innPrice_ = 0;
    TVyrgResultHandle innAnswer_;
};

// A number argument of a control code: Pos is the byte after the code
// letter. With "[", the digits up to "]" or the line's end, the closing "]"
// skipped; a value that would leave 32 bits keeps its last digits' value, a
// non-numeric tail is ignored. Without "[", -1 and nothing consumed.
int32_t ReadCodeNumber(const std::string& text, size_t& pos);

// The game's message window; nil while none exists.
extern TVyrMessageWindow* VyrMessageWindow;
