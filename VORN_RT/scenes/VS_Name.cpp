/*
 * Lets a hero's name be typed from a paged character table. SetupNameEntry stores the request in
 * the scene, the first Update runs Start, and from then on Update moves the grid cursor before it
 * looks at the decision and cancel keys. The typed text lives in the name view and the chosen cell
 * in the grid; Decide joins the two. Storing the name ends in Leave, whose Reset wipes the
 * request. Lengths count bytes, and one character may take two.
 */
#include "VORN_RT/scenes/VS_Name.h"

#include <algorithm>

#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/platform/Glyph.h"
#include "VORN_RT/resources/StringTable.h"

TVyrNameScene* VyrNameScene = nullptr;

namespace {

constexpr uint32_t kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kDecision = 1u << 4, kCancel = 1u << 5;

// Reads as no keys while MultiInput is null, so callers need no check of their own.
uint32_t Triggered() { return MultiInput ? MultiInput->Triggered : 0; }
uint32_t Repeated() { return MultiInput ? MultiInput->Repeated : 0; }

// Takes the getter rather than the sound, so the sound is looked up when it plays; without a
// VyrgSystem the call is silent.
void PlaySystemSound(const TVyrSound& (TVyrgSystem::*sound)() const) {
    if (VyrgSystem) VyrgSystem->PlaySound((VyrgSystem->*sound)());
}

// The byte length of the character that starts at Pos.
size_t CharacterLength(const std::string& text, size_t pos) {
    // The cast matters because char may be signed. A lead byte or "$" at the very end has no
    // partner and counts as one byte, so a position plus its length never passes the end of the
    // text.
    const uint8_t b = static_cast<uint8_t>(text[pos]);
    const bool pairs = IsCp932LeadByte(b) || b == '$';
    return pairs && pos + 1 < text.size() ? 2 : 1;
}

// The grid's text column of a cell: the right half stands 6 pixels apart.
int32_t CellX(int32_t column) { return 24 * column + (column > 4 ? 14 : 8); }
int32_t CellY(int32_t row) { return 16 * row + 8; }

constexpr TVyrNameEntry T(const char* text) { return {text, 0}; }
// Text stays null here, so the label is loaded when Get is called and not while the table is
// built.
constexpr TVyrNameEntry R(int32_t id) { return {nullptr, id}; }
constexpr TVyrNameEntry B = {" ", 0};  // a blank
constexpr TVyrNameEntry N = {};        // the right half of a button

}  // namespace

// clang-format off
const std::array<TVyrNameEntry, kNamePages * kNameRows * kNameColumns> VyrNameTable = {
    // the letters
    T("A"), T("B"), T("C"), T("D"), T("E"), T("a"), T("b"), T("c"), T("d"), T("e"),
    T("F"), T("G"), T("H"), T("I"), T("J"), T("f"), T("g"), T("h"), T("i"), T("j"),
    T("K"), T("L"), T("M"), T("N"), T("O"), T("k"), T("l"), T("m"), T("n"), T("o"),
    T("P"), T("Q"), T("R"), T("S"), T("T"), T("p"), T("q"), T("r"), T("s"), T("t"),
    T("U"), T("V"), T("W"), T("X"), T("Y"), T("u"), T("v"), T("w"), T("x"), T("y"),
    T("Z"), B,      B,      B,      B,      T("z"), B,      B,      B,      B,
    T("0"), T("1"), T("2"), T("3"), T("4"), T("5"), T("6"), T("7"), T("8"), T("9"),
    B,      B,      B,      B,      B,      B,      B,      B,      B,      B,
    B,      B,      B,      B,      B,      B,      R(kNameSymbolPageText), N, R(kNameDoneText), N,
    // the symbols
    T("!"), T("?"), T(","), T("."), T("/"), T("$F"), T("$G"), T("$H"), T("$I"), T("$J"),
    T(":"), T(";"), T("("), T(")"), T("@"), T("$K"), T("$L"), T("$M"), T("$N"), B,
    T("["), T("]"), T("{"), T("}"), T("*"), T("$O"), T("$P"), T("$Q"), T("$R"), T("$S"),
    T("+"), T("-"), T("^"), T("%"), T("#"), T("$T"), T("$U"), T("$V"), T("$W"), T("$X"),
    T("`"), T("~"), T("\""), T("'"), T("="), T("$Y"), T("$Z"), B,     B,      B,
    T("&"), T("|"), T("_"), T("\\"), B,     T("$C"), T("$o"), T("$a"), T("$b"), T("$c"),
    T("$s"), T("$t"), T("$u"), T("$v"), B,   T("$D"), T("$E"), T("$p"), T("$q"), T("$r"),
    T("$w"), T("$x"), T("$y"), T("$z"), B,   B,      B,      B,      B,      B,
    B,      B,      B,      B,      B,      B,      R(kNameLetterPageText), N, R(kNameDoneText), N,
};
// clang-format on

std::string TVyrNameEntry::Get() const {
    if (Text) return Text;
    return TextId != 0 ? LoadResString(TextId) : std::string();
}

// An outside cell answers with the static empty entry, so the reference stays valid. Page 1, row
// 8, column 6 gives (1 * 9 + 8) * 10 + 6 = 176, the button back to the letters.
const TVyrNameEntry& NameEntryAt(int32_t page, int32_t column, int32_t row) {
    static const TVyrNameEntry none;
    if (page < 0 || page >= kNamePages || column < 0 || column >= kNameColumns || row < 0 || row >= kNameRows)
        return none;
    return VyrNameTable[static_cast<size_t>((page * kNameRows + row) * kNameColumns + column)];
}

// Steps over whole characters and stops before the first that would pass the limit: "AB$F" with
// limit 3 ends at 1, then 2, then would reach 4, so "AB" is returned.
std::string CutName(const std::string& text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + CharacterLength(text, end);
        if (next > limit) break;
        end = next;
    }
    return text.substr(0, end);
}

// Walks from the front, because a byte seen from the back does not tell whether it is the second
// half of a pair. In "A$F" the characters start at 0 and 1, so "A" remains.
std::string WithoutLastCharacter(const std::string& text) {
    size_t last = 0;
    for (size_t pos = 0; pos < text.size(); pos += CharacterLength(text, pos)) last = pos;
    return text.substr(0, last);
}

// ---- the name view

void TVyrNameViewWindow::Prepare() {
    Setup(96, 40, 192, 32, false);
    SetActive(true);
    ItemLeft = kCellLeft;
    ItemTop = 8;
    CursorWidth = kCellWidth;
    CursorHeight = 16;
    // The window has a single item; its cursor is moved by changing ItemLeft, not Index.
    ItemCount = 1;
    Name.clear();
}

// The cursor position comes from the cut name, so it stays in range: 3 bytes give 48 + 8 * 3 = 72,
// a full name 144, just behind the last cell.
void TVyrNameViewWindow::SetName(const std::string& text) {
    Name = CutName(text, kMaxBytes);
    ItemLeft = kCellLeft + kCellWidth * static_cast<int32_t>(Name.size());
    Refresh();
}

// A two-byte character goes to DrawText in one piece and takes two cells; the underscores then
// start at the byte length of the name.
void TVyrNameViewWindow::Refresh() {
    TVyrWindow::Refresh();
    size_t pos = 0;
    while (pos < Name.size()) {
        const size_t length = CharacterLength(Name, pos);
        DrawText(kCellLeft + kCellWidth * static_cast<int32_t>(pos), 8, Name.substr(pos, length), 0, true);
        pos += length;
    }
    for (size_t cell = Name.size(); cell < static_cast<size_t>(kMaxBytes); ++cell)
        DrawText(kCellLeft + kCellWidth * static_cast<int32_t>(cell), 8, "_", 0, true);
    // The cursor does not blink here: it comes back with the picture at once.
    DrawItemWithCursor(Index, true);
}

// ---- the grid

void TVyrNameInputWindow::Prepare() {
    Setup(32, 72, 256, 160, false);
    SetInputEnabled(true);
    ItemLeft = 8;
    ItemTop = 8;
    CursorWidth = 12;
    CursorHeight = 16;
    ItemCount = 1;
    Column = Row = Page = 0;
}

// Column and Row stay as they are. Both pages have their buttons in the same cells, so a switch by
// the page button leaves the cursor on that button.
void TVyrNameInputWindow::SetPage(int32_t page) {
    Page = page;
    Refresh();
}

void TVyrNameInputWindow::Refresh() {
    TVyrWindow::Refresh();
    for (int32_t row = 0; row < kNameRows; ++row)
        for (int32_t column = 0; column < kNameColumns; ++column) {
            const TVyrNameEntry& entry = NameEntryAt(Page, column, row);
            if (!entry.IsNone()) DrawText(CellX(column), CellY(row), entry.Get(), 0, true);
        }
}

// The move is worked out on copies, so MoveCursor gets one finished position and a frame without a
// move makes no sound.
void TVyrNameInputWindow::Update() {
    TVyrWindow::Update();
    const uint32_t input = Repeated();
    int32_t column = Column, row = Row;
    if (input & kDown) row = (row + 1) % kNameRows;
    // Adding one less than the row count steps back without a negative remainder: row 0 gives (0 +
    // 8) % 9 = 8.
    if (input & kUp) row = (row + kNameRows - 1) % kNameRows;
    if (input & kRight) column = (column + 1) % kNameColumns;
    if (input & kLeft) column = (column + kNameColumns - 1) % kNameColumns;
    // A sideways move goes on past the empty half of a button: right from 6 gives 7, then 8; left
    // from 0 gives 9, then 8. A vertical move into column 7 is left to the last line, which steps
    // back to 6.
    if (NameEntryAt(Page, column, row).IsNone()) {
        if (input & kRight) column = (column + 1) % kNameColumns;
        if (input & kLeft) column = (column + kNameColumns - 1) % kNameColumns;
        if (NameEntryAt(Page, column, row).IsNone()) column = (column + kNameColumns - 1) % kNameColumns;
    }
    if (column == Column && row == Row) return;
    PlaySystemSound(&TVyrgSystem::CursorSound);
    MoveCursor(column, row);
}

void TVyrNameInputWindow::MoveCursor(int32_t column, int32_t row) {
    Column = std::clamp(column, 0, kNameColumns - 1);
    Row = std::clamp(row, 0, kNameRows - 1);
    // Has to run while ItemLeft and ItemTop still describe the old cell.
    DrawItemWithCursor(Index, false);
    ItemLeft = CellX(Column);
    ItemTop = CellY(Row);
    const std::string text = Selected().Get();
    // A leading '<' marks a button label, which gets the wide cursor. The table has no '<' among
    // its plain characters.
    CursorWidth = !text.empty() && text[0] == '<' ? 36 : 12;
    SetActive(true);
}

// ---- the scene

// The event command's set-up; the scene reads it when it starts.
void TVyrMessageWindow::SetupNameEntry(int32_t actorId, int32_t firstPage, bool showName) {
    if (!VyrNameScene) return;
    VyrNameScene->HeroId = actorId;
    VyrNameScene->Page = firstPage;
    VyrNameScene->StartWithName = showName;
}

TVyrNameScene::TVyrNameScene()
    : FaceWindow(std::make_unique<TVyrWindow>()),
      NameView(std::make_unique<TVyrNameViewWindow>()),
      Grid(std::make_unique<TVyrNameInputWindow>()) {
    Face.SetSize(48, 48);
    Face.Transparent = true;
    TVyrNameScene::Reset();
}

// Clears the request too, so it must not run between SetupNameEntry and the first Update.
void TVyrNameScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    FaceWindow->Hide();
    NameView->Hide();
    Grid->Hide();
    Face.Clear();
    HeroId = 0;
    Page = 0;
    StartWithName = false;
}

void TVyrNameScene::Start() {
    // Looked up first, so an unknown hero raises before the screen is cleared or Started is set.
    TVyrgPlayerItem& hero = VyrgPlayer->ItemById(HeroId);
    // A negative index or an empty name leaves the sheet cleared.
    LoadFaceCell(Face, hero.GetFaceName(), hero.GetFaceIndex());
    Face.Transparent = true;
    Screen().Clear();
    Present();
    Started = true;
    // The command passes any number, and the page indexes the table.
    Page = std::clamp(Page, 0, kNamePages - 1);
    FaceWindow->Setup(32, 8, 64, 64, false);
    // Prepare empties the name and puts the grid on page 0, so SetPage and SetName have to follow
    // it.
    NameView->Prepare();
    Grid->Prepare();
    Grid->SetPage(Page);
    NameView->SetName(StartWithName ? hero.GetName() : std::string());
    FadeIn(20);
}

// Reset clears Started, which is how Update learns after Decide that the scene is over.
void TVyrNameScene::Leave() {
    FadeOut(20);
    Screen().Clear();
    Present();
    Reset();
    VyrgSystem->SceneId = TVyrgSystem::sceneMap;
}

void TVyrNameScene::Update() {
    if (!Started) Start();
    FaceWindow->Update();
    NameView->Update();
    Grid->Update();
    if (Triggered() & kDecision) {
        Decide();
        // A cancel key in the same frame must not act on a scene that has just been reset.
        if (!Started) return;
    }
    if (Triggered() & kCancel) {
        PlaySystemSound(&TVyrgSystem::CancelSound);
        if (!NameView->Name.empty()) NameView->SetName(WithoutLastCharacter(NameView->Name));
    }
}

void TVyrNameScene::Decide() {
    TVyrgPlayerItem& hero = VyrgPlayer->ItemById(HeroId);
    const std::string& name = NameView->Name;
    if (Grid->Column == TVyrNameInputWindow::kDoneColumn && Grid->Row == TVyrNameInputWindow::kButtonRow) {
        PlaySystemSound(&TVyrgSystem::DecisionSound);
        // Done on an empty name brings back the hero's current name and stays; another press can
        // then store it.
        if (name.empty()) {
            NameView->SetName(hero.GetName());
            return;
        }
        hero.SetName(name);
        Leave();
        return;
    }
    if (Grid->Column == TVyrNameInputWindow::kPageColumn && Grid->Row == TVyrNameInputWindow::kButtonRow) {
        PlaySystemSound(&TVyrgSystem::DecisionSound);
        // Toggles between 0 and 1, which relies on the clamp in Start.
        Page = 1 - Page;
        Grid->SetPage(Page);
        return;
    }
    // From 11 bytes on even a one-byte cell is refused, so an accepted two-byte glyph always fits:
    // 10 + 2 = 12.
    if (name.size() > 10) {
        PlaySystemSound(&TVyrgSystem::BuzzerSound);
        return;
    }
    PlaySystemSound(&TVyrgSystem::DecisionSound);
    NameView->SetName(name + Grid->Selected().Get());
    if (NameView->Name.size() == static_cast<size_t>(TVyrNameViewWindow::kMaxBytes))
        Grid->MoveCursor(TVyrNameInputWindow::kDoneColumn, TVyrNameInputWindow::kButtonRow);
}

void TVyrNameScene::Draw() {
    if (!Started) return;
    TNimbraBoard& screen = Screen();
    screen.FillRect(Rect(0, 0, 320, 240), VyrgSystem->Graphic().BackgroundColor());
    FaceWindow->Draw();
    NameView->Draw();
    Grid->Draw();
    // Stands 8 pixels inside the face window at 32, 8.
    screen.DrawSheet(40, 16, Face, Face.GetBounds());
}
