#pragma once
// The actors' battle poses and motion: the pose an actor shows and the cell
// of it, the moves up to a target and back, the strikes of one hand, of the
// second hand or of a skill, and the projectiles of a ranged weapon. The
// motion pays the SP and calls the battle (VyrgBattleContext) back at the
// frames where a strike lands, and tells it when the action is over.
//
// The member bodies of TVyrgPlayerItem's battle poses and motion live in this
// unit's source; this header adds the pure pieces they share with the
// drawing. Every call back into the battle may unwind through
// EVyrBattleEnd, so each step leaves the actor consistent before it calls
// out. Main thread only.
#include <cstdint>

class TVyrgPlayerItem;
class TVyrAnimation2Item;
class TVyrCBADataItem;

// Frames per cell of the attack poses; a set's 0 or less reads as 20.
int32_t AttackFrameTime(const TVyrAnimation2Item& set);

// The cell (0..2) of Pose at PoseTimer, with the attack poses' frame time.
int32_t PoseCell(uint8_t pose, int32_t poseTimer, int32_t attackFrameTime);

// The actor's battler animation set; its table's error when it is missing.
const TVyrAnimation2Item& BattlerSetOf(const TVyrgPlayerItem& actor);

// The actor's entry of the weapon in Slot (0 or 1); nil unless the slot holds
// a weapon. A weapon without a row for the actor gives the reset entry.
const TVyrCBADataItem* WeaponEntry(const TVyrgPlayerItem& actor, int32_t slot);

// The weapon entry of the hand a strike pose (1 or 2) uses, when its weapon
// shows: drawing mode 1 or a weapon sprite of 0 or more. Nil otherwise.
const TVyrCBADataItem* ShownWeaponEntry(const TVyrgPlayerItem& actor);
