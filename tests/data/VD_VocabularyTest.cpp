/*
 * Checks the vocabulary record, which is a large set of texts with one chunk each, and the switch
 * and variable name tables. AllTerms lists each text with its chunk id and a getter, and the
 * vocabulary tests for loading, saving and resetting loop over that list. Texts made from the
 * chunk id show at once which chunk ended up in the wrong term. The last test loads the same bytes
 * into both name tables and checks their separate error messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "VORN_RT/data/VD_Switch.h"
#include "VORN_RT/data/VD_Variable.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using V = TVyrVocabulary;
using Getter = std::function<const std::string&(const V&)>;

struct Term {
    int32_t chunk;
    Getter get;
};

// The return type must be spelled out. Without it the lambda would return a copy, and the
// reference handed on by the std::function would point to a string already destroyed.
Getter Own(std::string V::*field) {
    return [field](const V& v) -> const std::string& { return v.*field; };
}

// Every term of the vocabulary with the chunk that stores it.
std::vector<Term> AllTerms() {
    // The terms that are plain members of the vocabulary. The gaps in the ids are filled by the
    // array and the message sets added below, or belong to no term.
    std::vector<Term> terms = {
        {2, Own(&V::FirstStrike)},    {4, Own(&V::EscapeFailed)},   {5, Own(&V::Victory)},
        {6, Own(&V::Defeat)},         {7, Own(&V::ExperienceGained)}, {8, Own(&V::GoldBefore)},
        {9, Own(&V::GoldAfter)},      {10, Own(&V::ItemFound)},     {36, Own(&V::LevelUp)},
        {37, Own(&V::SkillLearned)},  {38, Own(&V::BattleStart)},   {39, Own(&V::Miss)},
        {92, Own(&V::Possessed)},     {93, Own(&V::Equipped)},      {95, Own(&V::Currency)},
        {101, Own(&V::Fight)},        {102, Own(&V::AutoBattle)},   {103, Own(&V::Escape)},
        {104, Own(&V::Kept104)},      {105, Own(&V::Kept105)},      {106, Own(&V::MenuItem)},
        {107, Own(&V::MenuSkill)},    {108, Own(&V::MenuEquipment)}, {110, Own(&V::MenuSave)},
        {112, Own(&V::MenuQuit)},     {114, Own(&V::NewGame)},      {115, Own(&V::Continue)},
        {117, Own(&V::Quit)},         {118, Own(&V::MenuStatus)},   {119, Own(&V::MenuRow)},
        {120, Own(&V::MenuOrder)},    {121, Own(&V::WaitOn)},       {122, Own(&V::WaitOff)},
        {123, Own(&V::Level)},        {124, Own(&V::Hp)},           {125, Own(&V::Sp)},
        {126, Own(&V::NoCondition)},  {127, Own(&V::Experience)},   {128, Own(&V::LevelShort)},
        {129, Own(&V::HpShort)},      {130, Own(&V::SpShort)},      {131, Own(&V::SpCost)},
        {132, Own(&V::Attack)},       {133, Own(&V::Defence)},      {134, Own(&V::Spirit)},
        {135, Own(&V::Agility)},      {136, Own(&V::Weapon)},       {137, Own(&V::Shield)},
        {138, Own(&V::Armour)},       {139, Own(&V::Helmet)},       {140, Own(&V::Accessory)},
        {146, Own(&V::SavePrompt)},   {147, Own(&V::LoadPrompt)},   {148, Own(&V::SaveSlot)},
        {151, Own(&V::EndQuestion)},  {152, Own(&V::EndYes)},       {153, Own(&V::EndNo)},
    };
    // Entry i of the array is chunk 11 + i, so the 25 entries end at chunk 35, just before LevelUp
    // at 36.
    for (int32_t i = 0; i < 25; ++i)
        terms.push_back({11 + i, [i](const V& v) -> const std::string& { return v.Kept11To35[i]; }});
    // Listed in chunk order, because the position is added to the first chunk of each set.
    std::string TVyrVocabularyShop::* const shop[] = {
        &TVyrVocabularyShop::Greeting,   &TVyrVocabularyShop::GreetingAgain, &TVyrVocabularyShop::Buy,
        &TVyrVocabularyShop::Sell,       &TVyrVocabularyShop::Leave,         &TVyrVocabularyShop::BuyWhat,
        &TVyrVocabularyShop::BuyHowMany, &TVyrVocabularyShop::Bought,        &TVyrVocabularyShop::SellWhat,
        &TVyrVocabularyShop::SellHowMany, &TVyrVocabularyShop::Sold};
    // Each style has 11 consecutive chunks: 41 to 51, 54 to 64 and 67 to 77. SellWhat, position 8,
    // of style 1 is chunk 62.
    const int32_t shopFirst[] = {41, 54, 67};
    for (int32_t style = 0; style < 3; ++style)
        for (int32_t t = 0; t < 11; ++t)
            terms.push_back({shopFirst[style] + t, [style, field = shop[t]](const V& v) -> const std::string& {
                                 // GetShopTerms returns null outside styles 0 to 2; the loop stays
                                 // inside them, so the pointer can be followed.
                                 return v.GetShopTerms(style)->*field;
                             }});
    std::string TVyrVocabularyInn::* const inn[] = {
        &TVyrVocabularyInn::OfferBeforePrice, &TVyrVocabularyInn::OfferAfterCurrency,
        &TVyrVocabularyInn::OfferSecondLine, &TVyrVocabularyInn::Accept, &TVyrVocabularyInn::Decline};
    // Five chunks for each style, 80 to 84 and 85 to 89, with no gap between the sets.
    const int32_t innFirst[] = {80, 85};
    for (int32_t style = 0; style < 2; ++style)
        for (int32_t t = 0; t < 5; ++t)
            terms.push_back({innFirst[style] + t, [style, field = inn[t]](const V& v) -> const std::string& {
                                 return v.GetInnTerms(style)->*field;
                             }});
    return terms;
}

std::string Text(int32_t chunk) { return "t" + std::to_string(chunk); }

TEST(Vocabulary, EveryChunkLandsInItsTerm) {
    ChunkBuilder b;
    // Also writes ids that belong to no term, such as 1, 3 and 200, which the reader has to step
    // over without losing its place.
    for (int32_t chunk = 1; chunk <= 200; ++chunk) b.StrChunk(chunk, Text(chunk));
    V v;
    LoadBytes(v, b.End());
    auto terms = AllTerms();
    // The 82 own terms are the 57 named members and the 25 array entries. The count guards the
    // list itself: a line dropped from AllTerms would otherwise just go unchecked.
    EXPECT_EQ(terms.size(), 125u);  // 82 own terms, three shop sets of 11, two inn sets of 5
    for (const auto& t : terms) EXPECT_EQ(t.get(v), Text(t.chunk)) << "chunk " << t.chunk;
}

TEST(Vocabulary, SavesEveryTermAndNothingElse) {
    // Terms are always written, so the saved ids are exactly the stored ones.
    std::set<int32_t> expected;
    for (const auto& t : AllTerms()) expected.insert(t.chunk);
    V v;
    auto ids = ChunkIds(SaveBytes(v));
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()), expected);
    // The set hides repeats, so the sizes are compared as well to catch a chunk written twice.
    EXPECT_EQ(ids.size(), expected.size());
}

TEST(Vocabulary, ResetEmptiesEveryTermAndAbsentChunksReadEmpty) {
    ChunkBuilder b;
    for (int32_t chunk = 1; chunk <= 160; ++chunk) b.StrChunk(chunk, Text(chunk));
    V v;
    LoadBytes(v, b.End());
    // A second load into the filled object: the terms it does not mention must become empty and
    // not keep their old text.
    LoadBytes(v, ChunkBuilder().StrChunk(95, "G").End());
    for (const auto& t : AllTerms()) {
        if (t.chunk == 95) continue;
        EXPECT_EQ(t.get(v), "") << "chunk " << t.chunk;
    }
    EXPECT_EQ(v.Currency, "G");

    V fresh;
    for (const auto& t : AllTerms()) EXPECT_EQ(t.get(fresh), "") << "chunk " << t.chunk;
}

TEST(Vocabulary, MessageSetsOutsideTheirStylesAreNil) {
    V v;
    const std::pair<int32_t, bool> shops[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, false}};
    for (auto [style, present] : shops) EXPECT_EQ(v.GetShopTerms(style) != nullptr, present) << style;
    const std::pair<int32_t, bool> inns[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
    for (auto [style, present] : inns) EXPECT_EQ(v.GetInnTerms(style) != nullptr, present) << style;
    // Each style needs storage of its own; a shared set would let one style overwrite another.
    EXPECT_NE(v.GetShopTerms(0), v.GetShopTerms(1));
    EXPECT_NE(v.GetInnTerms(0), v.GetInnTerms(1));
}

TEST(SwitchAndVariable, NamesLoadAndMissingIdsRaiseTheirMessages) {
    ChunkBuilder b;
    b.Int(500);
    // Each row is its id, a name chunk and an end, and both tables read this same layout.
    for (int32_t id = 1; id <= 500; ++id) b.Int(id).StrChunk(1, "n" + std::to_string(id)).End();
    TVyrSwitch switches;
    TVyrVariable variables;
    LoadBytes(switches, b);
    LoadBytes(variables, b);
    EXPECT_EQ(switches.FindByID(500).Name, "n500");
    EXPECT_EQ(variables.FindByID(7).Name, "n7");
    const char* switchMsg = "Event script referenced a switch that does not exist.";
    const char* variableMsg = "Event script referenced a variable that does not exist.";
    // The ids on both sides of the valid range 1 to 500, and a negative one.
    for (int32_t id : {0, -1, 501}) {
        ExpectLookupMessage([&] { switches.FindByID(id); }, switchMsg);
        ExpectLookupMessage([&] { variables.FindByID(id); }, variableMsg);
    }
    // An empty name is left out.
    TVyrSwitch one;
    one.SetCount(1);
    // What remains is the count 1, the id 1 and the 0 that ends the row.
    EXPECT_EQ(SaveBytes(one), std::vector<uint8_t>({0x01, 0x01, 0x00}));
}

}  // namespace
