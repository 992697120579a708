/*
 * Maps resource ids to fixed texts. LoadResString tries the two switch ids, then three runs of
 * consecutive ids, each backed by an array whose order must follow the ids. EnemyActionName turns
 * a basic type into such an id.
 */
#include "VORN_RT/resources/StringTable.h"

#include <array>

namespace {

constexpr std::array<const char*, 6> kEnemyActionNames = {"Double Attack", "Defend",        "Observe Battle",
                                                          "Charge Up",     "Self-Destruct", "Escape"};
constexpr std::array<const char*, 8> kMenuTexts = {"Back", "Frnt",      "Name",    "Class",
                                                   "Title", "Condition", "Confirm", "Redo"};
constexpr std::array<const char*, 3> kNameButtonTexts = {"<Symbol>", "<Letter>", "<Done>"};

}  // namespace

std::string LoadResString(int32_t id) {
    if (id == kSwitchOnText) return "[ ON ]";
    if (id == kSwitchOffText) return "OFF";
    // The 64-bit subtraction cannot overflow, even for the lowest id. Id 65274 gives 2, "Name".
    const int64_t menu = int64_t{id} - kBackRowText;
    if (menu >= 0 && menu < static_cast<int64_t>(kMenuTexts.size())) return kMenuTexts[static_cast<size_t>(menu)];
    const int64_t button = int64_t{id} - kNameSymbolPageText;
    if (button >= 0 && button < static_cast<int64_t>(kNameButtonTexts.size()))
        return kNameButtonTexts[static_cast<size_t>(button)];
    const int64_t i = int64_t{id} - kEnemyActionNameFirst;
    if (i < 0 || i >= static_cast<int64_t>(kEnemyActionNames.size())) return {};
    return kEnemyActionNames[static_cast<size_t>(i)];
}

std::string EnemyActionName(int32_t basicType) {
    if (basicType < 1 || basicType > 6) return {};
    // Type 1 maps to the first id, so type 2 asks for 65249 and gets "Defend".
    return LoadResString(kEnemyActionNameFirst + basicType - 1);
}
