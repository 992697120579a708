/*
 * Checks item records: their plain fields, the flag sets for heroes, conditions, attributes and
 * classes, the slot derived from the kind, and the trimming of sets on save. A set is a count
 * chunk followed by a chunk with one byte per entry, and lookups count from 1. Outside the stored
 * entries the hero and class sets answer 1, while the condition and attribute sets answer 0.
 * Saving also depends on the database, whose table sizes limit the condition and attribute sets.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Item.h"
#include "support/FieldRoundTrip.h"

namespace {

using Bytes = std::vector<uint8_t>;
using I = TVyrItemItem;

TEST(Item, EveryChunkLandsInItsField) {
    ExpectFieldsRoundTrip<I>({
        StrSpec<I>(1, &I::Name), StrSpec<I>(2, &I::Description), ByteSpec<I>(3, &I::Kind, 0),
        IntSpec<I>(5, &I::Price, 0), IntSpec<I>(6, &I::Uses, 1), IntSpec<I>(11, &I::Attack, 0),
        IntSpec<I>(12, &I::Defence, 0), IntSpec<I>(13, &I::Spirit, 0), IntSpec<I>(14, &I::Agility, 0),
        ByteSpec<I>(15, &I::TwoHanded, 0), IntSpec<I>(16, &I::AttackSpCost, 0), IntSpec<I>(17, &I::HitRate, 90),
        IntSpec<I>(18, &I::CriticalBonus, 0), IntSpec<I>(20, &I::WeaponAnimation, 1),
        ByteSpec<I>(21, &I::WeaponGivesInitiative, 0), ByteSpec<I>(22, &I::WeaponAttacksTwice, 0),
        ByteSpec<I>(23, &I::WeaponAttacksAll, 0), ByteSpec<I>(24, &I::WeaponIgnoresEvasion, 0),
        ByteSpec<I>(25, &I::ArmorPreventsCritical, 0), ByteSpec<I>(26, &I::ArmorRaisesEvasion, 0),
        ByteSpec<I>(27, &I::ArmorHalvesSpCost, 0), ByteSpec<I>(28, &I::ArmorBlocksTerrainDamage, 0),
        ByteSpec<I>(29, &I::Cursed, 0), ByteSpec<I>(31, &I::WholeParty, 0), IntSpec<I>(32, &I::HpPercent, 0),
        IntSpec<I>(33, &I::HpAmount, 0), IntSpec<I>(34, &I::SpPercent, 0), IntSpec<I>(35, &I::SpAmount, 0),
        ByteSpec<I>(37, &I::MapOnly, 0), ByteSpec<I>(38, &I::DeadTargetsOnly, 0), IntSpec<I>(41, &I::BoostMaxHp, 0),
        IntSpec<I>(42, &I::BoostMaxSp, 0), IntSpec<I>(43, &I::BoostAttack, 0), IntSpec<I>(44, &I::BoostDefence, 0),
        IntSpec<I>(45, &I::BoostSpirit, 0), IntSpec<I>(46, &I::BoostAgility, 0),
        ByteSpec<I>(51, &I::ActAsSkillUser, 0), IntSpec<I>(53, &I::Skill, 1), IntSpec<I>(55, &I::Switch, 1),
        ByteSpec<I>(57, &I::SwitchOnMap, 1), ByteSpec<I>(58, &I::SwitchInBattle, 0),
        IntSpec<I>(67, &I::ConditionChance, 0), IntSpec<I>(68, &I::ConditionMode, 0), IntSpec<I>(69, &I::Option, -1),
        ByteSpec<I>(71, &I::UsableEquipment, 0), IntSpec<I>(75, &I::WeaponMotion1, 0),
        IntSpec<I>(76, &I::WeaponMotion2, 0),
    });
}

TEST(Item, RecordWithoutChunksHasTheResetValues) {
    TVyrItem items;
    LoadBytes(items, ChunkBuilder().Int(1).Int(1).End());
    const I& item = items.FindByID(1);
    EXPECT_EQ(item.Uses, 1);
    EXPECT_EQ(item.HitRate, 90);
    EXPECT_EQ(item.WeaponAnimation, 1);
    EXPECT_EQ(item.Skill, 1);
    EXPECT_EQ(item.SwitchOnMap, 1);
    EXPECT_EQ(item.Option, -1);
    EXPECT_EQ(item.ArmorPreventsCritical, 0);
    // With no animation chunk the item still has one entry, and that entry carries its own reset
    // values, Pose 3 among them.
    ASSERT_EQ(item.BattlerAnimations.Count(), 1);
    EXPECT_EQ(item.BattlerAnimations.ItemAt(0)->Pose, 3);
    ExpectLookupMessage([&] { items.FindByID(2); }, "Event script referenced an item that does not exist.");
}

TEST(Item, SetsReadTheirOutsideValues) {
    I item;
    LoadBytes(item, {0x00});
    EXPECT_EQ(item.UsableByHero(1), 1);  // no hero set: every hero
    // Chunks 61 and 62 hold the heroes, 63 and 64 the conditions, 65 and 66 the attributes, 72 and
    // 73 the classes.
    LoadBytes(item, ChunkBuilder()
                        .IntChunk(61, 2).Chunk(62, {0, 1})
                        .IntChunk(63, 3).Chunk(64, {1, 0, 1})
                        .IntChunk(65, 1).Chunk(66, {1})
                        .IntChunk(72, 2).Chunk(73, {0, 1})
                        .End());
    // Hero 1 reads the first entry, a 0, and hero 2 the second, a 1. Heroes 3 and 0 fall outside
    // the two entries and get 1.
    EXPECT_EQ(item.UsableByHero(1), 0);
    EXPECT_EQ(item.UsableByHero(2), 1);
    EXPECT_EQ(item.UsableByHero(3), 1);
    EXPECT_EQ(item.UsableByHero(0), 1);
    EXPECT_EQ(item.UsableByClass(1), 0);  // heroes without a class
    EXPECT_EQ(item.UsableByClass(2), 1);
    EXPECT_EQ(item.UsableByClass(3), 1);
    // Here the outside value is 0: ids 0 and 4 lie beyond the entries {1, 0, 1}, whereas id 2
    // reads a stored 0.
    EXPECT_EQ(item.GetConditionFlag(0), 0);
    EXPECT_EQ(item.GetConditionFlag(1), 1);
    EXPECT_EQ(item.GetConditionFlag(2), 0);
    EXPECT_EQ(item.GetConditionFlag(4), 0);
    EXPECT_EQ(item.GetAttributeFlag(1), 1);
    EXPECT_EQ(item.GetAttributeFlag(2), 0);
}

TEST(Item, CountBeyondItsBlockReadsTheOutsideValue) {
    I item;
    // The counts claim 1000 heroes and 50 conditions, but each block has one byte. Lookups are
    // bounded by the bytes present, so hero 2 gets the outside value 1 although the count would
    // include it.
    LoadBytes(item, ChunkBuilder().IntChunk(61, 1000).Chunk(62, {0}).IntChunk(63, 50).Chunk(64, {1}).End());
    EXPECT_EQ(item.UsableByHero(1), 0);
    EXPECT_EQ(item.UsableByHero(2), 1);
    EXPECT_EQ(item.UsableByHero(1000), 1);
    EXPECT_EQ(item.GetConditionFlag(1), 1);
    EXPECT_EQ(item.GetConditionFlag(2), 0);
    item.SetConditionCount(3);  // keeps what was present, zeroes the rest
    EXPECT_EQ(item.ConditionSet, (Bytes{1, 0, 0}));
}

TEST(Item, KindsAndSlots) {
    I item;
    // Indexed by kind: kinds 1 to 5 map to slots 0 to 4, and the others have no slot, shown as -1.
    const int32_t slots[] = {-1, 0, 1, 2, 3, 4, -1, -1, -1, -1, -1, -1};
    for (uint8_t kind = 0; kind < 12; ++kind) {
        item.Kind = kind;
        EXPECT_EQ(item.EquipSlot(), slots[kind]) << int(kind);
        EXPECT_EQ(item.IsArmour(), kind >= 2 && kind <= 5) << int(kind);
    }
    // Two things must hold together: kind 1 and a TwoHanded value of exactly 1. A 2 does not count
    // as true, and kind 2 is not two-handed even with the field set.
    item.Kind = 1;
    item.TwoHanded = 1;
    EXPECT_TRUE(item.IsTwoHanded());
    item.TwoHanded = 2;
    EXPECT_FALSE(item.IsTwoHanded());
    item.Kind = 2;
    item.TwoHanded = 1;
    EXPECT_FALSE(item.IsTwoHanded());
}

TEST(Item, SavingTrimsTheSetsToTheDatabase) {
    // The database is passed neither to the item nor to SaveBytes, yet its table sizes shape the
    // result. The item reaches it through shared state, so it has to exist while the item is
    // saved.
    TVyrDataBase db;
    TVyrDataBase::ResetTable(*db.Status, 4);
    TVyrDataBase::ResetTable(*db.Attrib, 2);
    I item;
    item.Clear();
    // Six entries against a table of four: without the entries past the fourth and the trailing
    // zeros, {0, 1} is left.
    item.ConditionCount = 6;
    item.ConditionSet = {0, 1, 0, 0, 0, 0};
    item.AttributeCount = 4;
    item.AttributeSet = {1, 1, 1, 1};
    // Trailing zeros carry meaning in a hero set. Dropping them would move heroes 2 and 3 outside
    // the entries, where the answer is 1, and so let them use the item.
    item.HeroCount = 3;
    item.HeroSet = {1, 0, 0};  // hero sets are kept as they stand
    I back;
    LoadBytes(back, SaveBytes(item));
    EXPECT_EQ(back.ConditionCount, 2);
    EXPECT_EQ(back.ConditionSet, (Bytes{0, 1}));
    EXPECT_EQ(back.AttributeCount, 2);
    EXPECT_EQ(back.AttributeSet, (Bytes{1, 1}));
    EXPECT_EQ(back.HeroSet, (Bytes{1, 0, 0}));
}

}  // namespace
