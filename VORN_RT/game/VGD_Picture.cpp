/*
 * Each picture holds its current values as doubles beside a set of targets, and the screen shows
 * the current ones. Show sets both alike, Move changes mainly the targets and the frame count, and
 * Update closes the gap a share at a time. Draw then renders from two sheets of equal size, one
 * for each half of the image. The sheets are not stored: they are rebuilt by LoadGraphic, which
 * needs the name and the transparency flag set beforehand. The list keeps a row for each number up
 * to kCount, and its loops depend on that.
 */
#include "VORN_RT/game/VGD_Picture.h"

#include <cmath>
#include <cstring>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/media/NimbraFolders.h"

TVyrgPicture* VyrgPicture = nullptr;

namespace {

constexpr char kUnit[] = "VGD_Picture";

// One step of a value towards its target with D updates left.
void Approach(double& value, double target, int32_t d) { value += (target - value) / d; }

// The range is half open, so an empty one writes nothing. A sheet has one byte a pixel here, which
// makes the width the length of a row in bytes.
void FillRows(TNimbraSheet& sheet, int32_t first, int32_t last) {
    for (int32_t y = first; y < last; ++y) std::memset(sheet.ScanLine(y), 0, static_cast<size_t>(sheet.Width()));
}

}  // namespace

TVyrgPictureItem::TVyrgPictureItem() { TVyrgPictureItem::Clear(); }

// The defaults are the same values that Clear assigns, so a change to one belongs in the other
// too. The setter has to fit the member's type: current values are doubles, while most targets are
// integers. Unknown ids are passed over.
void TVyrgPictureItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&PictureName, true); break;
    case 2: vd.SetDouble(&StartX, 0); break;
    case 3: vd.SetDouble(&StartY, 0); break;
    case 4: vd.SetDouble(&X, 0); break;
    case 5: vd.SetDouble(&Y, 0); break;
    case 6: vd.SetBoolean(&FollowsMap, 0); break;
    case 7: vd.SetDouble(&Magnification, 100); break;
    case 8: vd.SetDouble(&UpperTransparency, 0); break;
    case 9: vd.SetBoolean(&TransparentColour, 0); break;
    case 11: vd.SetDouble(&Red, 100); break;
    case 12: vd.SetDouble(&Green, 100); break;
    case 13: vd.SetDouble(&Blue, 100); break;
    case 14: vd.SetDouble(&Saturation, 100); break;
    case 15: vd.SetInteger(&Effect, 0); break;
    case 16: vd.SetDouble(&EffectPower, 0); break;
    case 18: vd.SetDouble(&LowerTransparency, 0); break;
    case 31: vd.SetDouble(&TargetX, 0); break;
    case 32: vd.SetDouble(&TargetY, 0); break;
    case 33: vd.SetInteger(&TargetMagnification, 100); break;
    case 34: vd.SetInteger(&TargetUpperTransparency, 0); break;
    case 35: vd.SetInteger(&TargetLowerTransparency, 0); break;
    case 41: vd.SetInteger(&TargetRed, 100); break;
    case 42: vd.SetInteger(&TargetGreen, 100); break;
    case 43: vd.SetInteger(&TargetBlue, 100); break;
    case 44: vd.SetInteger(&TargetSaturation, 100); break;
    case 46: vd.SetInteger(&TargetEffectPower, 0); break;
    case 51: vd.SetInteger(&FramesLeft, 0); break;
    case 52: vd.SetDouble(&Angle, 0); break;
    case 53: vd.SetInteger(&WavePhase, 0); break;
    default: break;
    }
}

// Resets the stored values and leaves both sheets as they are; Erase is what empties them.
void TVyrgPictureItem::Clear() {
    PictureName.clear();
    StartX = StartY = X = Y = 0;
    FollowsMap = 0;
    Magnification = 100;
    UpperTransparency = LowerTransparency = 0;
    TransparentColour = 0;
    Red = Green = Blue = Saturation = 100;
    Effect = effectNone;
    EffectPower = 0;
    TargetX = TargetY = 0;
    TargetMagnification = 100;
    TargetUpperTransparency = TargetLowerTransparency = 0;
    TargetRed = TargetGreen = TargetBlue = TargetSaturation = 100;
    TargetEffectPower = 0;
    FramesLeft = 0;
    Angle = 0;
    WavePhase = 0;
}

// The chunks have to come first, because LoadGraphic works from the name and the transparency flag
// they bring.
void TVyrgPictureItem::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    LoadGraphic();
}

// With each current value equal to its target, Update adds nothing and the picture stands still: X
// and TargetX both at 160 give a step of (160 - 160) / 1 = 0.
void TVyrgPictureItem::Show(const std::string& name, int32_t x, int32_t y, bool followsMap, int32_t magnification,
                            int32_t upperTransparency, int32_t lowerTransparency, bool transparentColour, int32_t red,
                            int32_t green, int32_t blue, int32_t saturation, int32_t effect, int32_t effectPower) {
    PictureName = name;
    StartX = X = x;
    StartY = Y = y;
    FollowsMap = followsMap ? 1 : 0;
    TransparentColour = transparentColour ? 1 : 0;
    Magnification = TargetMagnification = magnification;
    UpperTransparency = TargetUpperTransparency = upperTransparency;
    LowerTransparency = TargetLowerTransparency = lowerTransparency;
    Red = TargetRed = red;
    Green = TargetGreen = green;
    Blue = TargetBlue = blue;
    Saturation = TargetSaturation = saturation;
    Effect = effect;
    // Without an effect the power must be 0, since Update takes a power of 1 or more under
    // effectNone for a rotation that is still winding down.
    EffectPower = TargetEffectPower = effect == effectNone ? 0 : effectPower;
    TargetX = X;
    TargetY = Y;
    FramesLeft = 0;
    Angle = 0;
    WavePhase = 0;
    LoadGraphic();
}

void TVyrgPictureItem::Move(int32_t x, int32_t y, int32_t magnification, int32_t upperTransparency,
                            int32_t lowerTransparency, int32_t red, int32_t green, int32_t blue, int32_t saturation,
                            int32_t effect, int32_t effectPower, int32_t frames) {
    // A map-following picture adds the distance still to go to the new place. At rest that
    // distance is 0 and the target is x itself; with X at 100, TargetX at 120 and x = 150 the
    // target becomes 170.
    if (FollowsMap) {
        StartX = X;
        StartY = Y;
        TargetX = x + TargetX - X;
        TargetY = y + TargetY - Y;
    } else {
        TargetX = x;
        TargetY = y;
    }
    TargetMagnification = magnification;
    TargetUpperTransparency = upperTransparency;
    TargetLowerTransparency = lowerTransparency;
    TargetRed = red;
    TargetGreen = green;
    TargetBlue = blue;
    TargetSaturation = saturation;
    // The same effect eases to its new power, while a different one starts at full power at once.
    // A stopped rotation keeps its EffectPower, which Update needs to bring the picture upright.
    // No effect before and after changes nothing.
    if (effect == Effect && effect != effectNone) {
        TargetEffectPower = effectPower;
    } else if (Effect == effectWave && effect == effectNone) {
        TargetEffectPower = 0;  // the wave fades out over the move
    } else if (Effect == effectRotation && effect == effectNone) {
        Effect = effectNone;  // the rotation winds down in Update
    } else if (effect != effectNone) {
        Effect = effect;
        EffectPower = TargetEffectPower = effectPower;
    }
    FramesLeft = FrameCountOf(frames);
}

// The empty name keeps a later LoadGraphic from doing anything, and the zero width makes Draw
// return early. The other values stay until the next Show or Clear.
void TVyrgPictureItem::Erase() {
    PictureName.clear();
    UpperSheet.SetSize(0, 0);
    LowerSheet.SetSize(0, 0);
}

void TVyrgPictureItem::LoadGraphic() {
    if (PictureName.empty()) return;
    // Both sheets are emptied before the file is read, so after a failed load Draw finds a width
    // of 0 and shows nothing rather than the previous image.
    UpperSheet.SetSize(0, 0);
    LowerSheet.SetSize(0, 0);
    TBitmap bitmap;
    LoadImageFile(bitmap, FindAssetFile(PictureName, "Picture", ImageExtensions));
    for (TNimbraSheet* sheet : {&UpperSheet, &LowerSheet}) {
        sheet->SetSize(bitmap.Width(), bitmap.Height());
        sheet->LoadFromBitmap(bitmap, {0, 0});
        sheet->Transparent = TransparentColour != 0;
    }
    // Both sheets hold the full image up to here, and each now loses the half it does not show.
    // With 101 rows the lower sheet loses rows 0 to 49 and the upper one rows 50 to 100. Without
    // the flag the upper sheet stays whole.
    if (TransparentColour) {
        const int32_t h = bitmap.Height();
        FillRows(LowerSheet, 0, h / 2);
        FillRows(UpperSheet, h / 2, h);
    }
}

void TVyrgPictureItem::Update() {
    if (FramesLeft > 0) --FramesLeft;
    // Counting down first makes the last frame divide by 1 and land exactly on the target. A move
    // of 90 pixels in 3 frames divides by 3, 2 and 1 and steps 30 each time.
    const int32_t d = FrameCountOf(FramesLeft) + 1;
    Approach(X, TargetX, d);
    Approach(Y, TargetY, d);
    Approach(Magnification, TargetMagnification, d);
    Approach(UpperTransparency, TargetUpperTransparency, d);
    Approach(LowerTransparency, TargetLowerTransparency, d);
    Approach(Red, TargetRed, d);
    Approach(Green, TargetGreen, d);
    Approach(Blue, TargetBlue, d);
    Approach(Saturation, TargetSaturation, d);
    switch (Effect) {
    case effectRotation:
        Approach(EffectPower, TargetEffectPower, d);
        Angle += EffectPower;
        break;
    case effectWave:
        Approach(EffectPower, TargetEffectPower, d);
        // The unsigned sum wraps without overflow. Draw uses the low 8 bits, so at 8 an update the
        // wave repeats after 32 updates.
        WavePhase = static_cast<int32_t>(static_cast<uint32_t>(WavePhase) + 8u);
        break;
    case effectNone: {
        const int32_t speed = TruncatedInt(EffectPower);
        // A power below 1 leaves the angle as it is, and the test also keeps the division below
        // from a divisor of 0.
        if (speed <= 0) break;
        // A rotation being stopped turns on until it comes upright at the end
        // of a turn that the remaining frames no longer outlast.
        const int32_t n = 256 / speed;
        // At a power of 8 a turn takes n = 32 updates. With 60 frames left it keeps turning; from
        // 32 on it goes on only while the angle is above 0. The step that then reaches 256 sets it
        // to 0, and neither condition holds any more.
        if (n < FramesLeft || Angle > 0) {
            Angle = std::fmod(Angle, 256.0);
            Angle += EffectPower;
        }
        if (n >= FramesLeft && Angle >= 256) Angle = 0;
        break;
    }
    default: break;
    }
}

void TVyrgPictureItem::Draw(TNimbraBoard& board) {
    // A width of 0 marks a picture with no graphic, as after Erase.
    if (LowerSheet.Width() == 0) return;
    const TVyrgScreen* screen = VyrgScreen;
    for (TNimbraSheet* sheet : {&UpperSheet, &LowerSheet})
        sheet->ColorControl2.SetAll(RoundedInt(Red, 100), RoundedInt(Green, 100), RoundedInt(Blue, 100),
                                    RoundedInt(Saturation, 100), screen ? screen->FlashRed : 0,
                                    screen ? screen->FlashGreen : 0, screen ? screen->FlashBlue : 0,
                                    screen ? screen->FlashLevel() : 0, true);
    // Transparency is a percentage and opacity runs from 0 to 255: 0 gives 255, 40 gives 153 and
    // 100 gives 0.
    UpperSheet.Opacity = RoundedInt(255 - UpperTransparency * 255 / 100, 255);
    LowerSheet.Opacity = RoundedInt(255 - LowerTransparency * 255 / 100, 255);
    // The shake is added in 64 bits and clamped, so an extreme position cannot overflow. It moves
    // pictures whether or not they follow the map.
    const int32_t cx = ClampedInt(int64_t{RoundedInt(X)} + (screen ? screen->ShakeX : 0));
    const int32_t cy = ClampedInt(int64_t{RoundedInt(Y)} + (screen ? screen->ShakeY : 0));
    const int32_t halfWidth = UpperSheet.Width() / 2;
    const int32_t halfHeight = UpperSheet.Height() / 2;
    const double zoom = std::isfinite(Magnification) ? Magnification / 100 : 1.0;
    // Keeps the low 8 bits, which wraps the angle to one turn: 300 becomes 44.
    const auto angle = static_cast<uint8_t>(static_cast<uint32_t>(RoundedInt(Angle)));
    auto drawHalf = [&](TNimbraSheet& sheet) {
        const TRect source = sheet.GetBounds();
        switch (Effect) {
        case effectNone:
            // An angle other than 0 without an effect belongs to a rotation winding down, so it
            // still has to be drawn turned.
            if (angle == 0)
                board.DrawSheetZoomed(cx, cy, sheet, source, halfWidth, halfHeight, zoom);
            else
                board.DrawSheetRotated(cx, cy, sheet, source, halfWidth, halfHeight, angle, zoom);
            break;
        case effectRotation: board.DrawSheetRotated(cx, cy, sheet, source, halfWidth, halfHeight, angle, zoom); break;
        case effectWave:
            board.DrawSheetWaved(cx, cy, sheet, source, halfWidth, halfHeight, RoundedInt(EffectPower * 4), 32,
                                 static_cast<uint8_t>(static_cast<uint32_t>(WavePhase)), zoom);
            break;
        default: break;  // no such effect: nothing is drawn
        }
    };
    drawHalf(UpperSheet);
    // Without the flag the lower sheet is a full copy of the image, and drawing it would put the
    // picture on the board twice.
    if (TransparentColour) drawHalf(LowerSheet);
}

// Position, target and start move together, so the distance to the target is unchanged and a
// running move goes on at its pace.
void TVyrgPictureItem::ShiftX(double pixels) {
    if (!FollowsMap) return;
    X += pixels;
    TargetX += pixels;
    StartX += pixels;
}

void TVyrgPictureItem::ShiftY(double pixels) {
    if (!FollowsMap) return;
    Y += pixels;
    TargetY += pixels;
    StartY += pixels;
}

void TVyrgPicture::InitAll() {
    TCatalog::Clear();
    for (int32_t id = 1; id <= kCount; ++id) GetOrCreate(id);
}

void TVyrgPicture::LoadFromStream(TStream& stream) {
    // Rows the stream does not mention stay at their cleared values.
    InitAll();
    try {
        const int32_t n = ReadBerInt(stream);
        // Every stored row takes at least two bytes (its id and the closing 0).
        if (n < 0 || n > stream.Remaining()) throw EReadError();
        for (int32_t i = 0; i < n; ++i) {
            const int32_t id = ReadBerInt(stream);
            // Loading a row also loads its image, so an image error ends in the handler below as
            // well.
            GetOrCreate(id)->LoadFromStream(stream);
        }
    } catch (...) {
        TCatalog::Clear();
        throw;
    }
}

TVyrgPictureItem& TVyrgPicture::ById(int32_t id) const {
    TVyrgPictureItem* row = Find(id);
    if (!row) throw EVyrAssertion(kUnit);
    return *row;
}

void TVyrgPicture::UpdateAll() {
    for (int32_t id = 1; id <= kCount; ++id) ById(id).Update();
}

// Drawn in ascending order, so a picture with a higher number covers a lower one.
void TVyrgPicture::DrawAll(TNimbraBoard& board) {
    for (int32_t id = 1; id <= kCount; ++id) ById(id).Draw(board);
}

void TVyrgPicture::EraseAll() {
    for (int32_t id = 1; id <= kCount; ++id) ById(id).Erase();
}

// Dividing by 16.0 keeps fractions of a pixel: an amount of 4 shifts by 0.25, and slow scrolling
// adds up instead of being lost.
void TVyrgPicture::ScrollUp(int32_t amount) {
    for (int32_t id = 1; id <= kCount; ++id) ById(id).ShiftY(-amount / 16.0);
}

void TVyrgPicture::ScrollDown(int32_t amount) {
    for (int32_t id = 1; id <= kCount; ++id) ById(id).ShiftY(amount / 16.0);
}

void TVyrgPicture::ScrollLeft(int32_t amount) {
    for (int32_t id = 1; id <= kCount; ++id) ById(id).ShiftX(-amount / 16.0);
}

void TVyrgPicture::ScrollRight(int32_t amount) {
    for (int32_t id = 1; id <= kCount; ++id) ById(id).ShiftX(amount / 16.0);
}
