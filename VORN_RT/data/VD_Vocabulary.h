#pragma once
// The game's own words: battle messages, command and menu names, labels,
// title and save-screen texts, and the message sets of shops and inns.
#include <memory>
#include <string>

#include "VORN_RT/data/Catalog.h"

// One shop message set, in the order the shop scene uses its terms.
class TVyrVocabularyShop {
public:
    std::string Greeting;       // on entering
    std::string GreetingAgain;  // on returning to the choice
    std::string Buy;
    std::string Sell;
    std::string Leave;
    std::string BuyWhat;
    std::string BuyHowMany;
    std::string Bought;
    std::string SellWhat;
    std::string SellHowMany;
    std::string Sold;

    // Term 1..11 in the order above, for the chunk description.
    std::string* Term(int32_t term);
};

// One inn message set.
class TVyrVocabularyInn {
public:
    std::string OfferBeforePrice;
    std::string OfferAfterCurrency;
    std::string OfferSecondLine;
    std::string Accept;
    std::string Decline;

    // Term 1..5 in the order above, for the chunk description.
    std::string* Term(int32_t term);
};

class TVyrVocabulary : public TCatalogBaseItem {
public:
    static constexpr int32_t kShopStyles = 3;
    static constexpr int32_t kInnStyles = 2;

    std::string FirstStrike;  // the battle starts with the party's advantage
    std::string EscapeFailed;
    std::string Victory;
    std::string Defeat;
    std::string ExperienceGained;  // after the amount
    std::string GoldBefore;        // before the amount
    std::string GoldAfter;         // after the currency unit
    std::string ItemFound;         // after the item name
    std::string Kept11To35[25];    // read and kept for chunks 11 to 35
    std::string LevelUp;           // after the new level
    std::string SkillLearned;      // after the skill name

    std::unique_ptr<TVyrVocabularyShop> Shop1 = std::make_unique<TVyrVocabularyShop>();
    std::unique_ptr<TVyrVocabularyShop> Shop2 = std::make_unique<TVyrVocabularyShop>();
    std::unique_ptr<TVyrVocabularyShop> Shop3 = std::make_unique<TVyrVocabularyShop>();
    std::unique_ptr<TVyrVocabularyInn> Inn1 = std::make_unique<TVyrVocabularyInn>();
    std::unique_ptr<TVyrVocabularyInn> Inn2 = std::make_unique<TVyrVocabularyInn>();

    std::string Possessed;
    std::string Equipped;
    std::string Currency;
    std::string Fight;
    std::string AutoBattle;
    std::string Escape;
    std::string Kept104;
    std::string Kept105;
    std::string MenuItem;
    std::string MenuSkill;
    std::string MenuEquipment;
    std::string MenuSave;
    std::string MenuQuit;
    std::string NewGame;
    std::string Continue;
    std::string Quit;
    std::string Level;
    std::string Hp;
    std::string Sp;
    std::string NoCondition;
    std::string Experience;
    std::string LevelShort;
    std::string HpShort;
    std::string SpShort;
    std::string SpCost;
    std::string Attack;
    std::string Defence;
    std::string Spirit;
    std::string Agility;
    std::string Weapon;
    std::string Shield;
    std::string Armour;
    std::string Helmet;
    std::string Accessory;
    std::string SavePrompt;
    std::string LoadPrompt;
    std::string EndQuestion;
    std::string SaveSlot;
    std::string EndYes;
    std::string EndNo;
    std::string MenuStatus;
    std::string MenuOrder;
    std::string MenuRow;  // also the last entry of a hero's battle commands
    std::string WaitOn;
    std::string WaitOff;
    std::string BattleStart;  // shown only when not empty
    std::string Miss;         // over a battler whose attack was evaded

    TVyrVocabulary() { TVyrVocabulary::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;

    // The shop set of Style 0..2 and the inn set of Style 0..1; nullptr for any
    // other style.
    TVyrVocabularyShop* GetShopTerms(int32_t style) const;
    TVyrVocabularyInn* GetInnTerms(int32_t style) const;

private:
    std::string* Term(int32_t id);
};
