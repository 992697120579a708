/*
 * Translates vocabulary chunk ids into pointers to the strings that hold the terms. The
 * vocabulary's own Term is the single map: it passes the shop and inn ranges on to the message
 * sets with a number counted from 1, and resolves the other ids itself. DescribeField and Clear
 * both go through it, so a string without an id there would be neither described nor emptied.
 */
#include "VORN_RT/data/VD_Vocabulary.h"

std::string* TVyrVocabularyShop::Term(int32_t term) {
    // The order of this array is the numbering: term 3 is index 2, Buy. The array is local, but
    // the pointers in it lead to members, so the result stays valid as long as the set does.
    std::string* const terms[] = {&Greeting, &GreetingAgain, &Buy,      &Sell,        &Leave, &BuyWhat,
                                  &BuyHowMany, &Bought,      &SellWhat, &SellHowMany, &Sold};
    return term >= 1 && term <= 11 ? terms[term - 1] : nullptr;
}

std::string* TVyrVocabularyInn::Term(int32_t term) {
    std::string* const terms[] = {&OfferBeforePrice, &OfferAfterCurrency, &OfferSecondLine, &Accept, &Decline};
    return term >= 1 && term <= 5 ? terms[term - 1] : nullptr;
}

std::string* TVyrVocabulary::Term(int32_t id) {
    // Id 35 gives index 24, the last of the 25 strings.
    if (id >= 11 && id <= 35) return &Kept11To35[id - 11];
    // Each offset turns the first id of its range into term 1: 41 - 40 here, 54 - 53 for the
    // second shop, 80 - 79 for the first inn.
    if (id >= 41 && id <= 51) return Shop1->Term(id - 40);
    if (id >= 54 && id <= 64) return Shop2->Term(id - 53);
    if (id >= 67 && id <= 77) return Shop3->Term(id - 66);
    if (id >= 80 && id <= 84) return Inn1->Term(id - 79);
    if (id >= 85 && id <= 89) return Inn2->Term(id - 84);
    switch (id) {
    case 2: return &FirstStrike;
    case 4: return &EscapeFailed;
    case 5: return &Victory;
    case 6: return &Defeat;
    case 7: return &ExperienceGained;
    case 8: return &GoldBefore;
    case 9: return &GoldAfter;
    case 10: return &ItemFound;
    case 36: return &LevelUp;
    case 37: return &SkillLearned;
    case 38: return &BattleStart;
    case 39: return &Miss;
    case 92: return &Possessed;
    case 93: return &Equipped;
    case 95: return &Currency;
    case 101: return &Fight;
    case 102: return &AutoBattle;
    case 103: return &Escape;
    case 104: return &Kept104;
    case 105: return &Kept105;
    case 106: return &MenuItem;
    case 107: return &MenuSkill;
    case 108: return &MenuEquipment;
    case 110: return &MenuSave;
    case 112: return &MenuQuit;
    case 114: return &NewGame;
    case 115: return &Continue;
    case 117: return &Quit;
    case 118: return &MenuStatus;
    case 119: return &MenuRow;
    case 120: return &MenuOrder;
    case 121: return &WaitOn;
    case 122: return &WaitOff;
    case 123: return &Level;
    case 124: return &Hp;
    case 125: return &Sp;
    case 126: return &NoCondition;
    case 127: return &Experience;
    case 128: return &LevelShort;
    case 129: return &HpShort;
    case 130: return &SpShort;
    case 131: return &SpCost;
    case 132: return &Attack;
    case 133: return &Defence;
    case 134: return &Spirit;
    case 135: return &Agility;
    case 136: return &Weapon;
    case 137: return &Shield;
    case 138: return &Armour;
    case 139: return &Helmet;
    case 140: return &Accessory;
    case 146: return &SavePrompt;
    case 147: return &LoadPrompt;
    case 148: return &SaveSlot;
    case 151: return &EndQuestion;
    case 152: return &EndYes;
    case 153: return &EndNo;
    // Ids in the gaps, such as 52 or 94, end here, so callers have to test the result.
    default: return nullptr;
    }
}

void TVyrVocabulary::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // Every term is written, empty or not.
    if (std::string* term = Term(id)) vd.SetString(term, false);
}

void TVyrVocabulary::Clear() {
    // 153 is the highest id that Term knows; a term with a higher id needs this bound raised. Gaps
    // are skipped by the null test.
    for (int32_t id = 1; id <= 153; ++id)
        if (std::string* term = Term(id)) term->clear();
}

TVyrVocabularyShop* TVyrVocabulary::GetShopTerms(int32_t style) const {
    switch (style) {
    case 0: return Shop1.get();
    case 1: return Shop2.get();
    case 2: return Shop3.get();
    default: return nullptr;
    }
}

TVyrVocabularyInn* TVyrVocabulary::GetInnTerms(int32_t style) const {
    switch (style) {
    case 0: return Inn1.get();
    case 1: return Inn2.get();
    default: return nullptr;
    }
}
