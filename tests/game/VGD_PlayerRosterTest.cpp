/*
 * Checks the actors a TVyrgPlayer builds from the hero records. An actor reads its name, graphics
 * and face from the record until a setter stores a different value, and that stored value then
 * survives saving and loading. Damage and healing are checked through the change they report and
 * the HP they leave.
 */
#include "VORN_RT/game/VGD_Player.h"

#include <gtest/gtest.h>

#include "support/ChunkBuilder.h"
#include "support/GameState.h"
#include "support/RecordIO.h"

namespace {

class Actors : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        TVyrPlayerItem& hero = Hero(2, 50, 8, 30);
        hero.Title = "Scout";
        hero.CharSheet = "Walkers";
        hero.CharIndex = 3;
        hero.Transparent = 1;
        hero.FaceSheet = "Faces";
        hero.FaceIndex = 5;
        hero.InitialLevel = 4;
        hero.SetInitialEquipment(2, 9);
        TVyrItemItem& armour = *db->Item->GetOrCreate(9);
        armour.Kind = 3;
        armour.Agility = 5;
        armour.ArmorBlocksTerrainDamage = 1;
        // Built last, because the actors take their starting HP, level and equipment from the
        // records filled in above.
        actors = std::make_unique<TVyrgPlayer>();
    }
    std::unique_ptr<TVyrgPlayer> actors;
};

TEST_F(Actors, OneActorPerHeroFollowingItsDatabaseRecord) {
    ASSERT_EQ(actors->Count(), 2);
    const TVyrgPlayerItem& a = actors->ItemById(2);
    EXPECT_EQ(a.GetName(), "Hero2");
    EXPECT_EQ(a.GetTitle(), "Scout");
    EXPECT_EQ(a.GetCharsetName(), "Walkers");
    EXPECT_EQ(a.GetCharsetIndex(), 3);
    // The record's transparent flag of 1 is reported as level 3; a cleared flag gives 0.
    EXPECT_EQ(a.GetCharsetTransparency(), 3);
    EXPECT_EQ(a.GetFaceName(), "Faces");
    EXPECT_EQ(a.GetFaceIndex(), 5);
    EXPECT_EQ(a.GetLevel(), 4);
    EXPECT_EQ(a.Hp, 50);
    EXPECT_EQ(a.Sp, 8);
    EXPECT_EQ(a.EquipmentAt(2), 9);
    EXPECT_EQ(a.EquipmentAt(5), 0);
    // The hero's own 30 plus 5 from the armour in slot 2.
    EXPECT_EQ(a.BattleAgility(), 35);
    EXPECT_TRUE(a.ArmorBlocksTerrainDamage());
    EXPECT_FALSE(actors->ItemById(1).ArmorBlocksTerrainDamage());
    ExpectLookupMessage([&] { actors->ItemById(3); }, "Event script referenced a hero that does not exist.");
    // Ids start at 1 and indexes at 0, so with two heroes both 3 and 2 are the first value past
    // the end.
    ExpectLookupMessage([&] { actors->ItemByIndex(2); }, "Event script referenced a hero that does not exist.");
}

TEST_F(Actors, OverridesAndTheirRoundTrip) {
    TVyrgPlayerItem& a = actors->ItemById(2);
    a.SetName("Hero2");  // the database's name: it keeps following it
    EXPECT_EQ(a.ActorName, TVyrgPlayerItem::kFollowDataBase);
    a.SetName("Vel");
    a.SetCharset("Walkers", 3, true);  // the database's graphic
    // Sheet, index and flag all match the record, so no override is stored.
    EXPECT_TRUE(a.CharsetName.empty());
    a.SetCharset("Other", 1, false);
    a.SetFace("Portraits", 2);
    // Renaming the record afterwards shows that a stored name no longer follows it.
    db->Player->Find(2)->Name = "Renamed";
    EXPECT_EQ(a.GetName(), "Vel");
    EXPECT_EQ(a.GetCharsetTransparency(), 0);

    TVyrgPlayer copy;
    LoadBytes(copy, SaveBytes(*actors));
    const TVyrgPlayerItem& b = copy.ItemById(2);
    EXPECT_EQ(b.GetName(), "Vel");
    EXPECT_EQ(b.GetCharsetName(), "Other");
    EXPECT_EQ(b.GetFaceName(), "Portraits");
    EXPECT_EQ(b.GetFaceIndex(), 2);
    EXPECT_EQ(b.GetLevel(), 4);

    // A save with fewer actors than heroes still gets one for each.
    LoadBytes(copy, ChunkBuilder().Int(0));
    EXPECT_EQ(copy.Count(), 2);
}

TEST_F(Actors, DamageAndHealing) {
    TVyrgPlayerItem& a = actors->ItemById(2);
    const struct {
        int32_t hp, amount;
        bool heal, mayDie;
        int32_t result, after;
    } cases[] = {
        {5, 9, false, false, 4, 1},   {5, 9, false, true, 5, 0},      {50, -20, false, false, 0, 50},
        {0, 10, false, true, 0, 0},   {0, 10, true, false, 0, 0},     {10, 100, true, false, 40, 50},
        {10, -2147483647 - 1, true, false, -9, 1}, {10, -2147483647 - 1, false, false, -40, 50},
    };
    for (const auto& c : cases) {
        a.Hp = c.hp;
        // Both calls return the change really made. Damage of 9 on 5 HP gives 4 when the actor may
        // not die, leaving 1, and 5 when it may.
        const int32_t result = c.heal ? a.Heal(c.amount) : a.Damage(c.amount, c.mayDie);
        EXPECT_EQ(result, c.result) << c.hp << " " << c.amount;
        EXPECT_EQ(a.Hp, c.after) << c.hp << " " << c.amount;
    }
}

}  // namespace
