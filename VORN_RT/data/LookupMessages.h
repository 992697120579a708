/*
 * Holds the fixed error texts that table lookups pass along when a row is absent. Wrappers such as
 * FindByID hand one of these arrays to FindOrRaise, and the position-based GetItem wrappers hand
 * one to ItemAtOrRaise, so a missed id and a missed index on the same table read alike. The arrays
 * are inline constexpr, which lets several source files include the header and still share one
 * definition of each.
 */
#pragma once
// The messages of a lookup into a database table or a game-state list that
// finds no row: the same words wherever the lookup is made.

namespace missing {

// Serves animation lookups by id and by position, and also a missing hero row in
// TVyrCBAData::FindByID.
inline constexpr char kAnimation[] = "Event script referenced a battle animation that does not exist.";
inline constexpr char kAttribute[] = "Event script referenced an attribute that does not exist.";
inline constexpr char kBattleCommand[] = "Event script referenced a battle command that does not exist.";
inline constexpr char kBattlePose[] = "Event script referenced a battle pose that does not exist.";
inline constexpr char kCommonEvent[] = "Event script referenced a common event that does not exist.";
inline constexpr char kCondition[] = "Event script referenced a condition that does not exist.";
inline constexpr char kEvent[] = "Event script referenced an event that does not exist.";
inline constexpr char kEventPage[] = "Event script referenced an event page that does not exist.";
inline constexpr char kHero[] = "Event script referenced a hero that does not exist.";
inline constexpr char kItem[] = "Event script referenced an item that does not exist.";
inline constexpr char kJobClass[] = "Event script referenced a job class that does not exist.";
inline constexpr char kMap[] = "Event script referenced a map that does not exist.";
inline constexpr char kMonster[] = "Event script referenced a monster that does not exist.";
inline constexpr char kMonsterGroup[] = "Event script referenced a monster group that does not exist.";
inline constexpr char kSkill[] = "Event script referenced a skill that does not exist.";
inline constexpr char kSwitch[] = "Event script referenced a switch that does not exist.";
// BattleFormation also throws this text directly when the terrain table pointer is null.
inline constexpr char kTerrain[] = "Event script referenced terrain that does not exist.";
inline constexpr char kTileset[] = "Event script referenced a tileset that does not exist.";
inline constexpr char kVariable[] = "Event script referenced a variable that does not exist.";
inline constexpr char kWeaponAnimation[] = "Event script referenced a weapon animation that does not exist.";

}  // namespace missing
