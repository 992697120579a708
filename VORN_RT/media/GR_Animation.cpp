/*
 * Draws battle animation frames cell by cell from a sheet and plays the sounds timed to them.
 * SetAnimation comes first: it loads the sheet, prepares a mirrored copy and spreads the timings
 * into tables with one entry per frame. DrawCells reads the scope 2 flash from these tables
 * itself, while scope 1 flashes and the frame values are handed out through getters. Frame indexes
 * passed in count from 0, but the timings store frames counted from 1.
 */
#include "VORN_RT/media/GR_Animation.h"

#include <algorithm>
#include <cmath>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/Sonvel.h"

// Shared by all instances; setting it to null silences the animations.
TAnimationSoundPlayer TVyrAnimationGraphic::PlaySound = SonvelPlaySound;

namespace {

// Cell offsets and indexes come from the database: far-off values are held
// well outside the board instead of overflowing.
int32_t Held(int64_t v)
{
    // The limit is 16777216 either way, which leaves room to add a cell size without leaving 32
    // bits. Callers do their sums in 64 bits before passing them in.
    return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 24), int64_t{1} << 24));
}

template <typename T>
T EntryOrZero(const std::vector<T>& table, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : T{};
}

}  // namespace

TVyrAnimationGraphic::TVyrAnimationGraphic()
{
    Normal.AutoSize = true;
    Normal.Transparent = true;
    Mirrored.AutoSize = true;
    Mirrored.Transparent = true;
}

// Forgetting the name matters as much as emptying the sheets: LoadSheet skips a name it already
// holds.
void TVyrAnimationGraphic::Clear()
{
    PictureName.clear();
    Mirror = 0;
    Normal.Clear();
    Mirrored.Clear();
}

// The animation must be stored before the two calls, since both read it. It is pointed to, not
// copied, so it has to outlive its use here.
void TVyrAnimationGraphic::SetAnimation(const TVyrAnimationItem* animation, int32_t mirror, bool noFlash)
{
    Animation = animation;
    Mirror = mirror;
    LoadSheet(animation ? animation->SheetName : std::string());
    BuildTimingTables(noFlash);
}

void TVyrAnimationGraphic::LoadSheet(const std::string& name)
{
    // Both sheets are built on every load, so changing only the mirroring needs no reload.
    if (name == PictureName)
        return;
    PictureName = name;
    Normal.Clear();
    Mirrored.Clear();
    if (!Animation)
        return;
    const bool large = Animation->LargeCells != 0;
    const std::string file = FindAssetFile(name, large ? "Battle2" : "Battle", ImageExtensions);
    Normal.LoadFromFile(file, true);
    Mirrored.LoadFromFile(file, true);
    // Put the columns of cells in reverse order, index 0 included, then flip
    // the whole picture: every cell ends in its own place, mirrored.
    const int32_t b = large ? 128 : 96;
    // With transparency on, index 0 pixels would be skipped and the picture already loaded into
    // Mirrored would show through. Column 0 is drawn at column 4, and the flip brings it back to
    // column 0 mirrored. This relies on a sheet five cells wide: 480 pixels, or 640 with large
    // cells.
    Normal.Transparent = false;
    for (int32_t i = 0; i < 5; ++i)
        Mirrored.Draw(b * i, 0, Normal, Bounds(b * (4 - i), 0, b, 5 * b));
    Normal.Transparent = true;
    Mirrored.FlipHorizontal();
}

void TVyrAnimationGraphic::BuildTimingTables(bool noFlash)
{
    if (!Animation)
        return;
    // The ten spare entries let a flash that starts near the end fade out past the last frame.
    const size_t size = static_cast<size_t>(std::max(0, Animation->FrameCount())) + 10;
    Flash1.assign(size, {});
    Flash2.assign(size, {});
    Shake.assign(size, 0);
    // The zeroed tables stay, so this turns off the frame values as well as both flashes.
    if (noFlash)
        return;
    for (int32_t t = 0; t < Animation->Timings.Count(); ++t) {
        const TVyrAnimationTimingItem* timing = Animation->Timings.GetItem(t);
        if (!timing)
            continue;
        // Starts at 7/6 of the strength (at most 31) on the timing's own frame
        // and falls by a sixth per frame; 64-bit so no stored value overflows.
        const int64_t frame = timing->Frame;
        // Six entries for each timing. Frame 3 with strength 24 fills indexes 2 to 7 with 28, 24,
        // 20, 16, 12 and 8. Where timings overlap, the later one in the list wins.
        for (int64_t j = std::max<int64_t>(0, frame - 1); j <= frame + 4 && j < static_cast<int64_t>(size); ++j) {
            const int64_t level = std::min<int64_t>(31, int64_t{timing->FlashStrength} * (frame - j + 6) / 6);
            const TVyrAnimationFlash flash{timing->FlashRed, timing->FlashGreen, timing->FlashBlue,
                                           static_cast<int32_t>(level)};
            if (timing->FlashScope == 1)
                Flash1[static_cast<size_t>(j)] = flash;
            else if (timing->FlashScope == 2)
                Flash2[static_cast<size_t>(j)] = flash;
            // Stored whatever the flash scope, and unlike the flash it does not fade over the six
            // entries. Only the low 16 bits are kept.
            Shake[static_cast<size_t>(j)] = static_cast<uint16_t>(static_cast<uint32_t>(timing->FrameValue) & 0xFFFF);
        }
    }
}

void TVyrAnimationGraphic::DrawFrame(TNimbraBoard& board, int32_t x, int32_t y, int32_t frameIndex, bool large)
{
    DrawCells(board, x, y, frameIndex, large, false, 0, 0, 0, 0.0);
}

void TVyrAnimationGraphic::DrawFrameToned(TNimbraBoard& board, int32_t x, int32_t y, int32_t frameIndex,
                                          int32_t flashRed, int32_t flashGreen, int32_t flashBlue,
                                          double flashStrength, bool large)
{
    DrawCells(board, x, y, frameIndex, large, true, flashRed, flashGreen, flashBlue, flashStrength);
}

// The cell size comes from the caller, so it must match the one the sheet was loaded with, or the
// wrong parts are cut out.
void TVyrAnimationGraphic::DrawCells(TNimbraBoard& board, int32_t x, int32_t y, int32_t frameIndex, bool large,
                                     bool toned, int32_t flashRed, int32_t flashGreen, int32_t flashBlue,
                                     double flashStrength)
{
    if (!Animation)
        return;
    const TVyrAnimationPatternItem* frame = Animation->Frames.GetItem(frameIndex);
    if (!frame)
        return;
    TNimbraSheet& sheet = Mirror != 0 ? Mirrored : Normal;
    const int32_t b = large ? 128 : 96;
    const bool inTable = frameIndex >= 0 && static_cast<size_t>(frameIndex) < Flash2.size();
    // Limited before the cast, because converting a double outside the 32-bit range is undefined.
    const int32_t strength = toned ? static_cast<int32_t>(std::clamp(std::nearbyint(flashStrength), -1e9, 1e9)) : 0;
    for (int32_t c = 0; c < frame->Cells.Count(); ++c) {
        const TVyrAnimationCellItem* cell = frame->Cells.GetItem(c);
        if (!cell || !cell->Visible)
            continue;
        // Mirroring takes two steps: the sheet supplies mirrored cells, and the offset from x
        // changes sign here.
        const int32_t px = Held(Mirror != 0 ? int64_t{x} - cell->X : int64_t{x} + cell->X);
        const int32_t py = Held(int64_t{y} + cell->Y);
        // Cells are numbered along rows of five: index 7 is column 2, row 1, at 192, 96 with small
        // cells.
        const TRect src = Bounds(Held(int64_t{cell->CellIndex % 5} * b), Held(int64_t{cell->CellIndex / 5} * b), b, b);
        if (inTable) {
            const TVyrAnimationFlash& f = Flash2[static_cast<size_t>(frameIndex)];
            sheet.ColorControl2.SetFlash(f.Red, f.Green, f.Blue, f.Level, true);
        } else {
            // The sheet is kept between frames, so an earlier flash would otherwise remain.
            sheet.ColorControl2.Reset(true);
        }
        if (toned)
            sheet.ColorControl1.SetFlash(flashRed, flashGreen, flashBlue, strength, true);
        sheet.ColorControl1.SetTone(cell->Red, cell->Green, cell->Blue, cell->Saturation, true);
        // Transparency is a percentage: 0 gives 255, 40 gives 153 and 100 gives 0.
        sheet.Opacity = static_cast<int32_t>((100 - int64_t{cell->Transparency}) * 255 / 100);
        board.DrawSheetZoomed(px, py, sheet, src, b / 2, b / 2, cell->Zoom / 100.0);
    }
}

void TVyrAnimationGraphic::PlayFrameSounds(int32_t frameIndex)
{
    if (!Animation || !PlaySound)
        return;
    for (int32_t t = 0; t < Animation->Timings.Count(); ++t) {
        const TVyrAnimationTimingItem* timing = Animation->Timings.GetItem(t);
        // Index 0 plays the timings of frame 1. Several timings may share a frame, and each one is
        // played.
        if (!timing || int64_t{timing->Frame} != int64_t{frameIndex} + 1 || timing->Sound.Name == "(OFF)")
            continue;
        const std::string file = FindAssetFile(timing->Sound.Name, "Sound", SoundExtensions);
        // The path text lives only until the end of this pass, so the player must not keep the
        // pointer.
        PlaySound(file.c_str(), timing->Sound.Volume, timing->Sound.Tempo, timing->Sound.Balance);
    }
}

TVyrAnimationFlash TVyrAnimationGraphic::FlashOfScope1(int32_t frameIndex) const
{
    return EntryOrZero(Flash1, frameIndex);
}

TVyrAnimationFlash TVyrAnimationGraphic::FlashOfScope2(int32_t frameIndex) const
{
    return EntryOrZero(Flash2, frameIndex);
}

uint16_t TVyrAnimationGraphic::FrameValue(int32_t frameIndex) const
{
    return EntryOrZero(Shake, frameIndex);
}

// Goes by the last timing in the list, not the highest frame: 30 followed by 12 gives 12. The
// result counts from 1 and is capped at 20.
int32_t TVyrAnimationGraphic::LastTimingFrame() const
{
    if (!Animation || Animation->Timings.Count() == 0)
        return 0;
    const TVyrAnimationTimingItem* last = Animation->Timings.GetItem(Animation->Timings.Count() - 1);
    return last ? std::min(20, last->Frame) : 0;
}
