/*
 * Runs and draws the game's framed windows: gold, help, item and skill lists, and the message box
 * with its choices and number entry. Setup sizes a window's sheets and paints the skin; text goes
 * into a contents sheet, and skin, cursor and contents are layered into a composite that Draw
 * stretches onto the screen. Update advances the open, close, scroll and blink counters that
 * drawing reads. Derived windows give their item count after the base setup, which overwrites it.
 * The message box takes its lines after its own setup, types them over successive updates, then
 * waits for a key, choice or number.
 */
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Field.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"

namespace {

// Input flags as the windows read them.
constexpr uint32_t kDown = 1, kLeft = 2, kRight = 4, kUp = 8;

uint32_t RepeatedInput() { return MultiInput ? MultiInput->Repeated : 0; }

uint8_t SceneId() { return VyrgSystem ? VyrgSystem->SceneId : uint8_t{TVyrgSystem::sceneMap}; }

// Small windows exist in battle alone, so a leftover battle setting has no effect on map or menu
// windows.
bool SmallWindowMode() { return SceneId() == TVyrgSystem::sceneBattle && VyrBattle && VyrBattle->SmallWindows == 1; }

void PlayCursorSound() {
    if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->CursorSound());
}

// The format must take exactly one int32_t. The buffer holds 31 characters and snprintf cuts off
// the rest, so a long format is shortened and does not overrun it.
std::string Format(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Counts 6 pixels per byte, so a two-byte character comes to 12. It does not allow for the
// narrower half space that the message typing uses.
int32_t TextWidth(const std::string& text) { return 6 * static_cast<int32_t>(text.size()); }

}  // namespace

// ---- the window base -------------------------------------------------------------

TVyrWindow::TVyrWindow() = default;
TVyrWindow::~TVyrWindow() = default;

// VyrgSystem is dereferenced without a test here, although other helpers check it: the system
// object has to exist before a window is set up or drawn.
TVyrSystemGraphic& TVyrWindow::Graphic() { return VyrgSystem->Graphic(); }

void TVyrWindow::CopyToComposite(int32_t x, int32_t y, const TNimbraSheet& source, const TRect& rect) {
    // The sheet blit clips both rectangles, so a cell half outside the window
    // or a ring piece of no height copies what lies inside and nothing else.
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    composite_.Draw(x, y, source, rect);
}

// The item's cell as placed on the composite, counted from the top row shown, so an item scrolled
// off above gets a negative row. With 2 columns of 160 pixels, ItemLeft 8, ItemTop 8, CursorWidth
// 144 and 16-pixel rows, item 3 at TopRow 0 gives left 164, top 24, right 316, bottom 40.
TRect TVyrWindow::ItemRect(int32_t item) const {
    const int32_t columns = std::max(Columns, 1);
    const int32_t left = item % columns * ColumnWidth + ItemLeft - 4;
    const int32_t top = (item / columns - TopRow) * RowHeight + ItemTop;
    return Rect(left, top, left + CursorWidth + 8, top + CursorHeight);
}

// The same cell on the contents sheet, which is a ring of VisibleRows + 1 row slots. With 4
// visible rows, rows 0 to 4 sit in slots 0 to 4 and row 5 takes slot 0 again. The one spare slot
// lets a row be drawn before it scrolls into view, without touching those still shown.
TRect TVyrWindow::ItemDrawRect(int32_t item) const {
    const int32_t columns = std::max(Columns, 1);
    const int32_t left = item % columns * ColumnWidth + ItemLeft - 4;
    const int32_t top = item / columns % (VisibleRows + 1) * RowHeight + ItemTop;
    return Rect(left, top, left + CursorWidth + 8, top + CursorHeight);
}

void TVyrWindow::DrawItem(int32_t, int32_t, int32_t) {}

void TVyrWindow::CustomInput() {}

// Derives the whole layout from the size, so Columns has to be right before the call, and fields
// such as ItemCount, ItemLeft or CursorWidth can be changed only after it. It leaves the window
// with the cursor on item 0, inactive and taking no input.
void TVyrWindow::Setup(int32_t x, int32_t y, int32_t width, int32_t height, bool animate) {
    X = x;
    Y = y;
    Width = width;
    Height = height;
    const bool small = SmallWindowMode();
    RowHeight = small ? 15 : 16;
    ItemTop = small ? 3 : 8;
    CursorHeight = small ? 14 : 16;
    Columns = std::max(Columns, 1);
    ColumnWidth = Width / Columns;
    // 16 pixels go to the frame. A window 80 high has (80 - 16) / 16 = 4 rows; the small battle
    // one, 68 high with 15-pixel rows, has 52 / 15 = 3.
    VisibleRows = std::max((Height - 16) / RowHeight, 0);
    ItemLeft = 8;
    CursorWidth = ColumnWidth - 16;
    // A placeholder until the caller stores the real number of entries.
    ItemCount = VisibleRows;
    Index = TopRow = 0;
    ScrollOffset = 0;
    Active = InputEnabled = false;
    BlinkCounter = FrameCounter = 0;
    TextTop = 8;
    LineHeight = 16;
    Transparent = VyrgSystem ? VyrgSystem->MessageTransparent : 0;

    composite_.SetSize(width, height);
    skin_.SetSize(width, height);
    back_.SetSize(width, height);
    // One row taller than the window, to make room for the ring's spare slot.
    contents_.SetSize(width, height + RowHeight);
    composite_.Transparent = true;
    // Other scenes keep solid windows under the option: their screens are
    // built as solid panels over a cleared board.
    const uint8_t scene = SceneId();
    translucent_ = VyrBattle && VyrBattle->TransparentWindows != 0 &&
                   (scene == TVyrgSystem::sceneMap || scene == TVyrgSystem::sceneBattle);

    TVyrSystemGraphic& graphic = Graphic();
    composite_.Palette = graphic.System.Palette;
    composite_.UpdateColorTable();
    // Index 0 counts as see-through on this sheet. Where just the frame is drawn, the inside stays
    // 0 and the separate back sheet shows through it.
    composite_.FillRect(composite_.GetBounds(), 0);
    if (translucent_)
        graphic.DrawWindowFrame(composite_, 0, 0, width, height);
    else
        graphic.DrawWindow(composite_, 0, 0, width, height);
    skin_.Palette = composite_.Palette;
    skin_.UpdateColorTable();
    // The skin copy keeps index 0 where the composite has it.
    composite_.Transparent = false;
    skin_.Draw(0, 0, composite_, composite_.GetBounds());
    composite_.Transparent = true;
    contents_.Palette = composite_.Palette;
    contents_.UpdateColorTable();
    contents_.FillRect(contents_.GetBounds(), 0);
    contents_.Transparent = true;
    back_.FillRect(back_.GetBounds(), 0);
    if (translucent_) {
        back_.Palette = composite_.Palette;
        back_.UpdateColorTable();
        back_.Opacity = 160;
        graphic.DrawWindowBack(back_, 0, 0, width, height);
    }
    // 8 means fully open. Starting from 1, the window needs seven updates to get there.
    OpenStep = animate ? 1 : 8;
    // A close that was requested but not yet advanced by Update is called off, so a window set up
    // again in between does not start to shrink.
    if (CloseStep == 1) CloseStep = 0;
}

void TVyrWindow::SetupAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate) {
    Setup(x, y, width, height, animate);
    Refresh();
}

bool TVyrWindow::IsCreated() const { return composite_.Width() > 0 && composite_.Height() > 0; }

bool TVyrWindow::IsReady() const { return IsCreated() && CloseStep == 0 && OpenStep == 8; }

// Rebuilds one cell in three layers: the skin wipes the old picture, the cursor goes on top, and
// the contents come last because their index 0 lets the cursor show behind the text. With input
// enabled the cursor picture changes every 10 counts of BlinkCounter; an active window without
// input keeps picture 1 steadily.
void TVyrWindow::DrawItemWithCursor(int32_t item, bool withCursor) {
    if (!IsCreated()) return;
    const TRect r = ItemRect(item);
    CopyToComposite(r.Left, r.Top, skin_, r);
    if (Active && withCursor) Graphic().DrawCursor(composite_, r, InputEnabled ? BlinkCounter / 10 % 2 : 1);
    CopyToComposite(r.Left, r.Top, contents_, ItemDrawRect(item));
}

// Redraws the visible rows from scratch. Cells past ItemCount are still copied, which clears what
// an earlier, longer list left there. The cursor is left out and comes back with a later cursor
// redraw.
void TVyrWindow::Refresh() {
    if (!IsCreated()) return;
    CopyToComposite(0, 0, skin_, skin_.GetBounds());
    contents_.FillRect(contents_.GetBounds(), 0);
    const int32_t first = TopRow * Columns;
    for (int32_t item = first; item < first + VisibleRows * Columns; ++item) {
        if (item < ItemCount) {
            const TRect r = ItemDrawRect(item);
            // The 4 undoes the margin that ItemDrawRect takes off, so the text starts at ItemLeft
            // within its column.
            DrawItem(r.Left + 4, r.Top, item);
        }
        DrawItemWithCursor(item, false);
    }
}

// Draws the entering row into the spare slot while TopRow still has its old value, then advances
// TopRow. The offset of minus one row makes the picture start exactly where it stood, and Update
// brings it to 0. A slot past the last item is cleared and stays blank.
void TVyrWindow::ScrollDown() {
    for (int32_t c = 0; c < Columns; ++c) {
        const int32_t item = (TopRow + VisibleRows) * Columns + c;
        const TRect r = ItemDrawRect(item);
        contents_.FillRect(r, 0);
        if (item < ItemCount) DrawItem(r.Left + 4, r.Top, item);
    }
    TopRow += 1;
    ScrollOffset = -RowHeight;
}

// The mirror of ScrollDown: the row above the top one falls into the same spare slot, and the
// positive offset starts the slide from the old position.
void TVyrWindow::ScrollUp() {
    for (int32_t c = 0; c < Columns; ++c) {
        const int32_t item = (TopRow - 1) * Columns + c;
        const TRect r = ItemDrawRect(item);
        contents_.FillRect(r, 0);
        if (item >= 0 && item < ItemCount) DrawItem(r.Left + 4, r.Top, item);
    }
    TopRow -= 1;
    ScrollOffset = RowHeight;
}

void TVyrWindow::ComposeScrolled() {
    if (!IsCreated()) return;
    const int32_t rows = VisibleRows, h = RowHeight;
    const int32_t ring = (rows + 1) * h;
    const int32_t t = TopRow % (rows + 1);
    CopyToComposite(0, 0, skin_, skin_.GetBounds());
    // The shown strip starts s pixels away from the top row's slot; above the
    // first slot it wraps to the ring's end, so it never reads outside it.
    int32_t p = t * h + ScrollOffset;
    // Example with 4 rows of 16 pixels, so a ring of 80: after scrolling down to TopRow 5, t is 0
    // and p is -16, which becomes 64. The strip then begins in slot 4, which still holds row 4,
    // the row about to leave.
    if (p < 0) p += ring;
    // The height available before the ring ends; the second copy continues from the ring's start.
    // In the example e is 16 and the other 48 pixels come from slots 0 to 2. Right after a scroll
    // up p can equal the ring's length; e is then 0 and the first copy does nothing.
    const int32_t e = std::min(ring - p, rows * h);
    CopyToComposite(0, ItemTop, contents_, Bounds(0, ItemTop + p, Width, e));
    CopyToComposite(0, ItemTop + e, contents_, Bounds(0, ItemTop, Width, rows * h - e));
}

// Moves Index by the repeated direction keys and starts a scroll when it leaves the visible rows.
// A scroll shifts TopRow by a single row.
void TVyrWindow::CursorInput() {
    if (Columns == 1 && UseCustomInput) {
        CustomInput();
        return;
    }
    // The wrap divides by the count: with nothing listed there is nowhere to go.
    if (ItemCount <= 0) return;
    const uint32_t input = RepeatedInput();
    if (Columns == 1) {
        // Wrapping is kept to lists that fit without scrolling: a jump from one end to the other
        // of a longer list would need more than the one row a scroll provides.
        const bool wraps = ItemCount <= VisibleRows;
        if (input & kDown) Index = wraps ? (Index + 1) % ItemCount : std::min(ItemCount - 1, Index + 1);
        if (input & kUp) Index = wraps ? (Index + ItemCount - 1) % ItemCount : std::max(0, Index - 1);
    } else {
        // Down works if an item lies straight below, or if rows are still hidden. With 9 items in
        // 2 columns and 4 rows shown from the top, Index 7 has nothing below it, but 9 > 8 lets it
        // through and the clamp puts it on item 8.
        if ((input & kDown) && (ItemCount - Columns > Index || ItemCount > (TopRow + VisibleRows) * Columns))
            Index = std::min(ItemCount - 1, Index + Columns);
        if ((input & kUp) && Index >= Columns) Index = std::max(0, Index - Columns);
        if (input & kRight) Index = std::min(ItemCount - 1, Index + 1);
        if (input & kLeft) Index = std::max(0, Index - 1);
    }
    if (Index < 0) Index = 0;
    if (Index < TopRow * Columns)
        ScrollUp();
    else if (Index >= (TopRow + VisibleRows) * Columns)
        ScrollDown();
}

void TVyrWindow::Update() {
    FrameCounter += 1;
    // Closing goes before opening, so the two counters do not move in the same update.
    if (CloseStep > 0 && CloseStep <= 8)
        CloseStep += 1;
    else if (OpenStep > 0 && OpenStep < 8)
        OpenStep += 1;
    if (CloseStep >= 8) {
        // Close sets OpenStep to 0, which is the sign that the sheets are to be released. If the
        // window was set up again during the closing, OpenStep is no longer 0 and the window
        // stays.
        if (OpenStep == 0) Hide();
        CloseStep = 0;
    }
    if (!IsReady() || !Active) return;
    // No input is read during a scroll, so a second scroll cannot begin before the first has
    // settled.
    if (ScrollOffset == 0) {
        if (InputEnabled) {
            const int32_t before = Index;
            CursorInput();
            if (Index != before) {
                PlayCursorSound();
                // Wipes the cursor from the old cell. Setting the blink count to 0 makes the test
                // below draw it in the new cell in this same update.
                DrawItemWithCursor(before, false);
                BlinkCounter = 0;
            }
        }
        if (BlinkCounter % 10 == 0) DrawItemWithCursor(Index, true);
        BlinkCounter += 1;
    }
    if (ScrollOffset != 0) {
        // Moves 4 pixels an update towards 0 and stops there. Rows of 16 take four updates, and so
        // do rows of 15: 15, 11, 7, 3, 0.
        ScrollOffset = ScrollOffset < 0 ? std::min(ScrollOffset + 4, 0) : std::max(ScrollOffset - 4, 0);
        if (ScrollOffset == 0) {
            // A last composition at offset 0 leaves the composite in its resting state, since Draw
            // recomposes only while the offset is not 0. The cursor returns in the next update.
            ComposeScrolled();
            BlinkCounter = 0;
            DrawItemWithCursor(Index, false);
        }
    }
}

void TVyrWindow::Draw() {
    if (!IsCreated()) return;
    TNimbraBoard* screen = Graphic().ScreenBoard();
    if (!screen) return;
    if (ScrollOffset != 0) ComposeScrolled();
    const TRect dest = ShownRect();
    if (dest.Height() > 0) {
        // The back goes under the composite, whose index 0 lets it show. A window with Transparent
        // set gets no back.
        if (Transparent == 0 && translucent_) screen->StretchDrawSheet(dest, back_, back_.GetBounds());
        screen->StretchDrawSheet(dest, composite_, composite_.GetBounds());
    }
    DrawScrollArrows();
}

// The window opens from its middle line: f is the part of the height cut off at the top and again
// at the bottom. At OpenStep 4 with a height of 80, f is (1 - 3/7) * 0.5, about 0.286, so 22
// pixels go at either side and 36 remain. With neither counter running f stays 0.5, which leaves
// an even height with nothing to draw.
TRect TVyrWindow::ShownRect() const {
    double f = 0.5;
    if (CloseStep >= 1 && CloseStep <= 7)
        f = CloseStep / 7.0 * 0.5;
    else if (OpenStep >= 1 && OpenStep <= 8)
        f = (1.0 - (OpenStep - 1) / 7.0) * 0.5;
    const int32_t shrink = static_cast<int32_t>(Height * f);
    return Rect(X, Y + shrink, X + Width, Y + Height - shrink);
}

void TVyrWindow::DrawScrollArrows() {
    // Shows the arrows for 20 updates and hides them for the next 20.
    if (FrameCounter / 20 % 2 != 0) return;
    if (TopRow > 0) Graphic().DrawUpArrow(X + Width / 2 - 8, Y);
    if ((TopRow + VisibleRows) * Columns < ItemCount) Graphic().DrawDownArrow(X + Width / 2 - 8, Y + Height - 8);
}

void TVyrWindow::DrawText(int32_t x, int32_t y, const std::string& text, int32_t colour, bool copyNow) {
    if (!IsCreated()) return;
    Graphic().DrawText(contents_, x, y, text, colour);
    // The coordinates belong to the contents sheet and match the composite only while nothing is
    // scrolled, hence the test on TopRow. List rows pass copyNow as false, because Refresh and the
    // scrolling copy their cells anyway.
    if (copyNow && TopRow == 0) CopyToComposite(x, y + 2, contents_, Bounds(x, y + 2, TextWidth(text) + 1, 13));
}

void TVyrWindow::Hide() {
    SetActive(false);
    OpenStep = CloseStep = 0;
    composite_.FreePixels();
    skin_.FreePixels();
    contents_.FreePixels();
    back_.FreePixels();
}

// Starts the closing and does not finish it: Update has to keep running until the count reaches 8
// and Hide is called. From here on IsReady is false, so the cursor stops responding at once.
void TVyrWindow::Close() {
    if (!IsCreated()) return;
    Refresh();
    SetActive(false);
    OpenStep = 0;
    CloseStep = 1;
}

// Places the cursor directly, without sound or sliding. A target outside the visible rows becomes
// the top or bottom row: with 4 rows in one column from TopRow 0, item 6 gives 6 - 4 + 1 = 3, so
// rows 3 to 6 are shown.
void TVyrWindow::SetIndex(int32_t item) {
    DrawItemWithCursor(Index, false);
    // Never past the last item, and never negative while nothing is listed.
    Index = std::clamp(item, 0, std::max(0, ItemCount - 1));
    const int32_t columns = std::max(Columns, 1);
    if (Index < TopRow * columns)
        SetTopRow(Index / columns);
    else if (Index >= (TopRow + VisibleRows) * columns)
        SetTopRow(Index / columns - VisibleRows + 1);
}

// The row is taken as given; the caller has to keep it within the list.
void TVyrWindow::SetTopRow(int32_t row) {
    TopRow = row;
    Refresh();
}

// Deactivating also takes input away, but activating does not give it: that takes SetInputEnabled.
void TVyrWindow::SetActive(bool active) {
    Active = active;
    if (!active) InputEnabled = false;
    BlinkCounter = 0;
    DrawItemWithCursor(Index, true);
}

// Enabling input makes the window active too. Disabling leaves Active as it was, so the cursor can
// stay visible but still.
void TVyrWindow::SetInputEnabled(bool enabled) {
    InputEnabled = enabled;
    if (enabled) Active = true;
    BlinkCounter = 0;
    DrawItemWithCursor(Index, true);
}

// ---- gold and help -----------------------------------------------------------------

void TVyrGoldWindow::Refresh() {
    TVyrWindow::Refresh();
    // The amount is left out until the window is fully open, since text drawn earlier would be
    // squeezed along with the frame.
    if (!IsReady()) return;
    const std::string currency = VyrVocabulary ? VyrVocabulary->Currency : std::string();
    const int32_t gold = VyrgPartyInfo ? VyrgPartyInfo->Gold : 0;
    // Six digits take 36 pixels and end where the currency begins. With a currency of two bytes in
    // a window 88 wide, the amount starts at 88 - 12 - 44 = 32 and the currency at 68.
    DrawText(Width - TextWidth(currency) - 44, 8, Format("%6d", gold), 0, true);
    DrawText(Width - TextWidth(currency) - 8, 8, currency, 1, true);
}

void TVyrGoldWindow::Update() {
    // The update that completes the opening is the one that turns readiness on, so the amount
    // appears then. A later change of Gold is not noticed here and needs another Refresh.
    const bool wasReady = IsReady();
    TVyrWindow::Update();
    if (IsReady() != wasReady) Refresh();
}

// Turns plain spaces into the half-space byte 1. Two-byte characters are copied as a pair so that
// a trail byte is not taken for a lead byte; a lead byte that ends the text is copied alone.
void TVyrHelpWindow::SetText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (IsCp932LeadByte(b) && i + 1 < text.size()) {
            shown += text.substr(i, 2);
            ++i;
        } else {
            shown.push_back(b == ' ' ? '\x01' : static_cast<char>(b));
        }
    }
    // The lists call this on every ready update, so unchanged text must not cost a redraw.
    if (shown == HelpText) return;
    HelpText = shown;
    Refresh();
}

void TVyrHelpWindow::Refresh() {
    TVyrWindow::Refresh();
    DrawText(8, 8, HelpText, 0, true);
}

void TVyrHelpWindow::Hide() {
    // Without this, setting the same text after the window is set up again would count as
    // unchanged and not be drawn.
    HelpText.clear();
    TVyrWindow::Hide();
}

// ---- items and skills -------------------------------------------------------------

TVyrListWindow::TVyrListWindow() : HelpWindow(std::make_unique<TVyrHelpWindow>()) {}

void TVyrListWindow::SetupColumnsAndHelp() {
    // Has to come before the list's own Setup, which divides the width by Columns.
    Columns = 2;
    HelpWindow->Setup(0, 0, 320, 32, false);
}

// Both sizes end on the same line: the small window starts 12 pixels lower and is 12 shorter, so
// with y at 160 either one ends at 240.
void TVyrListWindow::SetupBattleList() {
    const int32_t y = VyrBattle && VyrBattle->Layout == 2 ? 64 : 160;
    if (SmallWindowMode())
        TVyrWindow::Setup(0, y + 12, 320, 68, false);
    else
        TVyrWindow::Setup(0, y, 320, 80, false);
}

void TVyrListWindow::Update() {
    TVyrWindow::Update();
    if (IsReady()) UpdateHelp();
}

void TVyrListWindow::Draw() {
    TVyrWindow::Draw();
    HelpWindow->Draw();
}

void TVyrListWindow::Hide() {
    HelpWindow->Hide();
    TVyrWindow::Hide();
}

// ActorId 0 stands for the party's inventory, another id for the battle items of that actor.
// EntryCount follows the same rule, so an id and its count come from the same list.
int32_t TVyrItemWindow::EntryId(int32_t position) const {
    if (ActorId == 0) return VyrgPartyInfo ? VyrgPartyInfo->ItemIdAt(position) : 0;
    return VyrgPlayer->ItemById(ActorId).BattleItemIdAt(position);
}

int32_t TVyrItemWindow::EntryCount(int32_t position) const {
    if (ActorId == 0) return VyrgPartyInfo ? VyrgPartyInfo->ItemCountAt(position) : 0;
    return VyrgPlayer->ItemById(ActorId).BattleItemCountAt(position);
}

// The scene picks the size and the entry count, but EntryId picks the list by ActorId. The two
// must agree: 0 in the menu, an actor's id in battle.
void TVyrItemWindow::Setup(int32_t actorId) {
    ActorId = actorId;
    SetupColumnsAndHelp();
    int32_t entries = 0;
    if (SceneId() == TVyrgSystem::sceneMenu) {
        TVyrWindow::Setup(0, 32, 320, 208, false);
        entries = VyrgPartyInfo ? VyrgPartyInfo->InventoryCount() : 0;
    } else {
        SetupBattleList();
        entries = VyrgPlayer->ItemById(ActorId).BattleItemCount;
    }
    // Replaces the row count that the base setup stored. It has to be in place before Refresh,
    // which draws up to this number.
    ItemCount = ListCount = entries;
    SetInputEnabled(true);
    Refresh();
    UpdateHelp();
}

void TVyrItemWindow::DrawItem(int32_t x, int32_t y, int32_t item) {
    if (item >= ListCount) return;
    const int32_t id = EntryId(item);
    const bool usable = ActorId == 0 ? VyrgPartyInfo && VyrgPartyInfo->CanUseItemNow(id)
                                     : VyrgPlayer->ItemById(ActorId).CanUseItem(id);
    const int32_t colour = usable ? 0 : 3;
    DrawText(x, y, VyrItem->FindByID(id).Name, colour, false);
    // The count takes four characters, 24 pixels, and so ends at 144, the cursor width of a
    // 160-pixel column.
    DrawText(x + 120, y, Format(": %2d", EntryCount(item)), colour, false);
}

int32_t TVyrItemWindow::SelectedItem() const { return Index >= 0 && Index < ListCount ? EntryId(Index) : 0; }

bool TVyrItemWindow::HasSelection(int32_t itemId) const { return itemId >= 1 && Index < ListCount; }

void TVyrItemWindow::UpdateHelp() {
    // An empty list gives id 0 and with it an empty help line.
    const int32_t id = Index < ItemCount ? SelectedItem() : 0;
    HelpWindow->SetText(id > 0 ? VyrItem->FindByID(id).Description : std::string());
}

TVyrSkillWindow::TVyrSkillWindow()
    : HeaderWindow(std::make_unique<TVyrWindow>()),
      SpWindow(std::make_unique<TVyrWindow>()) {}

TVyrgPlayerItem& TVyrSkillWindow::Actor() const { return VyrgPlayer->ItemById(ActorId); }

// ActorId is stored first because Actor looks the actor up by it. The subset is dropped as well,
// or a list left from an earlier command would be shown for this one.
void TVyrSkillWindow::Setup(int32_t actorId, int32_t battleCommandId) {
    ActorId = actorId;
    SubsetSkills.clear();
    UseSubset = false;
    SetupColumnsAndHelp();
    TVyrgPlayerItem& actor = Actor();
    if (VyrBattle && VyrBattle->Layout == 0) {
        const bool small = SmallWindowMode();
        if (small)
            SpWindow->Setup(260, 154, 60, 20, false);
        else
            SpWindow->Setup(260, 136, 60, 32, false);
        char text[32];
        std::snprintf(text, sizeof text, "%3d/%3d", actor.Sp, actor.MaxSp());
        // The points are written once here; spending some later does not change this text until
        // the next Setup.
        SpWindow->DrawText(8, small ? 2 : 8, text, 0, true);
    }
    if (SceneId() == TVyrgSystem::sceneMenu) {
        HeaderWindow->Setup(0, 32, 320, 32, false);
        DrawHeader();
        TVyrWindow::Setup(0, 64, 320, 176, false);
        ItemCount = actor.SkillCount();
    } else {
        SetupBattleList();
        ItemCount = actor.SkillCount();
        const TVyrBattleCMD* commands = VyrBattle ? &VyrBattle->Commands : nullptr;
        const TVyrBattleCMDItem* command = commands ? commands->Find(battleCommandId) : nullptr;
        // A command of Kind 2 shows part of the skills. Its place among the commands of that kind,
        // counted from 0, selects the skill kind: for the second one k is 1, and the skills with
        // Kind 5 are listed.
        if (command && command->Kind == 2) {
            UseSubset = true;
            int32_t k = 0;
            for (int32_t i = 0; i < commands->Count(); ++i) {
                const TVyrBattleCMDItem& other = commands->GetItem(i);
                // Compares addresses, so Find and GetItem have to give out the same objects; the
                // count stops at the chosen command because of it.
                if (&other == command) break;
                if (other.Kind == 2) ++k;
            }
            for (int32_t i = 0; i < actor.SkillCount(); ++i) {
                const int32_t skill = actor.SkillAt(i);
                if (VyrSkill->FindByID(skill).Kind == 4 + k) SubsetSkills.push_back(skill);
            }
            ItemCount = static_cast<int32_t>(SubsetSkills.size());
        }
    }
    SetInputEnabled(true);
    Refresh();
    UpdateHelp();
}

void TVyrSkillWindow::DrawHeader() {
    const TVyrgPlayerItem& actor = Actor();
    const TVyrVocabulary* terms = VyrVocabulary;
    TVyrWindow& w = *HeaderWindow;
    w.DrawText(8, 8, actor.GetName(), 0, true);
    w.DrawText(88, 8, terms ? terms->LevelShort : std::string(), 1, true);
    w.DrawText(100, 8, Format("%2d", actor.GetLevel()), 0, true);
    if (const int32_t condition = actor.TopCondition(); condition > 0 && VyrStatus) {
        const TVyrStatusItem& status = VyrStatus->FindByID(condition);
        w.DrawText(132, 8, status.Name, status.Colour, true);
    }
    w.DrawText(186, 8, terms ? terms->HpShort : std::string(), 1, true);
    // The columns are packed by character width: four digits from 198 take 24 pixels, so the
    // maximum follows at 222. A longer number would run into it.
    w.DrawText(198, 8, Format("%4d", actor.Hp), actor.HpColor(), true);
    w.DrawText(222, 8, Format("/%4d", actor.MaxHp()), 0, true);
    w.DrawText(258, 8, terms ? terms->SpShort : std::string(), 1, true);
    w.DrawText(270, 8, Format("%3d", actor.Sp), actor.SpColor(), true);
    w.DrawText(288, 8, Format("/%3d", actor.MaxSp()), 0, true);
}

// Position 0 is the first entry of whichever list is shown. For a subset, a position outside it
// gives 0, which drawing and help treat as no skill.
int32_t TVyrSkillWindow::SkillAt(int32_t position) const {
    if (UseSubset)
        return position >= 0 && position < static_cast<int32_t>(SubsetSkills.size())
                   ? SubsetSkills[static_cast<size_t>(position)]
                   : 0;
    return Actor().SkillAt(position);
}

void TVyrSkillWindow::DrawItem(int32_t x, int32_t y, int32_t item) {
    const int32_t skill = SkillAt(item);
    if (skill <= 0) return;
    const TVyrgPlayerItem& actor = Actor();
    const int32_t colour = actor.CanUseSkill(skill) ? 0 : 3;
    DrawText(x, y, VyrSkill->FindByID(skill).Name, colour, false);
    DrawText(x + 120, y, Format("-%3d", actor.SkillSpCost(skill)), colour, false);
}

int32_t TVyrSkillWindow::SelectedSkill() const { return SkillAt(Index); }

void TVyrSkillWindow::SelectSkill(int32_t skillId) {
    // The positions of the list shown: under a subset command they are not
    // those of the actor's full list.
    for (int32_t i = 0; i < ItemCount; ++i)
        if (SkillAt(i) == skillId) SetIndex(i);
}

void TVyrSkillWindow::UpdateHelp() {
    const int32_t skill = Index < ItemCount ? SelectedSkill() : 0;
    HelpWindow->SetText(skill > 0 ? VyrSkill->FindByID(skill).Description : std::string());
}

void TVyrSkillWindow::Draw() {
    TVyrListWindow::Draw();
    HeaderWindow->Draw();
    // Setup fills this window whenever Layout is 0, whatever the scene, so the scene is tested
    // here to keep it off the menu.
    if (SceneId() == TVyrgSystem::sceneBattle && VyrBattle && VyrBattle->Layout == 0) SpWindow->Draw();
}

void TVyrSkillWindow::Hide() {
    HeaderWindow->Hide();
    SpWindow->Hide();
    TVyrListWindow::Hide();
}

// ---- the message window --------------------------------------------------------------

TVyrMessageWindow* VyrMessageWindow = nullptr;

namespace {

constexpr uint32_t kDecision = 1u << 4, kCancel = 1u << 5, kShift = 1u << 8;

uint32_t NewlyPressed() { return MultiInput ? MultiInput->Triggered : 0; }

bool Lead(const std::string& text, size_t pos) {
    return pos < text.size() && IsCp932LeadByte(static_cast<uint8_t>(text[pos]));
}

// Lets the letter codes be written in either case.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void PlaySystemSound(const TVyrSound& (TVyrgSystem::*sound)() const) {
    if (VyrgSystem) VyrgSystem->PlaySound((VyrgSystem->*sound)());
}

// The name \N[n] stands for: the first member for 0 (nothing in an empty
// party), otherwise actor n, whose absence raises the hero error.
std::string ActorName(int32_t id) {
    if (id == 0) {
        const TVyrgPlayerItem* first = VyrgPartyInfo ? VyrgPartyInfo->GetMember(0) : nullptr;
        return first ? first->GetName() : std::string();
    }
    return VyrgPlayer->ItemById(id).GetName();
}

}  // namespace

// Reads "[number]" at pos and moves pos behind the bracket. Without "[" it returns -1 and leaves
// pos alone; brackets without a leading number give 0. "[12a3]" gives 12: the first odd character
// ends the number, but the scan goes on to "]". If that is missing, the rest of the text is
// consumed.
int32_t ReadCodeNumber(const std::string& text, size_t& pos) {
    if (pos >= text.size() || text[pos] != '[') return -1;
    ++pos;
    const size_t n = text.size();
    int64_t value = 0;
    int32_t last = 0;
    bool negative = false, numeric = true, digits = false;
    if (pos < n && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    for (; pos < n && text[pos] != ']'; ++pos) {
        const char c = text[pos];
        if (!numeric || c < '0' || c > '9') {
            numeric = false;
            continue;
        }
        const int64_t next = value * 10 + (c - '0');
        // Checked with the sign applied, so -2147483648 still fits. Eleven nines in a row stop
        // counting at the tenth and give 999999999.
        if ((negative ? -next : next) < INT32_MIN || (negative ? -next : next) > INT32_MAX) {
            numeric = false;  // 32 bits end here: the value so far stands
            continue;
        }
        value = next;
        digits = true;
        last = static_cast<int32_t>(negative ? -value : value);
    }
    if (pos < n) ++pos;  // the "]"
    return digits ? last : 0;
}

TVyrMessageWindow::TVyrMessageWindow() : GoldWindow(std::make_unique<TVyrGoldWindow>()) {
    if (VyrgSystem) Position = VyrgSystem->MessagePosition;
}

// Runs after the base setup, because it uses Width and replaces the list layout made there.
// ColumnWidth may still come from an earlier number entry's column count, but in a single column
// it is multiplied by 0.
void TVyrMessageWindow::ResetText() {
    Lines.clear();
    Columns = 1;
    ItemCount = 0;
    ItemLeft = 14;
    CursorWidth = Width - 28;
    CurrentLine = LinePos = PenX = TextColour = 0;
    Speed = 1;
    WaitFrames = 0;
    WaitForKey = AutoClose = false;
    CancelResult = 0;
    ResultRef = {};
    NumberValue = NumberDigits = NumberVariable = 0;
    PriceCheck = false;
}

void TVyrMessageWindow::Setup() {
    if (SceneId() != TVyrgSystem::sceneMap) {
        Position = 0;
        TVyrWindow::Setup(0, 0, 320, 80, false);
    } else {
        Position = VyrgSystem ? VyrgSystem->MessagePosition : 2;
        if (VyrgSystem && VyrgSystem->MessageAvoidsParty && VyrgParty) {
            // Moves the box away from the party's height on screen. From the middle it goes to the
            // top at 120 or more, else to the bottom. A top or bottom setting changes only when
            // the party is at 112 or less, which gives the bottom, or at 152 or more, which gives
            // the top; between these it stands.
            const int32_t y = VyrgParty->ScreenY();
            if (Position == 1)
                Position = y >= 120 ? 0 : 2;
            else if (y <= 112)
                Position = 2;
            else if (y >= 152)
                Position = 0;
        }
        // Position 0, 1 or 2 puts the box at 0, 80 or 160. It opens with the animation the first
        // time only; following messages appear at once until Hide clears StaysOpen.
        TVyrWindow::Setup(0, Position * 80, 320, 80, !StaysOpen);
        StaysOpen = true;
        if (Transparent == 1) {
            // Both sheets are emptied: cells are restored from the skin, so clearing the composite
            // alone would bring parts of the frame back.
            CompositeSheet().FillRect(CompositeSheet().GetBounds(), 0);
            SkinSheet().FillRect(SkinSheet().GetBounds(), 0);
        }
    }
    ResetText();
}

void TVyrMessageWindow::SetupBattle() {
    Position = 0;
    TVyrWindow::Setup(0, 0, 320, 32, false);
    ResetText();
}

// Expands a line in two passes, variables before names, so a name can be picked by a variable. If
// variable 1 holds 3, "\N[\V[1]]" becomes "\N[3]" and then the name of actor 3. The remaining
// codes stay in the line for RunCodes. Lines past kMaxLines are dropped.
void TVyrMessageWindow::AddLine(const std::string& text) {
    if (LineCount() >= kMaxLines) return;
    // A gold code at the very start of a message opens the gold window now, together with the box.
    // When typing reaches the code, ShowGold finds the window open and returns.
    if (Lines.empty() && text.compare(0, 2, "\\$") == 0) ShowGold();
    const size_t n = text.size();
    // First pass: variables, escaped backslashes kept for the typing, half spaces.
    std::string first;
    first.reserve(n);
    for (size_t i = 0; i < n;) {
        if (text[i] == '\\' && i + 1 < n) {
            const char code = Lower(text[i + 1]);
            if (code == 'v') {
                size_t pos = i + 2;
                const int32_t id = ReadCodeNumber(text, pos);
                first += std::to_string(VyrgSystem ? VyrgSystem->GetVariable(id) : 0);
                i = pos;
                continue;
            }
            if (code == '\\') {
                first += "\\\\";
                i += 2;
                continue;
            }
            if (code == '_') {
                first.push_back('\x01');
                i += 2;
                continue;
            }
            first.push_back('\\');
            // Moves past the backslash alone, so that a two-byte character after it is still
            // copied whole.
            i += 1;
            continue;
        }
        // A lead byte brings its trail byte; one that ends the line stands alone.
        const size_t length = Lead(text, i) && i + 1 < n ? 2 : 1;
        first.append(text, i, length);
        i += length;
    }
    // Second pass: names, also right after an escaped backslash.
    std::string line;
    line.reserve(first.size());
    const size_t m = first.size();
    for (size_t i = 0; i < m;) {
        if (first[i] == '\\' && i + 1 < m && Lower(first[i + 1]) == 'n') {
            size_t pos = i + 2;
            line += ActorName(ReadCodeNumber(first, pos));
            i = pos;
            continue;
        }
        const size_t length = Lead(first, i) && i + 1 < m ? 2 : 1;
        line.append(first, i, length);
        i += length;
    }
    Lines.push_back(std::move(line));
}

void TVyrMessageWindow::AddChoice(const std::string& text) {
    // A fifth line is never shown, so it must not count as a choice either:
    // the cursor would reach a row that is not there.
    if (LineCount() >= kMaxLines) return;
    // The cursor rows begin at the first choice: after two lines of text that is 2 * 16 + 8 = 40,
    // the height at which the third line is typed. Choices must therefore come last, with no text
    // between them.
    if (ItemCount == 0) ItemTop = LineCount() * 16 + 8;
    AddLine("  " + text);
    ItemCount += 1;
}

void TVyrMessageWindow::ShowGold() {
    if (SceneId() != TVyrgSystem::sceneMap) return;
    TVyrGoldWindow& gold = *GoldWindow;
    if (gold.IsCreated() && gold.CloseStep == 0) return;
    // Takes the opposite edge from the box, so Position must be settled before this is called.
    const int32_t y = Position == 0 ? 208 : 0;
    // Closed a moment ago with no update since: it is put back fully open, so that it does not
    // visibly shut and reopen between two messages.
    if (gold.CloseStep == 1) {
        gold.Hide();
        gold.SetupAndRefresh(232, y, 88, 32, false);
    } else {
        gold.SetupAndRefresh(232, y, 88, 32, true);
    }
}

// Call it after Setup, whose reset would clear the price check and the answer handle. With
// PriceCheck set, AnswerInput refuses the first choice while the party has less gold than the
// price.
void TVyrMessageWindow::AskInn(int32_t price, TVyrgResultHandle answer) {
    PriceCheck = true;
    Price = price;
    ResultRef = answer;
    // Kept apart from the window's own fields: a message set up before the
    // interpreter's inn step would clear those and lose the rest and payment.
    innPending_ = true;
    innPrice_ = price;
    innAnswer_ = answer;
}

void TVyrMessageWindow::SetInnQuestion(int32_t price, TVyrgResultHandle answer) {
    if (price > 0) {
        AskInn(price, answer);
        return;
    }
    // With no price to pay no question is asked, so the price check and the window's answer handle
    // are left alone.
    innPending_ = true;
    innPrice_ = 0;
    innAnswer_ = answer;
}

void TVyrMessageWindow::ClearInnPending() {
    innPending_ = false;
    innPrice_ = 0;
    innAnswer_ = {};
}

void TVyrMessageWindow::SetMessageNumberInput(int32_t digits, int32_t variable) {
    // 0 digits means no number entry. Otherwise the entry opens once the text has been typed.
    NumberDigits = std::clamp(digits, 0, kMaxDigits);
    NumberVariable = variable;
}

bool TVyrMessageWindow::FaceShown() const { return VyrgSystem && VyrgSystem->FaceShown(); }

bool TVyrMessageWindow::FaceLeft() const { return FaceShown() && VyrgSystem->FaceRight == 0; }

void TVyrMessageWindow::Hide() {
    Lines.clear();
    GoldWindow->Hide();
    StaysOpen = false;
    ResultRef = {};
    TVyrWindow::Hide();
}

void TVyrMessageWindow::Close() {
    GoldWindow->Close();
    TVyrWindow::Close();
    // In battle the box disappears at once instead of shrinking. That also clears ResultRef, so an
    // answer has to be written before Close is called.
    if (SceneId() == TVyrgSystem::sceneBattle) Hide();
}

// Carries out the codes at the typing position. True means that the next character can be typed,
// false that this update is over. A backslash that is the line's last byte is not a code and gets
// typed.
bool TVyrMessageWindow::RunCodes(bool& instant) {
    const std::string& line = Lines[static_cast<size_t>(CurrentLine)];
    const size_t n = line.size();
    while (static_cast<size_t>(LinePos) + 1 < n && line[static_cast<size_t>(LinePos)] == '\\') {
        const char code = Lower(line[static_cast<size_t>(LinePos) + 1]);
        if (code == 'c' || code == 's') {
            size_t pos = static_cast<size_t>(LinePos) + 2;
            const int32_t value = ReadCodeNumber(line, pos);
            // A colour outside 0 to 19 is ignored, but a speed is brought into 1 to 20, so "\s"
            // without a number gives speed 1. Neither code costs any time.
            if (code == 'c' && value >= 0 && value < 20) TextColour = value;
            if (code == 's') Speed = std::max(1, std::min(20, value));
            LinePos = static_cast<int32_t>(pos);
            continue;
        }
        if (code == '\\') {
            LinePos += 1;  // the second one is typed
            return true;
        }
        switch (code) {
        case '!': WaitForKey = true; break;
        case '$': ShowGold(); break;
        case '.': if (!instant) WaitFrames = 15; break;
        case '|': if (!instant) WaitFrames = 60; break;
        case '<': instant = false; break;
        case '>': instant = true; break;
        case '^': AutoClose = true; break;
        default: break;
        }
        if (WaitForKey) FrameCounter = 0;
        LinePos += 2;
        // Outside instant text a code uses up an update like a typed character, and at least Speed
        // - 1 more. A longer pause set by the code itself is kept.
        if (!instant) {
            WaitFrames = std::max(WaitFrames, Speed - 1);
            return false;
        }
    }
    return true;
}

void TVyrMessageWindow::TypeText() {
    const bool shift = MultiInput && (MultiInput->Pressed & kShift);
    bool instant = TestPlayMode && shift;
    while (CurrentLine < LineCount()) {
        // Instant text ends with its line, so the flag starts afresh at position 0. It can be a
        // local because an instant line is finished within one call.
        if (LinePos == 0) instant = TestPlayMode && shift;
        if (!RunCodes(instant)) return;
        const std::string& line = Lines[static_cast<size_t>(CurrentLine)];
        const size_t n = line.size(), at = static_cast<size_t>(LinePos);
        std::string unit;
        if (at < n) {
            const uint8_t b0 = static_cast<uint8_t>(line[at]);
            size_t length = 1;
            if (IsCp932LeadByte(b0)) {
                // A lead byte that ends the line types one blank cell alone.
                length = at + 1 < n ? 2 : 1;
            } else if (at + 1 < n) {
                const uint8_t b1 = static_cast<uint8_t>(line[at + 1]);
                length = 2;
                // At speed 1 two single bytes are typed together, unless the second begins a
                // two-byte character, a code or a "$" pair, which must be met at its own start. At
                // slower speeds they go one by one, but a pair that begins with "$" stays
                // together.
                if (IsCp932LeadByte(b1) || b1 == '\\' || (b1 == '$' && b0 != '$')) length = 1;
                if (length == 2 && Speed > 1 && b0 != '$') length = 1;
            }
            unit = line.substr(at, length);
            const bool faceLeft = FaceLeft();
            if (PenX <= (FaceShown() ? 226 : 298))
                DrawText(PenX + (faceLeft ? 80 : 8), CurrentLine * 16 + 8, unit, TextColour, true);
            // Both positions advance even when the character lay beyond the right edge and was not
            // drawn, so an overlong line still comes to its end.
            LinePos += static_cast<int32_t>(length);
            PenX += 6 * static_cast<int32_t>(length);
            if (unit == "$$") PenX -= 6;
            // A half space takes 3 pixels instead of 6: a letter followed by one moves the pen 12
            // - 3 = 9.
            PenX -= 3 * static_cast<int32_t>(std::count(unit.begin(), unit.end(), '\x01'));
        }
        if (static_cast<size_t>(LinePos) >= n) {
            LinePos = PenX = 0;
            CurrentLine += 1;
        }
        if (CurrentLine >= LineCount()) {
            FrameCounter = 0;
            if (ItemCount > 0) {
                if (FaceShown()) {
                    CursorWidth = Width - 100;
                    ItemLeft = FaceLeft() ? 86 : 14;
                }
                SetInputEnabled(true);
            }
            // Leaves one update between the last character and the first look at the answer keys.
            WaitFrames = 1;
            return;
        }
        if (instant) continue;
        // Slower text waits in proportion to its bytes: at speed 3 a two-byte character waits 2 *
        // 3 / 2 = 3 updates and a single byte 3 / 2 = 1, rounded down.
        if (Speed >= 2) WaitFrames = std::max(WaitFrames, static_cast<int32_t>(unit.size()) * Speed / 2);
        return;
    }
}

// Changes the digit under the cursor in the zero-padded text of the number and reads it back.
// There is no carry: 007 with Index 0 and Up becomes 107, and Down on a 0 gives 9. Left and right
// are handled by the base window's cursor.
void TVyrMessageWindow::NumberInput() {
    std::string digits = std::to_string(NumberValue);
    if (static_cast<int32_t>(digits.size()) < NumberDigits)
        digits.insert(0, static_cast<size_t>(NumberDigits) - digits.size(), '0');
    if (Index < 0 || Index >= static_cast<int32_t>(digits.size())) return;
    const uint32_t input = RepeatedInput();
    char& d = digits[static_cast<size_t>(Index)];
    if (input & kDown) {
        PlayCursorSound();
        d = static_cast<char>('0' + (d - '0' + 9) % 10);
    } else if (input & kUp) {
        PlayCursorSound();
        d = static_cast<char>('0' + (d - '0' + 1) % 10);
    }
    NumberValue = std::stoi(digits);
}

void TVyrMessageWindow::AnswerInput() {
    const uint32_t pressed = NewlyPressed();
    if (!InputEnabled && NumberDigits > 0) {
        NumberDigits = std::min(NumberDigits, kMaxDigits);
        // One row with a column per digit. Up and down then find no other row to move to, which
        // leaves them free to change the digit.
        Columns = ItemCount = NumberDigits;
        ItemLeft = FaceLeft() ? 92 : 20;
        ItemTop = LineCount() * 16 + 8;
        // A cell is 14 pixels wide but the columns are 12 apart, so neighbouring cells overlap by
        // 2.
        CursorWidth = 6;
        ColumnWidth = 12;
        SetInputEnabled(true);
    }
    if (NumberDigits > 0 && InputEnabled) {
        NumberInput();
        if (pressed & kDecision) {
            PlaySystemSound(&TVyrgSystem::DecisionSound);
            if (VyrgSystem) VyrgSystem->SetVariable(NumberVariable, NumberValue);
            Close();
        }
        return;
    }
    if (ItemCount > 0 && InputEnabled) {
        if (pressed & kDecision) {
            if (PriceCheck && Index == 0 && (VyrgPartyInfo ? VyrgPartyInfo->Gold : 0) < Price) {
                PlaySystemSound(&TVyrgSystem::BuzzerSound);
                return;
            }
            // Choices need somewhere to put the answer; a handle whose Serial is 0 stops here.
            if (!ResultRef.Serial) throw EVyrAssertion("GameWindows");
            PlaySystemSound(&TVyrgSystem::DecisionSound);
            ResultRef.Write(static_cast<uint8_t>(Index));
            Close();
        }
        if ((pressed & kCancel) && CancelResult > 0) {
            PlaySystemSound(&TVyrgSystem::CancelSound);
            // CancelResult counts choices from 1 and 0 turns cancelling off, while the answer
            // counts from 0: a CancelResult of 2 writes 1, the second choice.
            ResultRef.Write(static_cast<uint8_t>(CancelResult - 1));
            Close();
        }
        return;
    }
    // Reached when there is neither number nor choice.
    if (AutoClose || (pressed & (kDecision | kCancel))) Close();
}

// The base update comes first, so choices have their cursor moved before the answer is read. Then
// come the gates in order: opening, timed pause, key wait, remaining text, answer. Whichever still
// holds ends the update.
void TVyrMessageWindow::Update() {
    if (!IsCreated()) return;
    TVyrWindow::Update();
    GoldWindow->Update();
    // Also true while closing, since Close puts OpenStep at 0; no text is typed and no answer
    // taken then.
    if (OpenStep < 8) return;
    if (WaitFrames > 0) {
        --WaitFrames;
        return;
    }
    if (WaitForKey) {
        if (!(NewlyPressed() & (kDecision | kCancel))) return;
        WaitForKey = false;
    }
    if (CurrentLine < LineCount()) {
        TypeText();
        return;
    }
    AnswerInput();
}

void TVyrMessageWindow::DrawNumberInput() {
    const int32_t y = LineCount() * 16 + 8;
    std::string digits = std::to_string(NumberValue);
    if (static_cast<int32_t>(digits.size()) < NumberDigits)
        digits.insert(0, static_cast<size_t>(NumberDigits) - digits.size(), '0');
    for (int32_t i = 0; i < NumberDigits && i < static_cast<int32_t>(digits.size()); ++i) {
        // A cell runs from 4 pixels left of its digit to 10 right of it, and the next digit starts
        // 12 to the right, so clearing one cell leaves the digits beside it whole.
        ContentsSheet().FillRect(ItemDrawRect(i), 0);
        TVyrWindow::DrawText(12 * i + ItemLeft, y, digits.substr(static_cast<size_t>(i), 1), 0, false);
    }
    // The cursor's cell last, so that no neighbour covers its edge.
    for (int32_t i = 0; i < NumberDigits; ++i)
        if (i != Index) DrawItemWithCursor(i, false);
    DrawItemWithCursor(Index, true);
}

void TVyrMessageWindow::Draw() {
    if (IsCreated()) {
        // The digits are rebuilt before the base draws the composite, so a changed digit shows in
        // the same frame.
        if (NumberDigits > 0 && InputEnabled) DrawNumberInput();
        TVyrWindow::Draw();
        TNimbraBoard* screen = Graphic().ScreenBoard();
        // The face is not scaled with the window, so it waits until the box is fully open and goes
        // as soon as closing starts.
        if (screen && OpenStep == 8 && CloseStep == 0 && FaceShown()) {
            TNimbraSheet& face = VyrgSystem->FaceSheet;
            screen->DrawSheet(FaceLeft() ? X + 16 : X + 256, Y + 16, face, face.GetBounds());
        }
        // The arrow asks for a key press, so it is left out for choices, number entry and boxes
        // that close by themselves. FrameCounter is set to 0 when such a wait begins, which makes
        // the arrow start in its visible phase.
        if (!InputEnabled && FrameCounter / 20 % 2 == 0 && NumberDigits == 0 && !AutoClose &&
            (WaitForKey || CurrentLine >= LineCount()))
            Graphic().DrawDownArrow(X + Width / 2 - 8, Y + Height - 8);
    }
    GoldWindow->Draw();
}

void TVyrMessageWindow::CheckGameOver() {
    if (VyrFieldScene) VyrFieldScene->CheckGameOver();
}
