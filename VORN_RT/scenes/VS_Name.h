#pragma once
// The name-entry scene: a hero's name typed from a grid of characters. The
// screen shows the hero's face, the name in twelve one-byte cells and a
// 10 x 9 grid with two pages (letters, and symbols with the renderer's "$"
// glyphs); "<Done>" stores a non-empty name as the hero's and returns to the
// map.
//
// The event command fills the set-up (hero, first page, whether to start
// from the current name) through the scene port, which the message window
// answers here, then switches to the scene; it starts on its first update
// and resets when it leaves. An unknown hero raises the hero list's error,
// a face set that cannot be read the image loader's, naming the file.
//
// Names are bytes of the double-byte code page. A character is a lead byte
// with its trail, "$" with the byte after it, or one byte; a name holds at
// most 12 bytes and is only ever cut between characters. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Base.h"

// One cell of the character table: a text, a text of the string table (the
// buttons), or nothing (the right half of a button, where the cursor never
// rests).
struct TVyrNameEntry {
    const char* Text = nullptr;
    int32_t TextId = 0;

    bool IsNone() const { return Text == nullptr && TextId == 0; }
    std::string Get() const;
};

inline constexpr int32_t kNameColumns = 10, kNameRows = 9, kNamePages = 2;
// Page-major, then row-major: page x 90 + row x 10 + column.
extern const std::array<TVyrNameEntry, kNamePages * kNameRows * kNameColumns> VyrNameTable;
// The entry of a cell; nothing outside the table.
const TVyrNameEntry& NameEntryAt(int32_t page, int32_t column, int32_t row);

// The bytes of Text up to its first Limit, cut after the last whole
// character that fits.
std::string CutName(const std::string& text, size_t limit);
// Text without its last whole character (empty stays empty).
std::string WithoutLastCharacter(const std::string& text);

// The name being typed, one 8-pixel cell per byte from x 48; empty cells
// show "_" and the cursor stands on the first of them.
class TVyrNameViewWindow : public TVyrWindow {
public:
    static constexpr int32_t kMaxBytes = 12;
    static constexpr int32_t kCellLeft = 48, kCellWidth = 8;

    // Opened at once with the cursor shown and an empty name.
    void Prepare();
    // Keeps at most kMaxBytes, moves the cursor behind the name and redraws.
    void SetName(const std::string& text);
    void Refresh() override;

    std::string Name;
};

// The character grid of one page; the cursor moves with the auto-repeat
// directions, wraps at the edges and skips the right halves of the buttons.
class TVyrNameInputWindow : public TVyrWindow {
public:
    static constexpr int32_t kPageColumn = 6, kDoneColumn = 8, kButtonRow = 8;

    void Prepare();
    void SetPage(int32_t page);
    void MoveCursor(int32_t column, int32_t row);
    // The entry under the cursor on the page shown.
    const TVyrNameEntry& Selected() const { return NameEntryAt(Page, Column, Row); }

    void Refresh() override;
    void Update() override;

    int32_t Column = 0;
    int32_t Row = 0;
    int32_t Page = 0;
};

class TVyrNameScene : public TVyrScene {
public:
    TVyrNameScene();
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    bool Started = false;
    std::unique_ptr<TVyrWindow> FaceWindow;
    std::unique_ptr<TVyrNameViewWindow> NameView;
    std::unique_ptr<TVyrNameInputWindow> Grid;
    TNimbraSheet Face;
    // The set-up, cleared by Reset.
    int32_t HeroId = 0;
    int32_t Page = 0;
    bool StartWithName = false;

private:
    void Start();
    void Leave();
    void Decide();
};

extern TVyrNameScene* VyrNameScene;
