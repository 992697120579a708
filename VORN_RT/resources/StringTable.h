#pragma once
// The runtime's built-in string table: short texts the game shows that no
// game data supplies, found by resource id as an executable's strings are.
#include <cstdint>
#include <string>

// A switch that is on in the debug editor's list, and the word for one that
// is off (the editor brackets it).
inline constexpr int32_t kSwitchOnText = 65264;
inline constexpr int32_t kSwitchOffText = 65265;
// The menu's member screens: the row of a member in the back and in the
// front, the status panel's captions, and the party order's two answers.
inline constexpr int32_t kBackRowText = 65272;
inline constexpr int32_t kFrontRowText = 65273;
inline constexpr int32_t kNameCaptionText = 65274;
inline constexpr int32_t kClassCaptionText = 65275;
inline constexpr int32_t kTitleCaptionText = 65276;
inline constexpr int32_t kConditionCaptionText = 65277;
inline constexpr int32_t kConfirmText = 65278;
inline constexpr int32_t kRedoText = 65279;
// The name-entry grid's buttons: the page button on the letters page and on
// the symbols page, and the button that stores the name.
inline constexpr int32_t kNameSymbolPageText = 65288;
inline constexpr int32_t kNameLetterPageText = 65289;
inline constexpr int32_t kNameDoneText = 65290;
// Ids of the enemy basic-action names (basic types 1 to 6: double attack,
// defend, observe, charge, self-destruct, escape).
inline constexpr int32_t kEnemyActionNameFirst = 65248;

// The text of a string resource; empty for an id the table does not hold.
std::string LoadResString(int32_t id);
// The name an enemy's basic action shows on the battle message line; empty
// for the basic types without one (attack, failure, row change).
std::string EnemyActionName(int32_t basicType);
