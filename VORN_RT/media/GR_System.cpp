#include "VORN_RT/media/GR_System.h"

#include <cstdio>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/resources/ExFont.h"

// ---- Font-name fields -------------------------------------------------------

// The two face names live in one data object of fixed layout that the font
// changer finds in the executable file by the 12 bytes in front of the first
// text and rewrites in place: a 32-bit -1, the 32-bit length, the text, a zero
// byte and zero bytes up to the next multiple of 4. The object is volatile so
// that every read goes to the (possibly patched) bytes the program was loaded
// with, and kept by the linker in a section of its own, after the code and the
// constant data, far enough into the file for the changer's search.
extern "C" {
__attribute__((used, section("vorn_fontnames"), aligned(4))) volatile uint8_t VornFontFields[FontFieldsSize] = {
    // The end of the preceding data: a mark of our own that makes the
    // changer's 12-byte signature unique in the file.
    'V', 'R', 'F', 'N',
    // First field: -1, length 6, "Zandel" and seven blanks in a room of 14.
    0xFF, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0,
    'Z', 'a', 'n', 'd', 'e', 'l', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0,
    // Second field: -1, length 7, "Zandelg" and two blanks in a room of 10.
    0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0,
    'Z', 'a', 'n', 'd', 'e', 'l', 'g', ' ', ' ', 0, 0, 0,
};
}

std::string FontFieldName(int field)
{
    const size_t offset = field == 0 ? FontField1Offset : FontField2Offset;
    const size_t room = field == 0 ? FontField1Room : FontField2Room;
    // The room up to its first zero byte, not the stored length: the changer
    // writes longer names and leaves the lengths alone.
    std::string name;
    for (size_t i = 0; i < room; ++i) {
        const char c = static_cast<char>(VornFontFields[offset + i]);
        if (c == 0)
            break;
        name.push_back(c);
    }
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// ---- The system graphic ------------------------------------------------------

namespace {

// The face the glyph board starts with, before the system record chooses one.
const char* const InitialFace = "MS Gothic    ";

std::string WithoutTrailingBlanks(std::string name)
{
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// Colour numbers come from event data: negative ones still pick a cell.
int32_t NonNegativeMod(int32_t value, int32_t divisor)
{
    const int32_t m = value % divisor;
    return m < 0 ? m + divisor : m;
}

void PutIndex(TNimbraSheet& target, int32_t x, int32_t y, uint8_t index)
{
    if (x >= 0 && y >= 0 && x < target.Width() && y < target.Height())
        target.ScanLine(y)[x] = index;
}

bool IsAsciiLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The four double-byte punctuation marks that may take the last cell of a line.
bool IsLineEndPunctuation(uint8_t lead, uint8_t trail)
{
    return lead == 0x81 && trail >= 0x41 && trail <= 0x44;
}

}  // namespace

TVyrSystemGraphic::TVyrSystemGraphic(std::unique_ptr<TGlyphRasterizer> rasterizer)
    : GlyphBoard(rasterizer ? std::move(rasterizer) : CreateFontRasterizer())
{
    System.SetSize(160, 80);
    Glyphs.SetSize(ExFontWidth, ExFontHeight);
    System2.SetSize(80, 96);
    System2.Transparent = true;
    TranslucentGauge.SetSize(80, 16);
    TranslucentGauge.Transparent = true;
    TranslucentGauge.Opacity = 96;
    Frame.SetSize(320, 240);
    Frame.Transparent = true;
    RegisterExFont();
    Glyphs.LoadFromResourceName(HInstance, "EXFONT", true);
    GlyphBoard.SetFace(WithoutTrailingBlanks(InitialFace), TGlyphFaceRole::Gothic);

    pictograms_ = std::make_unique<TGlyphMask[]>(52);
    for (int g = 0; g < 52; ++g)
        for (int y = 0; y < GlyphCellSize; ++y)
            for (int x = 0; x < GlyphCellSize; ++x)
                if (Glyphs.ColorTable[Glyphs.ScanLine(g / 13 * 12 + y)[g % 13 * 12 + x]] != 0)
                    pictograms_[static_cast<size_t>(g)].Set(x, y);
}

void TVyrSystemGraphic::Load(const std::string& systemName, const std::string& system2Name,
                             const std::string& frameName)
{
    System.LoadFromFile(FindAssetFile(systemName, "System", ImageExtensions), true);
    const std::string system2 = FindAssetFile(system2Name, "System2", ImageExtensions);
    System2.LoadFromFile(system2, true);
    TranslucentGauge.LoadFromFileAt(system2, {0, 64}, true);
    if (frameName.empty())
        Frame.Clear();
    else
        Frame.LoadFromFile(FindAssetFile(frameName, "Frame", ImageExtensions), true);
}

void TVyrSystemGraphic::SetFont(int32_t choice)
{
    FontChoice = choice;
    if (choice == 0)
        GlyphBoard.SetFace(FontFieldName(0), TGlyphFaceRole::Gothic);
    else
        GlyphBoard.SetFace(FontFieldName(1), TGlyphFaceRole::Mincho);
}

TColor TVyrSystemGraphic::BackgroundColor() const
{
    const TPaletteEntry& e = System.Palette[System.ScanLine(32)[0]];
    return RGBColor(e.Red, e.Green, e.Blue);
}

const TGlyphMask& TVyrSystemGraphic::PictogramMask(uint8_t c)
{
    int index;
    if (c >= 'A' && c <= 'M')
        index = c - 'A';
    else if (c >= 'N' && c <= 'Z')
        index = 13 + (c - 'N');
    else if (c >= 'a' && c <= 'm')
        index = 26 + (c - 'a');
    else
        index = 39 + (c - 'n');
    return pictograms_[static_cast<size_t>(index)];
}

void TVyrSystemGraphic::PaintGlyph(TNimbraSheet& target, int32_t x, int32_t y, const TGlyphMask& mask, int32_t cx,
                                   int32_t cy, uint8_t shadow)
{
    for (int i = 0; i < GlyphCellSize; ++i)
        for (int j = 0; j < GlyphCellSize; ++j) {
            if (!mask.At(j, i))
                continue;
            if (shadow != 0)
                PutIndex(target, x + 1 + j, y + 3 + i, shadow);
            PutIndex(target, x + j, y + 2 + i, System.ScanLine(cy + i)[cx + j]);
        }
}

void TVyrSystemGraphic::DrawText(TNimbraSheet& target, int32_t x, int32_t y, const std::string& text, int32_t color)
{
    const int32_t cx = NonNegativeMod(color, 10) * 16 + 2;
    const int32_t cy = 52 + NonNegativeMod(color / 10, 2) * 16;
    const uint8_t shadow = System.ScanLine(32)[16];
    static const TGlyphMask blank{};
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        const uint8_t b = static_cast<uint8_t>(text[pos]);
        if (b == 0x01) {
            pos += 1;
            x += 3;
            continue;
        }
        const TGlyphMask* mask = &blank;
        int32_t length = 1;  // cells of 6 pixels
        size_t consumed = 1;
        bool lineEnd = false;
        if (IsCp932LeadByte(b)) {
            if (pos + 1 < n) {
                const uint8_t trail = static_cast<uint8_t>(text[pos + 1]);
                mask = &GlyphBoard.Double(b, trail);
                lineEnd = IsLineEndPunctuation(b, trail);
                length = 2;
                consumed = 2;
            }
            // A lead byte that ends the text is one blank cell.
        } else if (b == '$' && pos + 1 < n && IsAsciiLetter(static_cast<uint8_t>(text[pos + 1]))) {
            mask = &PictogramMask(static_cast<uint8_t>(text[pos + 1]));
            length = 2;
            consumed = 2;
        } else if (b == '$' && pos + 1 < n && text[pos + 1] == '$') {
            mask = &GlyphBoard.Single('$');
            consumed = 2;
        } else {
            mask = &GlyphBoard.Single(b);
        }
        const int64_t edge = static_cast<int64_t>(x) + 6 * length + 6;
        if (edge < target.Width() || (edge == target.Width() && lineEnd))
            PaintGlyph(target, x, y, *mask, cx, cy, shadow);
        pos += consumed;
        x += 6 * length;
    }
}

void TVyrSystemGraphic::DrawWindow(TNimbraSheet& target, int32_t x, int32_t y, int32_t width, int32_t height)
{
    DrawWindowBack(target, x, y, width, height);
    DrawWindowFrame(target, x, y, width, height);
}

void TVyrSystemGraphic::DrawWindowBack(TNimbraSheet& target, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    for (int32_t i = 0; i < height; ++i) {
        const int32_t ty = y + i;
        if (ty < 0 || ty >= target.Height())
            continue;
        const int32_t sy = WindowBackMode == 0 ? static_cast<int32_t>(32LL * i / height) : i % 32;
        const uint8_t* src = System.ScanLine(sy);
        uint8_t* dst = target.ScanLine(ty);
        for (int32_t j = 0; j < width; ++j) {
            const int32_t tx = x + j;
            if (tx < 0 || tx >= target.Width())
                continue;
            dst[tx] = src[WindowBackMode == 0 ? static_cast<int32_t>(32LL * j / width) : j % 32];
        }
    }
}

namespace {

// The edge pieces, corners and (for the cursor) the inner fill of a 32x32
// skin block at (BX, BY): an odd position takes the piece at offset 16, an
// even one the piece at offset 8.
void DrawSkinBlock(TNimbraSheet& target, TNimbraSheet& skin, int32_t bx, int32_t by, int32_t x, int32_t y,
                   int32_t width, int32_t height, bool fill)
{
    auto piece = [&](int32_t tx, int32_t ty, int32_t ox, int32_t oy) {
        target.Draw(tx, ty, skin, Bounds(bx + ox, by + oy, 8, 8));
    };
    const int32_t across = (width + 7) / 8 - 2;
    const int32_t down = (height + 7) / 8 - 2;
    auto offset = [](int32_t i) { return i % 2 == 1 ? 16 : 8; };
    if (fill)
        for (int32_t i = 1; i <= down; ++i)
            for (int32_t j = 1; j <= across; ++j)
                piece(x + 8 * j, y + 8 * i, offset(j), offset(i));
    for (int32_t i = 1; i <= across; ++i) {
        piece(x + 8 * i, y, offset(i), 0);
        piece(x + 8 * i, y + height - 8, offset(i), 24);
    }
    for (int32_t i = 1; i <= down; ++i) {
        piece(x, y + 8 * i, 0, offset(i));
        piece(x + width - 8, y + 8 * i, 24, offset(i));
    }
    piece(x, y, 0, 0);
    piece(x + width - 8, y, 24, 0);
    piece(x, y + height - 8, 0, 24);
    piece(x + width - 8, y + height - 8, 24, 24);
}

}  // namespace

void TVyrSystemGraphic::DrawWindowFrame(TNimbraSheet& target, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width < 8 || height < 8)
        return;
    System.Transparent = true;
    DrawSkinBlock(target, System, 32, 0, x, y, width, height, false);
}

void TVyrSystemGraphic::DrawCursor(TNimbraSheet& target, const TRect& rect, int32_t frame)
{
    const int32_t width = rect.Width(), height = rect.Height();
    if (width < 8 || height < 8)
        return;
    System.Transparent = true;
    DrawSkinBlock(target, System, 64 + 32 * frame, 0, rect.Left, rect.Top, width, height, true);
}

void TVyrSystemGraphic::DrawUpArrow(int32_t x, int32_t y)
{
    if (!Screen)
        return;
    System.Transparent = true;
    Screen->DrawSheet(x, y, System, Bounds(40, 8, 16, 8));
}

void TVyrSystemGraphic::DrawDownArrow(int32_t x, int32_t y)
{
    if (!Screen)
        return;
    System.Transparent = true;
    Screen->DrawSheet(x, y, System, Bounds(40, 16, 16, 8));
}

void TVyrSystemGraphic::DrawEquipArrow(int32_t x, int32_t y, int32_t kind, int32_t frame)
{
    if (!Screen)
        return;
    System.Transparent = true;
    Screen->DrawSheet(x, y, System, Bounds(128 + 8 * frame, 8 * kind, 8, 8));
}

void TVyrSystemGraphic::DrawVehicleShadow(int32_t x, int32_t y, int32_t alpha)
{
    if (!Screen)
        return;
    System.Transparent = true;
    System.Opacity = alpha / 4;
    Screen->DrawSheet(x, y, System, Bounds(128, 32, 16, 16));
    Screen->DrawSheet(x, y, System, Bounds(144, 32, 16, 16));
    System.Opacity = 255;
}

void TVyrSystemGraphic::DrawTimer(int32_t x, int32_t y, int32_t frames)
{
    if (!Screen)
        return;
    System.Transparent = true;
    const int32_t seconds = frames / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d", seconds / 60, seconds % 60);
    for (int i : {0, 1, 3, 4}) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            Screen->DrawSheet(x + 8 * i, y, System, Bounds(32 + 8 * (c - '0'), 32, 8, 16));
    }
    // The colon blinks once a second.
    if (frames % 60 >= 30)
        Screen->DrawSheet(x + 16, y, System, Bounds(112, 32, 8, 16));
}

void TVyrSystemGraphic::DrawGaugeFrom(TNimbraSheet& sheet, int32_t row, int32_t x, int32_t y, int32_t value)
{
    Screen->DrawSheet(x - 16, y, sheet, Bounds(0, row, 16, 16));
    Screen->StretchDrawSheet(Bounds(x, y, 25, 16), sheet, Bounds(16, row, 16, 16));
    Screen->DrawSheet(x + 25, y, sheet, Bounds(32, row, 16, 16));
    if (value > 24)
        Screen->StretchDrawSheet(Bounds(x, y, value, 16), sheet, Bounds(64, row, 16, 16));
    else if (value > 0)
        Screen->StretchDrawSheet(Bounds(x, y, value, 16), sheet, Bounds(48, row, 16, 16));
}

void TVyrSystemGraphic::DrawGauge(int32_t x, int32_t y, int32_t value, int32_t kind)
{
    if (Screen)
        DrawGaugeFrom(System2, 32 + 16 * kind, x, y, value);
}

void TVyrSystemGraphic::DrawGaugeTranslucent(int32_t x, int32_t y, int32_t value, int32_t /*kind*/)
{
    if (Screen)
        DrawGaugeFrom(TranslucentGauge, 0, x, y, value);
}

void TVyrSystemGraphic::DrawSystem2Anim(int32_t x, int32_t y, int32_t time, int32_t row)
{
    if (!Screen)
        return;
    const int32_t k = (time / 20) % 4;
    const int32_t frame = k == 0 ? 0 : k == 2 ? 2 : 1;
    Screen->DrawSheet(x, y, System2, Bounds(16 * frame, row, 16, 16));
}

void TVyrSystemGraphic::DrawSystem2AnimA(int32_t x, int32_t y, int32_t time)
{
    DrawSystem2Anim(x, y, time, 0);
}

void TVyrSystemGraphic::DrawSystem2AnimB(int32_t x, int32_t y, int32_t time)
{
    DrawSystem2Anim(x, y, time, 16);
}

void TVyrSystemGraphic::DrawBigNumber(int32_t x, int32_t y, int32_t value)
{
    if (!Screen)
        return;
    const std::string text = std::to_string(value);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9')
            Screen->DrawSheet(x + 8 * static_cast<int32_t>(i), y, System2, Bounds(8 * (text[i] - '0'), 80, 8, 16));
}

void TVyrSystemGraphic::DrawFrameOverlay()
{
    if (Screen)
        Screen->DrawSheet(0, 0, Frame, Frame.GetBounds());
}
