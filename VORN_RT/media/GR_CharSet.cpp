/*
 * Caches character sheets by name and blits single 24x32 frames out of them. Names, Sheets and
 * Marks are parallel vectors under one index, which Acquire hands out and Draw takes back.
 * ClearMarks, a round of Acquire calls and then Trim drop entries that round did not ask for; Trim
 * can shift indices, so take them again afterwards. ColorKey, OpacityLevel and Grey are read at
 * each Draw, so set them before it.
 */
#include "VORN_RT/media/GR_CharSet.h"

#include <algorithm>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/Glyph.h"

bool SameAssetName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const uint8_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
        // Lead and trail byte are matched as a pair and skipped together, so the trail byte does
        // not reach the case folding below. A lead byte at the very end has no partner and is
        // compared as a single byte.
        if (IsCp932LeadByte(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        auto fold = [](uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; };
        if (fold(x) != fold(y))
            return false;
    }
    return true;
}

namespace {

// A frame corner taken in 64 bits: any value past this lies as far outside
// the 288x256 sheet as the exact one, and its rectangle stays in range.
int32_t FrameCorner(int64_t v)
{
    constexpr int64_t far = int64_t{1} << 24;
    return static_cast<int32_t>(std::clamp(v, -far, far));
}

}  // namespace

TRect CharFrameRect(int32_t charIndex, int32_t direction, int32_t pattern)
{
    // Patterns 0 to 3 step through columns 0, 1, 2, 1; an unknown direction falls back to row 0.
    const int64_t p = pattern == 3 ? 1 : pattern;
    const int64_t row = direction >= 0 && direction <= 3 ? direction : 0;
    // Character 5, direction 2, pattern 3 gives left 72 + 24 = 96 and top 128 + 64 = 192.
    return Bounds(FrameCorner(int64_t{charIndex % 4} * 72 + p * 24), FrameCorner(int64_t{charIndex / 4} * 128 + 32 * row),
                  24, 32);
}

void TVyrCharSetGraphic::Clear()
{
    Sheets.clear();
    Names.clear();
    Marks.clear();
    ColorKey = false;
    OpacityLevel = 0;
    Grey = false;
}

int32_t TVyrCharSetGraphic::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameAssetName(Names[i], name))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TVyrCharSetGraphic::Acquire(const std::string& name, bool /*flag*/)
{
    if (int32_t index = IndexOf(name); index >= 0) {
        Marks[static_cast<size_t>(index)] = 1;
        return index;
    }
    // The entry is in all three vectors before the load starts, so a load error leaves them
    // equally long, and a later Acquire of that name returns it without loading again.
    Names.push_back(name);
    Marks.push_back(1);
    Sheets.push_back(std::make_unique<TNimbraSheet>());
    TNimbraSheet& sheet = *Sheets.back();
    sheet.SetSize(CharSetWidth, CharSetHeight);
    sheet.LoadFromFile(FindAssetFile(name, "CharSet", ImageExtensions), true);
    return Count() - 1;
}

TNimbraSheet* TVyrCharSetGraphic::GetSheet(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return Sheets[static_cast<size_t>(index)].get();
}

void TVyrCharSetGraphic::ClearMarks()
{
    for (int32_t& mark : Marks)
        mark = 0;
}

void TVyrCharSetGraphic::Trim()
{
    // The last entry is never dropped; an entry's index changes only when an
    // unmarked one before it goes.
    size_t i = 0;
    while (i + 1 < Names.size()) {
        if (Marks[i] != 0) {
            ++i;
            continue;
        }
        // With 22 unmarked entries three go and the newest 19 stay. After an erase the next entry
        // sits at the same i, so i does not advance.
        if (Names.size() < CharSetKeepCount)
            break;
        Names.erase(Names.begin() + static_cast<std::ptrdiff_t>(i));
        Sheets.erase(Sheets.begin() + static_cast<std::ptrdiff_t>(i));
        Marks.erase(Marks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TVyrCharSetGraphic::Draw(TNimbraBoard& board, int32_t x, int32_t bottom, int32_t sheetIndex, int32_t charIndex,
                              int32_t direction, int32_t pattern, int32_t bushMode, int32_t /*spare*/)
{
    TNimbraSheet* sheet = GetSheet(sheetIndex);
    if (!sheet)
        return;
    const TRect src = CharFrameRect(charIndex, direction, pattern);
    sheet->Transparent = ColorKey;
    sheet->ColorControl1.SetTone(100, 100, 100, Grey ? 0 : 100, true);
    const int32_t full = TNimbraSheet::OpacityOfLevel(OpacityLevel);
    const int32_t half = full / 2;
    const int32_t left = x - 12;
    // The lower part of a walker in a bush shows through at half opacity.
    auto part = [&](int32_t fromRow, int32_t rows, int32_t opacity) {
        sheet->Opacity = opacity;
        board.DrawSheet(left, bottom - 32 + fromRow, *sheet, Rect(src.Left, src.Top + fromRow, src.Right, src.Top + fromRow + rows));
    };
    switch (bushMode) {
    case 0:
        part(0, 32, full);
        break;
    case 1:
        // With bottom 100, rows 0 to 20 land on y 68 to 88 and rows 21 to 31 on 89 to 99.
        part(0, 21, full);
        part(21, 11, half);
        break;
    case 2:
        part(0, 16, full);
        part(16, 16, half);
        break;
    case 3:
        part(0, 32, half);
        break;
    default:
        break;
    }
}
