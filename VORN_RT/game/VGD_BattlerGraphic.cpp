/*
 * Draws the fighters of a battle and runs the animation that plays over a whole side. The loaders
 * fill each actor's pose and weapon sheets once and derive the mirrored copies, so drawing just
 * picks an entry by pose, hand and Side. On each frame the update moves the members and steps the
 * side animation, which writes flashes and shakes into the battlers and the screen. The draw
 * methods then read that state, tinting a sheet right before it goes to the board. Loading must
 * therefore come before drawing.
 */
#include "VORN_RT/game/VGD_BattlerGraphic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_BattleMyCharacter.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_Motion.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
constexpr int32_t kPoseCell = 48;
constexpr int32_t kWeaponCell = 64;

// Returns null for an id of 0 or less, or while no animation table exists, so drawing code can
// fall back to defaults. BattleAnimationRow is the variant that raises instead.
const TVyrAnimationItem* FindAnimation(int32_t animId) {
    return animId > 0 && VyrAnimation ? VyrAnimation->Find(animId) : nullptr;
}

}  // namespace

// ---- shared pieces ----------------------------------------------------------------

int32_t ScreenShakeX() { return VyrgScreen ? VyrgScreen->ShakeX : 0; }
int32_t ScreenShakeY() { return VyrgScreen ? VyrgScreen->ShakeY : 0; }

// Flash and tone are stored in the sheet itself, so this has to run before every draw; otherwise
// the sheet keeps the colours of an earlier frame. The battler's own flash is set first, then the
// screen's tone and flash are applied.
void TintBattlerSheet(TNimbraSheet& sheet, const TVyrgUnitItem& battler) {
    sheet.ColorControl1.SetFlash(battler.FlashRed, battler.FlashGreen, battler.FlashBlue,
                                 RoundedInt(battler.FlashStrength), true);
    if (VyrgScreen) VyrgScreen->ApplyToneAndFlash(sheet);
}

const TVyrAnimationItem& BattleAnimationRow(int32_t animId) {
    if (!VyrAnimation) throw EVyrLookupError(missing::kAnimation);
    return VyrAnimation->FindByID(animId);
}

bool AnimationIsLarge(int32_t animId) {
    const TVyrAnimationItem* row = FindAnimation(animId);
    return row && row->LargeCells != 0;
}

// A missing row counts as anchor 1, which the DrawAnimationOn methods treat as the battler's
// centre.
int32_t AnimationAnchor(int32_t animId) {
    const TVyrAnimationItem* row = FindAnimation(animId);
    return row ? row->VerticalAnchor : 1;
}

// Returns false for an empty name, a bitmap that is not 8-bit, or an EVornError, so bad artwork
// never stops a battle. The sheet is cleared only after the format check; up to that point a
// failure leaves its former contents in place.
bool LoadBattlerSheet(TNimbraSheet& sheet, const std::string& name, const std::string& folder, TPoint origin) {
    if (name.empty()) return false;
    try {
        TBitmap bitmap;
        LoadImageFile(bitmap, FindAssetFile(name, folder, ImageExtensions));
        if (bitmap.PixelFormat() != TPixelFormat::pf8bit) return false;
        sheet.Clear();
        sheet.LoadFromBitmap(bitmap, origin);
        return true;
    } catch (const EVornError&) {
        return false;
    }
}

// Flips each cell within its own place and keeps the cells in order, so the same cell index shows
// the same step in both sheets. With 48-pixel cells, column 48 of the mirror comes from column 95
// of the source. Columns after the last whole cell are not written.
void MirrorCells(const TNimbraSheet& source, TNimbraSheet& mirror, int32_t cell) {
    mirror.SetSize(source.Width(), source.Height());
    const int32_t cells = cell > 0 ? source.Width() / cell : 0;
    for (int32_t y = 0; y < source.Height(); ++y) {
        const uint8_t* from = source.ScanLine(y);
        uint8_t* to = mirror.ScanLine(y);
        for (int32_t j = 0; j < cells; ++j)
            for (int32_t x = 0; x < cell; ++x) to[j * cell + x] = from[j * cell + cell - 1 - x];
    }
    mirror.Palette = source.Palette;
    mirror.UpdateColorTable();
}

// The fields of side are references into the owner, so the assignments change the owner's state.
// The row lookup comes first: if it raises, id, target and counter keep their old values. Id 0
// also sets Playing, and StepSideAnimation ends it once the counter reaches its limit.
void StartSideAnimation(const TVyrgSideAnimation& side, int32_t animId, bool mirrored, int32_t target) {
    if (animId == 0)
        side.Player.Clear();
    else
        side.Player.SetAnimation(&BattleAnimationRow(animId), mirrored ? 1 : 0, target == -2);
    side.Id = animId;
    side.Target = target;
    side.Counter = 0;
    side.Playing = true;
}

// Advances one tick and returns false when the animation is over. A target of 0 or more strikes
// that entry of members, -1 strikes all of them, and -2 strikes nobody, leaving the screen effects
// and sounds.
bool StepSideAnimation(TVyrAnimationGraphic& player, int32_t target, int32_t& counter,
                       const std::vector<TVyrgUnitItem*>& members) {
    ++counter;
    const int32_t frames = player.Animation ? player.Animation->FrameCount() : 0;
    // Two ticks make one animation frame. With 10 frames the limit is 20: ticks 1 to 19 play
    // frames 0 to 9, and the call that reaches 20 returns false before any effect.
    const int32_t end = target == -2 ? 2 * player.LastTimingFrame() : 2 * frames;
    if (counter >= end) return false;
    const int32_t cell = counter / 2;
    const TVyrAnimationFlash screen = player.FlashOfScope2(cell);
    if (VyrgScreen) VyrgScreen->Flash(screen.Red, screen.Green, screen.Blue, screen.Level, 0, 0);
    const TVyrAnimationFlash hit = player.FlashOfScope1(cell);
    // A value of 1 shakes the battlers that are struck, 2 shakes the screen.
    const uint16_t shake = player.FrameValue(cell);
    auto strike = [&](TVyrgUnitItem* battler) {
        if (!battler) return;
        battler->SetFlash(hit.Red, hit.Green, hit.Blue, hit.Level, 0);
        if (shake == 1) battler->SetShake(3, 4, 30);
    };
    if (target >= 0 && target < static_cast<int32_t>(members.size())) strike(members[static_cast<size_t>(target)]);
    if (target == -1)
        for (TVyrgUnitItem* battler : members) strike(battler);
    if (shake == 2 && VyrgScreen) VyrgScreen->Shake(3, 4, 30, 0);
    // A frame spans up to two ticks, so sounds start on the odd one alone: tick 3 plays those of
    // frame 1 and tick 4, still frame 1, is silent.
    if (counter % 2 == 1) player.PlayFrameSounds(cell);
    return true;
}

// ---- the party side -----------------------------------------------------------------

void TVyrgPlayer::StartAnimation(int32_t animId, bool mirrored, int32_t target) {
    StartSideAnimation({AnimGraphic, AnimPlaying, AnimId, AnimTarget, AnimCounter}, animId, mirrored, target);
}

void TVyrgPlayer::StopAnimation() {
    AnimGraphic.Clear();
    AnimId = AnimTarget = AnimCounter = 0;
    AnimPlaying = false;
}

// Members are updated before the animation step, so a flash or shake it sets is not advanced until
// the next call. Null members are left out of the list, and a target index counts only those
// present.
void TVyrgPlayer::UpdateBattle() {
    std::vector<TVyrgUnitItem*> members;
    const int32_t n = VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0;
    for (int32_t i = 0; i < n; ++i)
        if (TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i)) {
            member->UpdateBattler();
            members.push_back(member);
        }
    if (AnimPlaying) AnimPlaying = StepSideAnimation(AnimGraphic, AnimTarget, AnimCounter, members);
}

// ---- actor graphics ---------------------------------------------------------------------

void TVyrgPlayerItem::LoadBattleGraphics() {
    ApplyEquipmentConditions();
    const TVyrAnimation2Item& set = BattlerSetOf(*this);
    // Gives empty sheets room for three cells, so a picture that fails to load still leaves
    // something of valid size to mirror and draw. Sheets that already have a size are kept.
    for (int32_t i = 0; i < 2 * kSetPoses; ++i)
        if (PoseSheets[static_cast<size_t>(i)].Width() == 0) PoseSheets[static_cast<size_t>(i)].SetSize(144, 48);
    for (TNimbraSheet& sheet : WeaponSheets)
        if (sheet.Width() == 0) sheet.SetSize(192, 64);
    for (int32_t i = 0; i < kSetPoses; ++i) {
        const TVyrBattleMyCharacterItem& pose = set.Poses.GetItem(i);
        // Row selects a strip of the file: row 2 starts at y 96. The product is taken in 64 bits
        // and clamped, so a huge row cannot overflow.
        const TPoint origin{0, ClampedInt(static_cast<int64_t>(kPoseCell) * pose.Row)};
        LoadBattlerSheet(PoseSheets[static_cast<size_t>(i)], pose.Sheet, "BattleCharSet", origin);
    }
    // Hand 0 fills entries 0..3, hand 1 entries 4..7.
    for (int32_t hand = 0; hand < 2; ++hand) {
        const int32_t id = EquipmentAt(hand);
        if (id <= 0 || !VyrItem) continue;
        const TVyrItemItem& item = VyrItem->FindByID(id);
        // Hand 1 may hold something other than a weapon, which has no weapon sprite to load.
        if (hand == 1 && !item.IsWeapon()) continue;
        const TVyrCBADataItem& entry = item.BattlerAnimations.ForHero(Id);
        // Within a hand's four entries, 0 is the weapon and 2 the projectile; 1 and 3 are left for
        // their mirrored copies.
        auto load = [&](int32_t sprite, int32_t sheet) {
            const TVyrCBAWeaponItem& weapon = set.Weapons.GetItem(sprite);
            const TPoint origin{0, ClampedInt(static_cast<int64_t>(kWeaponCell) * weapon.Row)};
            LoadBattlerSheet(WeaponSheets[static_cast<size_t>(4 * hand + sheet)], weapon.Sheet, "BattleWeapon", origin);
        };
        if (entry.WeaponSprite >= 0) load(entry.WeaponSprite, 0);
        if (entry.Ranged) load(entry.RangedValue2, 2);
    }
    // Mirroring has to follow all loading, since it copies the pixels as they are now. Poses keep
    // their mirrors in the second half of the array, weapons in the next odd entry.
    for (int32_t i = 0; i < kSetPoses; ++i)
        MirrorCells(PoseSheets[static_cast<size_t>(i)], PoseSheets[static_cast<size_t>(i + kSetPoses)], kPoseCell);
    for (int32_t i = 0; i < kWeaponSheets; i += 2)
        MirrorCells(WeaponSheets[static_cast<size_t>(i)], WeaponSheets[static_cast<size_t>(i + 1)], kWeaponCell);
    // MirrorCells copies pixels and palette but not this flag, so it is set on originals and
    // mirrors alike.
    for (TNimbraSheet& sheet : PoseSheets) sheet.Transparent = true;
    for (TNimbraSheet& sheet : WeaponSheets) sheet.Transparent = true;
}

// A setPose out of range draws no body, yet the position is still recorded in Waypoints.
void TVyrgPlayerItem::DrawPoseCell(TNimbraBoard& board, int32_t x, int32_t y, int32_t setPose) {
    if (setPose >= 0 && setPose < kSetPoses) {
        TNimbraSheet& sheet = PoseSheets[static_cast<size_t>((Side != 0 ? kSetPoses : 0) + setPose)];
        TintBattlerSheet(sheet, *this);
        const TRect source = Bounds(kPoseCell * std::clamp(Cell, 0, 2), 0, kPoseCell, kPoseCell);
        if (MovementStyle > 0 && MotionAnimation == 1) {
            static constexpr int32_t opacity[3] = {192, 128, 64};
            // Goes from the oldest and faintest afterimage to the newest, so newer ones cover
            // older ones and the body covers them all.
            for (int32_t k = 2; k >= 0; --k) {
                const auto& point = Waypoints[static_cast<size_t>(k)];
                const int32_t newerX = k == 0 ? X : Waypoints[static_cast<size_t>(k - 1)][0];
                const int32_t newerY = k == 0 ? Y : Waypoints[static_cast<size_t>(k - 1)][1];
                if (point[0] == newerX || point[1] == newerY) continue;
                sheet.Opacity = opacity[k];
                board.DrawSheet(point[0] - 24, point[1] - 24, sheet, source);
            }
        }
        // The afterimages share this sheet and leave their opacity in it.
        sheet.Opacity = 255;
        board.DrawSheet(x - 24, y - 24, sheet, source);
    }
    // Shifts from the oldest end so no position is overwritten before it is copied. X and Y are
    // stored without any shake, unlike the x and y passed in.
    Waypoints[2] = Waypoints[1];
    Waypoints[1] = Waypoints[0];
    Waypoints[0] = {X, Y};
}

namespace {

// First is 0 for weapons and 2 for projectiles; hand 1 adds 4 and a mirrored side adds 1. A
// mirrored projectile of hand 1 is thus entry 2 + 4 + 1 = 7.
void DrawHandCell(TVyrgPlayerItem& actor, TNimbraBoard& board, int32_t x, int32_t y, int32_t first) {
    const size_t side = actor.Side != 0 ? 1 : 0;
    TNimbraSheet& hand0 = actor.WeaponSheets[static_cast<size_t>(first) + side];
    TNimbraSheet& hand1 = actor.WeaponSheets[static_cast<size_t>(first) + 4 + side];
    TintBattlerSheet(hand0, actor);
    TintBattlerSheet(hand1, actor);
    board.DrawSheet(x - 32, y - 32, actor.ActingHand == 0 ? hand0 : hand1,
                    Bounds(kWeaponCell * std::clamp(actor.Cell, 0, 2), 0, kWeaponCell, kWeaponCell));
}

}  // namespace

void TVyrgPlayerItem::DrawWeaponCell(TNimbraBoard& board, int32_t x, int32_t y) { DrawHandCell(*this, board, x, y, 0); }

void TVyrgPlayerItem::DrawProjectileCell(TNimbraBoard& board, int32_t x, int32_t y) {
    DrawHandCell(*this, board, x, y, 2);
}

// Chooses among three bodies: a weapon with a drawing mode replaces body and weapon by an
// animation, an animated pose plays its own, and anything else uses the pose sheet. Projectiles
// come last and lie on top.
void TVyrgPlayerItem::DrawBattler(TNimbraBoard& board) {
    const int32_t p = SetPose();
    const int32_t sx = ScreenShakeX(), sy = ScreenShakeY();
    const int32_t x = sx + X + ShakeX, y = sy + Y + ShakeY;
    const TVyrCBADataItem* weapon = ShownWeaponEntry(*this);
    // Mirroring swaps which hand is nearer the viewer, so the hand drawn over the body depends on
    // Side.
    const bool inFront = (Pose == poHand1 && Side == 0) || (Pose == poHand0 && Side == 1);
    const int32_t frame = PoseAnimFrame / 2;
    const TVyrBattleMyCharacterItem* pose = p >= 0 ? &BattlerSetOf(*this).Poses.GetItem(p) : nullptr;
    auto withWeapon = [&](auto drawBody) {
        if (!weapon) return drawBody();
        if (inFront) {
            drawBody();
            DrawWeaponCell(board, x, y);
        } else {
            DrawWeaponCell(board, x, y);
            drawBody();
        }
    };
    if (weapon && weapon->DrawingMode != 0) {
        PoseAnimation.DrawFrame(board, x, y, frame, AnimationIsLarge(weapon->Animation));
    } else if (pose && pose->Animated != 0) {
        const int32_t n = pose->Animation;
        if (Pose == poHand0 || Pose == poHand1) {
            withWeapon([&] { PoseAnimation.DrawFrame(board, x, y, frame, AnimationIsLarge(n)); });
        } else {
            // PoseAnimFrame is read again after this call instead of using frame, so a change made
            // to it here takes effect at once.
            SetPoseAnimation(n, Side);
            PoseAnimation.DrawFrameToned(board, x, y, PoseAnimFrame / 2, FlashRed, FlashGreen, FlashBlue, FlashStrength,
                                         AnimationIsLarge(n));
        }
    } else {
        withWeapon([&] { DrawPoseCell(board, x, y, p); });
    }

    if (Ranged && PoseTimer > 1 && PoseTimer < FrameDuration && (Pose == poHand0 || Pose == poHand1) &&
        !AttacksAllies()) {
        // With 2, each living enemy gets its own projectile, and index i is the troop position for
        // both enemy and coordinates, so a dead enemy leaves its entry unused. Otherwise entry 0
        // alone is drawn.
        if (ProjectileTargets == 2) {
            const TVyrgTroopView& troop = TroopView();
            for (int32_t i = 0; i < std::min(troop.BattlerCount(), kProjectiles); ++i)
                if (const TVyrgUnitItem* enemy = troop.BattlerAt(i); enemy && enemy->IsAlive())
                    DrawProjectileCell(board, sx + ProjectileX[static_cast<size_t>(i)],
                                       sy + ProjectileY[static_cast<size_t>(i)]);
        } else {
            DrawProjectileCell(board, sx + ProjectileX[0], sy + ProjectileY[0]);
        }
    }
}

void TVyrgPlayerItem::DrawAnimationOnActor(TNimbraBoard& board, TVyrAnimationGraphic& player, int32_t animId,
                                           int32_t frame) {
    // The offset of 24 is half a pose cell: with Y at 100, anchor 0 draws at 76 and anchor 2 at
    // 124.
    const int32_t anchor = AnimationAnchor(animId);
    const int32_t y = anchor == 0 ? Y - 24 : anchor == 2 ? Y + 24 : Y;
    player.DrawFrame(board, X, y, frame, AnimationIsLarge(animId));
}

// ---- enemy graphics ----------------------------------------------------------------------

int32_t TVyrgMonsterItem::DrawOrderKey() const {
    // The key is the picture's lower edge: height 80 at Y 100 gives 140. A vanishing enemy gets
    // 1140, well apart from the usual range.
    return Picture.Height() / 2 + Y + (VanishTimer > 0 ? 1000 : 0);
}

void TVyrgMonsterItem::DrawAnimationOnEnemy(TNimbraBoard& board, TVyrAnimationGraphic& player, int32_t animId,
                                            int32_t frame) {
    const int32_t anchor = AnimationAnchor(animId);
    const int32_t h = Picture.Height();
    const int32_t y = anchor == 0 ? Y - h / 2 : anchor == 2 ? Y + h / 2 : Y;
    player.DrawFrame(board, X, y, frame, AnimationIsLarge(animId));
}

void TVyrgMonsterItem::DrawBattler(TNimbraBoard& board) {
    if (Hp == 0 && DeathFadeTimer == 0) return;
    // Blinking after a hit: hidden for half of every 10 frames.
    if (EffectTimer % 10 >= 5) return;
    // The death fade takes precedence over vanishing. A DeathFadeTimer of 30 gives 210, and a
    // VanishTimer of 10 gives 120.
    int32_t opacity = 255;
    if (DeathFadeTimer > 0)
        opacity = 7 * DeathFadeTimer;
    else if (VanishTimer > 0)
        opacity = 12 * VanishTimer;
    // Find is tested first so that Monster() is called only for an id the table holds.
    const bool transparent = VyrMonster && VyrMonster->Find(MonsterId) && Monster().Transparent != 0;
    const bool floating = VyrMonster && VyrMonster->Find(MonsterId) && Monster().Floating != 0;
    // Scales whatever fade is already in effect: 255 becomes 160, and 120 becomes 75.
    if (transparent) opacity = opacity * 160 / 255;
    for (TNimbraSheet* sheet : {&Picture, &MirroredPicture}) {
        sheet->Opacity = opacity;
        TintBattlerSheet(*sheet, *this);
    }
    // Grows as the timer runs down: 20 gives 1.0, 10 gives 1.5 and 1 gives 1.95, while the opacity
    // falls.
    const double zoom = VanishTimer > 0 ? (20 - VanishTimer) / 20.0 + 1 : 1.0;
    // Narrowing PoseTimer to a byte makes the bob repeat every 256 counts.
    const int32_t bob = floating ? static_cast<int32_t>(std::trunc(SinOf(static_cast<uint8_t>(PoseTimer)) * 4)) : 0;
    TNimbraSheet& sheet = Side == 0 ? Picture : MirroredPicture;
    board.DrawSheetZoomed(ScreenShakeX() + X + ShakeX, ScreenShakeY() + Y + ShakeY + bob, sheet, sheet.GetBounds(),
                          sheet.Width() / 2, sheet.Height() / 2, zoom);
}
