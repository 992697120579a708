/*
 * Checks the system record and the small records stored inside it: music, sound and the battle
 * test party. Tables of chunk ids and member pointers drive both the writing of a test record and
 * the checks on the loaded object, so a field is added in one place. ExpectResetValues is shared
 * by the tests that expect defaults, whether the object is new, loaded from an empty record or
 * read back from a save. The later tests cover values kept across a reload, reads outside a block,
 * and numbers cut to 16 bits.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_System.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The member pointer lets one loop write the chunk and another check the field, with the chunk id
// as the only link between them.
struct IntField {
    int32_t chunk;
    int32_t TVyrSystem::*field;
};
struct StrField {
    int32_t chunk;
    std::string TVyrSystem::*field;
};
// Kept apart from the integers because these fields are written as a raw block of one byte,
// through Chunk and not IntChunk.
struct ByteField {
    int32_t chunk;
    uint8_t TVyrSystem::*field;
};

// Chunk ids as the system record stores them.
const IntField kIntFields[] = {
    {10, &TVyrSystem::OptionC},   {14, &TVyrSystem::BoatIndex},    {15, &TVyrSystem::ShipIndex},
    {16, &TVyrSystem::AirshipIndex}, {71, &TVyrSystem::WindowMode}, {72, &TVyrSystem::Font},
    {81, &TVyrSystem::OptionA},   {91, &TVyrSystem::SaveCounter},  {94, &TVyrSystem::OptionG},
    {95, &TVyrSystem::OptionD},   {96, &TVyrSystem::OptionE},      {97, &TVyrSystem::UsabilityByClass},
    {98, &TVyrSystem::OptionF},   {99, &TVyrSystem::FrameShown},
};
const StrField kStrFields[] = {
    {11, &TVyrSystem::BoatGraphic},  {12, &TVyrSystem::ShipGraphic},     {13, &TVyrSystem::AirshipGraphic},
    {17, &TVyrSystem::TitleGraphic}, {18, &TVyrSystem::GameOverGraphic}, {19, &TVyrSystem::SystemGraphic},
    {20, &TVyrSystem::System2Graphic}, {84, &TVyrSystem::BattleTestBackdrop}, {100, &TVyrSystem::FrameGraphic},
};
const ByteField kByteFields[] = {
    {61, &TVyrSystem::TeleportEraseTransition},    {62, &TVyrSystem::TeleportShowTransition},
    {63, &TVyrSystem::BattleStartEraseTransition}, {64, &TVyrSystem::BattleStartShowTransition},
    {65, &TVyrSystem::BattleEndEraseTransition},   {66, &TVyrSystem::BattleEndShowTransition},
    {82, &TVyrSystem::OptionB},                    {101, &TVyrSystem::FacingBySide},
};
// The position gives the chunk: entry i is chunk 31 + i, so the order here must not change.
// VictoryMusic, entry 2, is chunk 33.
TVyrMusic TVyrSystem::* const kMusics[] = {
    &TVyrSystem::TitleMusic, &TVyrSystem::BattleMusic, &TVyrSystem::VictoryMusic, &TVyrSystem::InnMusic,
    &TVyrSystem::BoatMusic,  &TVyrSystem::ShipMusic,   &TVyrSystem::AirshipMusic, &TVyrSystem::GameOverMusic,
};  // chunks 31..38
// Here too the order matters: entry i is chunk 41 + i.
TVyrSound TVyrSystem::* const kSounds[] = {
    &TVyrSystem::CursorSound,      &TVyrSystem::DecisionSound,      &TVyrSystem::CancelSound,
    &TVyrSystem::BuzzerSound,      &TVyrSystem::BattleStartSound,   &TVyrSystem::EscapeSound,
    &TVyrSystem::EnemyAttackSound, &TVyrSystem::EnemyDamagedSound,  &TVyrSystem::AllyDamagedSound,
    &TVyrSystem::EvasionSound,     &TVyrSystem::EnemyDefeatedSound, &TVyrSystem::ItemUseSound,
};  // chunks 41..52

// A music record whose values all derive from the tag: 310 gives the name "m310" and the numbers
// 310 to 313. A mixed-up field or record then shows as a wrong number.
Bytes MusicRecord(int32_t tag) {
    return ChunkBuilder()
        .StrChunk(1, "m" + std::to_string(tag))
        .IntChunk(2, tag)
        .IntChunk(3, tag + 1)
        .IntChunk(4, tag + 2)
        .IntChunk(5, tag + 3)
        .End();
}

// Same layout as the music record, with chunk 2 filled by a value that must not turn up in any
// field. It also shows that the reader steps over the unused chunk and still finds 3, 4 and 5.
Bytes SoundRecord(int32_t tag) {
    return ChunkBuilder()
        .StrChunk(1, "s" + std::to_string(tag))
        .IntChunk(2, 999)  // not a sound chunk
        .IntChunk(3, tag + 1)
        .IntChunk(4, tag + 2)
        .IntChunk(5, tag + 3)
        .End();
}

TEST(System, EveryChunkLandsInItsField) {
    ChunkBuilder b;
    for (const auto& f : kIntFields) b.IntChunk(f.chunk, 1000 + f.chunk);
    for (const auto& f : kStrFields) b.StrChunk(f.chunk, "g" + std::to_string(f.chunk));
    // The value is the chunk id itself; the highest one here is 101, so it fits in a byte.
    for (const auto& f : kByteFields) b.Chunk(f.chunk, {static_cast<uint8_t>(f.chunk)});
    // Tags lie 10 apart and a record uses at most tag + 3, so no two records share a number.
    for (int32_t i = 0; i < 8; ++i) b.Chunk(31 + i, MusicRecord(10 * (31 + i)));
    for (int32_t i = 0; i < 12; ++i) b.Chunk(41 + i, SoundRecord(10 * (41 + i)));
    // The count and the entries are separate chunks. Each entry takes two bytes, low byte first,
    // so 0x07, 0x01 reads as 0x0107.
    b.IntChunk(21, 3).Chunk(22, {5, 0, 6, 0, 0x07, 0x01});
    b.IntChunk(26, 2).Chunk(27, {2, 0, 0xFF, 0xFF});
    // A list with one row: the count, the row id, then hero 4 and level 9.
    b.Chunk(85, ChunkBuilder().Int(1).Int(1).IntChunk(1, 4).IntChunk(2, 9).End());
    TVyrSystem sys;
    LoadBytes(sys, b.End());

    for (const auto& f : kIntFields) EXPECT_EQ(sys.*f.field, 1000 + f.chunk) << "chunk " << f.chunk;
    for (const auto& f : kStrFields) EXPECT_EQ(sys.*f.field, "g" + std::to_string(f.chunk)) << "chunk " << f.chunk;
    for (const auto& f : kByteFields) EXPECT_EQ(sys.*f.field, f.chunk) << "chunk " << f.chunk;
    for (int32_t i = 0; i < 8; ++i) {
        const TVyrMusic& m = sys.*kMusics[i];
        int32_t tag = 10 * (31 + i);
        EXPECT_EQ(m.Name, "m" + std::to_string(tag)) << "chunk " << 31 + i;
        EXPECT_EQ(m.FadeIn, tag);
        EXPECT_EQ(m.Volume, tag + 1);
        EXPECT_EQ(m.Tempo, tag + 2);
        EXPECT_EQ(m.Balance, tag + 3);
    }
    for (int32_t i = 0; i < 12; ++i) {
        const TVyrSound& s = sys.*kSounds[i];
        int32_t tag = 10 * (41 + i);
        EXPECT_EQ(s.Name, "s" + std::to_string(tag)) << "chunk " << 41 + i;
        EXPECT_EQ(s.Volume, tag + 1);
        EXPECT_EQ(s.Tempo, tag + 2);
        EXPECT_EQ(s.Balance, tag + 3);
    }
    EXPECT_EQ(sys.PartyCount, 3);
    EXPECT_EQ(sys.GetPartyMember(0), 5);
    EXPECT_EQ(sys.GetPartyMember(1), 6);
    EXPECT_EQ(sys.GetPartyMember(2), 0x0107);
    EXPECT_EQ(sys.MenuCommandCount, 2);
    EXPECT_EQ(sys.GetMenuCommand(0), 2);
    EXPECT_EQ(sys.GetMenuCommand(1), 0xFFFF);  // unsigned 16-bit
    // A failed count must stop the test, because GetItem gives null for a missing row and the next
    // lines dereference it.
    ASSERT_EQ(sys.BattleTestParty.Count(), 1);
    EXPECT_EQ(sys.BattleTestParty.GetItem(0)->Hero, 4);
    EXPECT_EQ(sys.BattleTestParty.GetItem(0)->Level, 9);
}

// Leaves out SaveCounter and OptionE, which do not simply go back to a default: a save raises the
// first, and a reload without its chunk keeps the second. The callers check them where it matters.
void ExpectResetValues(const TVyrSystem& sys) {
    EXPECT_EQ(sys.PartyCount, 1);
    EXPECT_EQ(sys.GetPartyMember(0), 1);
    EXPECT_EQ(sys.MenuCommandCount, 1);
    EXPECT_EQ(sys.MenuCommands, Bytes({0, 0}));  // one entry, zero-filled
    EXPECT_EQ(sys.GetMenuCommand(0), 0);
    for (auto m : kMusics) EXPECT_TRUE((sys.*m).SameAs(TVyrMusic()));
    for (auto s : kSounds) EXPECT_TRUE((sys.*s).SameAs(TVyrSound()));
    // SameAs above compares with another default object, so it would accept any default name; this
    // line pins the text.
    EXPECT_EQ((sys.*kMusics[0]).Name, "(OFF)");
    for (const auto& f : kStrFields) EXPECT_EQ(sys.*f.field, "") << "chunk " << f.chunk;
    for (const auto& f : kByteFields) {
        // OptionB, chunk 82, is the one byte field that resets to 1.
        uint8_t expected = f.chunk == 82 ? 1 : 0;
        EXPECT_EQ(sys.*f.field, expected) << "chunk " << f.chunk;
    }
    const std::pair<int32_t TVyrSystem::*, int32_t> ints[] = {
        {&TVyrSystem::OptionC, 2000},   {&TVyrSystem::BoatIndex, 0},    {&TVyrSystem::ShipIndex, 0},
        {&TVyrSystem::AirshipIndex, 0}, {&TVyrSystem::WindowMode, 0},   {&TVyrSystem::Font, 0},
        {&TVyrSystem::OptionA, 1},      {&TVyrSystem::OptionG, 1},      {&TVyrSystem::OptionD, 0},
        {&TVyrSystem::OptionF, 0},      {&TVyrSystem::UsabilityByClass, 0}, {&TVyrSystem::FrameShown, 0}};
    for (auto [field, value] : ints) EXPECT_EQ(sys.*field, value);
    EXPECT_EQ(sys.BattleTestParty.Count(), 0);
}

TEST(System, RecordWithoutChunksHasTheResetValues) {
    TVyrSystem fresh;
    ExpectResetValues(fresh);
    EXPECT_EQ(fresh.SaveCounter, 0);
    EXPECT_EQ(fresh.OptionE, 0);

    TVyrSystem loaded;
    LoadBytes(loaded, {0x00});
    ExpectResetValues(loaded);
}

TEST(System, SavedResetRecordReadsBackAsTheReset) {
    TVyrSystem sys;
    Bytes saved = SaveBytes(sys);
    // The counter goes up in the object being saved, not just in the bytes, so a save changes its
    // source.
    EXPECT_EQ(sys.SaveCounter, 1);  // every save counts itself
    // Values equal to their defaults are left out; raw, block, record and
    // list chunks are always written.
    std::vector<int32_t> expectedIds = {22, 27};
    for (int32_t id = 31; id <= 38; ++id) expectedIds.push_back(id);
    for (int32_t id = 41; id <= 52; ++id) expectedIds.push_back(id);
    for (int32_t id = 61; id <= 66; ++id) expectedIds.push_back(id);
    // The order counts too, since two vectors are compared. Chunk 91 is here because the counter
    // is already 1 when it is written. Chunk 101 is missing: unlike the other byte fields it is
    // left out at its reset of 0.
    expectedIds.insert(expectedIds.end(), {82, 85, 91});
    EXPECT_EQ(ChunkIds(saved), expectedIds);

    TVyrSystem back;
    LoadBytes(back, saved);
    ExpectResetValues(back);
    EXPECT_EQ(back.SaveCounter, 1);
}

TEST(System, OptionEKeepsItsValueWhenAReloadOmitsIt) {
    TVyrSystem sys;
    LoadBytes(sys, ChunkBuilder().IntChunk(96, 7).IntChunk(94, 3).End());
    // An empty record loaded over a used object. OptionG falls back from 3 to 1, while OptionE
    // stays at 7.
    LoadBytes(sys, {0x00});
    EXPECT_EQ(sys.OptionE, 7);
    EXPECT_EQ(sys.OptionG, 1);
}

TEST(System, PartyAndMenuReadOnlyInsideCountAndBlock) {
    struct Case {
        int32_t count;
        Bytes block;
        int32_t index;
        int32_t expected;
    };
    // An entry is read only if its index is from 0 to count - 1 and both its bytes lie in the
    // block; anything else gives 0. With the block {3, 0, 4}, entry 1 needs bytes 2 and 3 but byte
    // 3 is not there, so the result is 0 and not 4.
    const Case cases[] = {
        {2, {3, 0, 4, 0}, -1, 0},
        {2, {3, 0, 4, 0}, 2, 0},      // at the count
        {2, {3, 0, 4, 0, 9, 0}, 2, 0},  // block longer than the count
        {5, {3, 0, 4, 0}, 2, 0},      // count longer than the block
        {5, {3, 0, 4}, 1, 0},         // half an entry
        {5, {3, 0, 4, 0}, 1, 4},
        {0, {3, 0}, 0, 0},
        {-3, {3, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        TVyrSystem sys;
        // Party and menu get the same count and block, so one expected value serves both getters.
        LoadBytes(sys, ChunkBuilder().IntChunk(21, c.count).Chunk(22, c.block).IntChunk(26, c.count)
                           .Chunk(27, c.block).End());
        EXPECT_EQ(sys.GetPartyMember(c.index), c.expected) << c.count << " " << c.index;
        EXPECT_EQ(sys.GetMenuCommand(c.index), c.expected) << c.count << " " << c.index;
    }
    TVyrSystem huge;
    huge.PartyCount = INT32_MAX;
    // The index is below the count, so only the block's length can refuse it. Twice this index
    // does not fit in 32 bits, and a wrapped byte offset could seem to lie inside the block.
    EXPECT_EQ(huge.GetPartyMember(INT32_MAX - 1), 0);
}

TEST(Music, NameChunkAbsentKeepsOffAndEmptyReadsEmpty) {
    TVyrMusic m;
    LoadBytes(m, ChunkBuilder().IntChunk(3, 80).End());
    EXPECT_EQ(m.Name, "(OFF)");
    EXPECT_EQ(m.Volume, 80);
    // Loaded into the same object: a name chunk that is present but empty replaces "(OFF)", where
    // a missing one leaves it.
    LoadBytes(m, ChunkBuilder().StrChunk(1, "").End());
    EXPECT_EQ(m.Name, "");
    // Always written, so the empty name survives a round trip.
    TVyrMusic back;
    LoadBytes(back, SaveBytes(m));
    EXPECT_EQ(back.Name, "");

    TVyrSound s;
    LoadBytes(s, ChunkBuilder().StrChunk(1, "").End());
    TVyrSound sback;
    LoadBytes(sback, SaveBytes(s));
    EXPECT_EQ(sback.Name, "");
}

TEST(Music, SameAsComparesNameAndEveryNumber) {
    TVyrMusic a;
    a.Name = "Town";
    a.FadeIn = 500;
    TVyrMusic b;
    b.Assign(a);
    EXPECT_TRUE(a.SameAs(b));
    int32_t TVyrMusic::* const numbers[] = {&TVyrMusic::FadeIn, &TVyrMusic::Volume, &TVyrMusic::Tempo,
                                            &TVyrMusic::Balance};
    // Each pass changes one number on a new copy, so a number that SameAs skipped would fail its
    // own pass.
    for (auto n : numbers) {
        TVyrMusic c;
        c.Assign(a);
        c.*n += 1;
        EXPECT_FALSE(a.SameAs(c));
    }
    TVyrMusic d;
    d.Assign(a);
    d.Name = "town";  // case matters
    EXPECT_FALSE(a.SameAs(d));

    TVyrSound s;
    s.Name = "Bell";
    TVyrSound t;
    t.Assign(s);
    EXPECT_TRUE(s.SameAs(t));
    t.Tempo = 90;
    EXPECT_FALSE(s.SameAs(t));
    t.Assign(a);  // another class: nothing happens
    EXPECT_EQ(t.Name, "Bell");
    EXPECT_EQ(t.Tempo, 90);
}

TEST(TestPlayer, EquipmentChunksTakeTheLowSixteenBits) {
    TVyrTestPlayer party;
    LoadBytes(party, ChunkBuilder()
                         .Int(1)
                         .Int(1)
                         .IntChunk(11, 3 * 65536)
                         .IntChunk(12, -1)
                         .IntChunk(13, 65536 + 7)
                         .IntChunk(14, 65535)
                         .IntChunk(15, 12)
                         .End());
    TVyrTestPlayerItem& m = *party.GetItem(0);
    // 3 * 65536 has no low bits left and gives 0, -1 gives 65535, and 65536 + 7 gives 7.
    const uint16_t expected[] = {0, 65535, 7, 65535, 12};
    for (int32_t slot = 0; slot < 5; ++slot) EXPECT_EQ(m.GetEquipment(slot), expected[slot]) << slot;
    EXPECT_EQ(m.GetEquipment(-1), 0);
    EXPECT_EQ(m.GetEquipment(5), 0);
    // The record holds no chunk for hero or level, so both have their reset of 1.
    EXPECT_EQ(m.Hero, 1);
    EXPECT_EQ(m.Level, 1);
    EXPECT_EQ(party.GetItem(1), nullptr);
    EXPECT_EQ(party.GetItem(-1), nullptr);

    // The writer writes each slot's own value.
    Bytes saved = SaveBytes(m);
    // Slot 0 holds 0 and is left out, as are hero and level at 1. The -1 that was loaded goes back
    // as 65535, so the bytes differ from the input although the slots are the same.
    EXPECT_EQ(saved, Bytes(ChunkBuilder()
                               .IntChunk(12, 65535)
                               .IntChunk(13, 7)
                               .IntChunk(14, 65535)
                               .IntChunk(15, 12)
                               .End()));
}

}  // namespace
