#pragma once
// What drawing a battler shares between actors and enemies, and the battle
// animation of one side (the party's or the troop's). The drawing itself is
// TVyrgPlayerItem::DrawBattler and TVyrgMonsterItem::DrawBattler, whose bodies
// live in this unit's source with the loading of the actors' pose, weapon and
// projectile sheets.
//
// Every battler sheet takes the battler's own flash on its first colour
// control and the screen's tone and flash on its second, and everything is
// drawn displaced by the screen's shake. Loading battler sheets never raises:
// a picture that cannot be found or read leaves its sheet as it was. Main
// thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgUnitItem;
class TVyrAnimationItem;

// The screen's shake offsets; 0 while no screen state exists.
int32_t ScreenShakeX();
int32_t ScreenShakeY();

// The battler's flash on Sheet's first colour control, the screen's tone and
// flash on its second.
void TintBattlerSheet(TNimbraSheet& sheet, const TVyrgUnitItem& battler);

// The animation row, or its table's error (also when it is 0 or below).
const TVyrAnimationItem& BattleAnimationRow(int32_t animId);
// The row's large-cell flag; false for an id that has no row.
bool AnimationIsLarge(int32_t animId);
// The row's vertical anchor: 0 top, 2 bottom, else middle; middle without a row.
int32_t AnimationAnchor(int32_t animId);

// Loads the Width x Height region at Origin of the picture Name of Folder into
// Sheet; on any failure (empty name, missing or broken file) Sheet stays as it
// was. True when it loaded.
bool LoadBattlerSheet(TNimbraSheet& sheet, const std::string& name, const std::string& folder, TPoint origin);

// Copies the cells of Source, each Cell pixels square, into Mirror in the
// same order and flips Mirror, so that cell j of Mirror is cell j of Source
// seen from the other side. Mirror takes Source's size and palette.
void MirrorCells(const TNimbraSheet& source, TNimbraSheet& mirror, int32_t cell);

// The state of one side's battle animation, as the party and the troop keep it.
struct TVyrgSideAnimation {
    TVyrAnimationGraphic& Player;
    bool& Playing;
    int32_t& Id;
    int32_t& Target;
    int32_t& Counter;
};
// Starts a side's animation: the player cleared for AnimId 0, else bound to
// the row with the mirror flag and, for the whole screen (Target -2), without
// flashes; the counter at 0.
void StartSideAnimation(const TVyrgSideAnimation& side, int32_t animId, bool mirrored, int32_t target);

// One frame of a side's battle animation once its counter has started:
// counts it, and while the animation lasts flashes the screen, flashes and
// shakes the target battler (Target 0 or above: the one at that position, -1
// every one of Members) and plays the cell's sounds on odd counts. False when
// the animation is over.
bool StepSideAnimation(TVyrAnimationGraphic& player, int32_t target, int32_t& counter,
                       const std::vector<TVyrgUnitItem*>& members);
