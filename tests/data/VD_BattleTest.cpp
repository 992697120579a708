/*
 * Checks the battle settings record, its command list, the per-hero presentation rows and the
 * static placement functions. The record tests go through bytes: loading resets first and then
 * applies the chunks present, and saved output is compared by chunk ids or exact bytes. The
 * placement functions are called without a battle object, so a parameterized table feeds them
 * condition, mode, index and count and compares one coordinate per case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "VORN_RT/data/VD_Battle.h"
#include "support/FieldRoundTrip.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Battle, EveryChunkLandsInItsField) {
    using B = TVyrBattle;
    ExpectFieldsRoundTrip<B>({
        IntSpec<B>(2, &B::AutoPlacement, 0), IntSpec<B>(6, &B::Option6, 0), IntSpec<B>(7, &B::Layout, 0),
        ByteSpec<B>(9, &B::Option9, 1), IntSpec<B>(16, &B::DefeatCommonEvent, 1), IntSpec<B>(20, &B::SmallWindows, 0),
        ByteSpec<B>(24, &B::TransparentWindows, 0), ByteSpec<B>(25, &B::DefeatTeleport, 0),
        IntSpec<B>(26, &B::DefeatMap, 1), IntSpec<B>(27, &B::DefeatX, 0), IntSpec<B>(28, &B::DefeatY, 0),
        IntSpec<B>(29, &B::DefeatFacing, 0),
    });
    using C = TVyrCBADataItem;
    ExpectFieldsRoundTrip<C>({
        IntSpec<C>(2, &C::Value, 0), IntSpec<C>(3, &C::DrawingMode, 0), IntSpec<C>(4, &C::WeaponSprite, 0),
        IntSpec<C>(5, &C::MovementStyle, 0), IntSpec<C>(6, &C::MotionAnimation, 0),
        IntSpec<C>(7, &C::RangedValue1, 0), ByteSpec<C>(8, &C::Ranged, 0), IntSpec<C>(9, &C::RangedValue2, 0),
        IntSpec<C>(12, &C::RangedValue3, 0), IntSpec<C>(13, &C::Animation, 1), IntSpec<C>(14, &C::Pose, 3),
    });
    using M = TVyrBattleCMDItem;
    ExpectFieldsRoundTrip<M>({StrSpec<M>(1, &M::Name), IntSpec<M>(2, &M::Kind, 0)});
}

TEST(Battle, RecordWithoutChunksHasTheResetValues) {
    TVyrBattle battle;
    // A value other than the reset is planted first; reading 1 afterwards shows that loading
    // clears old contents even when the record is a lone end marker.
    battle.DefeatMap = 9;
    LoadBytes(battle, {0x00});
    EXPECT_EQ(battle.Option9, 1);
    EXPECT_EQ(battle.DefeatCommonEvent, 1);
    EXPECT_EQ(battle.DefeatMap, 1);
    ASSERT_EQ(battle.Commands.Count(), 1);
    EXPECT_EQ(battle.Commands.ItemAt(0)->Id, 1);
    TVyrCBADataItem shown;
    LoadBytes(shown, {0x00});
    EXPECT_EQ(shown.Pose, 3);
    EXPECT_EQ(shown.Animation, 1);
}

TEST(Battle, DefeatHandledTakesTheLaterChunkAndIsWrittenTwice) {
    TVyrBattle battle;
    // Chunks 4 and 15 both feed DefeatHandled and are applied in stream order, so the 1 from chunk
    // 4 is overwritten by the 0 from chunk 15.
    LoadBytes(battle, ChunkBuilder().IntChunk(4, 1).IntChunk(15, 0).End());
    EXPECT_EQ(battle.DefeatHandled, 0);
    battle.DefeatHandled = 1;
    std::vector<int32_t> ids = ChunkIds(SaveBytes(battle));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 4), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 15), 1);
}

TEST(Battle, CommandNamesAreAlwaysWrittenAndLookupsRaise) {
    TVyrBattleCMDItem command;
    command.Clear();
    // Chunk 1 with length 0, then the end marker. The empty name is still written, while Kind at
    // its default of 0 adds nothing.
    EXPECT_EQ(SaveBytes(command), (Bytes{0x01, 0x00, 0x00}));
    TVyrBattle battle;
    // Two commands have ids 1 and 2 at positions 0 and 1, so id 3, position 2 and position -1 are
    // all outside.
    battle.ResetCommands(2);
    const char* message = "Event script referenced a battle command that does not exist.";
    ExpectLookupMessage([&] { battle.Commands.FindByID(3); }, message);
    ExpectLookupMessage([&] { battle.Commands.GetItem(2); }, message);
    ExpectLookupMessage([&] { battle.Commands.GetItem(-1); }, message);
    EXPECT_EQ(battle.Commands.GetItem(1).Id, 2);
    TVyrCBAData shown;
    shown.SetCount(1);
    ExpectLookupMessage([&] { shown.FindByID(2); }, "Event script referenced a battle animation that does not exist.");
}

// A hero without a row is shown with the reset record; a hero with one, with it.
TEST(Battle, PresentationForAHeroWithoutARowIsTheResetRecord) {
    TVyrCBAData shown;
    shown.SetCount(2);
    shown.ItemAt(1)->Pose = 6;
    shown.ItemAt(1)->Animation = 4;
    // Addresses are compared, so a copy with equal values would not pass: a hero with a row must
    // get that very row.
    EXPECT_EQ(&shown.ForHero(2), shown.ItemAt(1));
    // Ids 0 and -1 lie below the first row and 3 lies past the second. Unlike FindByID, ForHero
    // answers them with the reset record and does not raise.
    for (int32_t hero : {0, 3, -1}) {
        const TVyrCBADataItem& reset = shown.ForHero(hero);
        EXPECT_EQ(reset.Pose, 3) << hero;
        EXPECT_EQ(reset.Animation, 1) << hero;
        EXPECT_EQ(reset.WeaponSprite, 0) << hero;
        EXPECT_EQ(reset.DrawingMode, 0) << hero;
        EXPECT_EQ(reset.MovementStyle, 0) << hero;
    }
    shown.Clear();
    EXPECT_EQ(shown.ForHero(1).Pose, 3);
}

// One case of the geometry table: the function to call, its four varying inputs and the coordinate
// expected. The text in what labels failures and also becomes the test name, so it must stay
// unique once spaces and punctuation have turned into underscores.
struct Placement {
    const char* what;
    int32_t (*place)(int32_t condition, int32_t mode, int32_t index, int32_t count);
    int32_t condition, mode, index, count, expected;
};

// These wrappers give the four placement functions one signature, so a single pointer type can
// hold them. The X functions take an extra third argument, an offset, which is fixed at 0 here, as
// is the last argument of all four.
int32_t PartyX(int32_t c, int32_t m, int32_t i, int32_t n) { return TVyrBattle::GetPartyMemberX(c, m, 0, i, n, 0); }
int32_t PartyY(int32_t c, int32_t m, int32_t i, int32_t n) { return TVyrBattle::GetPartyMemberY(c, m, i, n, 0); }
int32_t EnemyX(int32_t c, int32_t m, int32_t i, int32_t n) { return TVyrBattle::GetEnemyX(c, m, 0, i, n, 0); }
int32_t EnemyY(int32_t c, int32_t m, int32_t i, int32_t n) { return TVyrBattle::GetEnemyY(c, m, i, n, 0); }

// Values worked out by hand from the geometry without a terrain:
// width 16000 (24000 in mode 2), base 112 and angle 392 (132 and 196 in mode 2).
const Placement kPlacements[] = {
    {"one hero x", PartyX, 0, 0, 0, 1, 288},
    {"one hero y", PartyY, 0, 0, 0, 1, 134},  // 112 + trunc(sin(0.392) x 60)
    {"first of four heroes x", PartyX, 0, 0, 0, 4, 280},   // 320 - (16 + 24)
    {"third of four heroes x", PartyX, 0, 0, 2, 4, 291},   // 320 - (trunc(16 x 0.34) + 24)
    {"last of four heroes y", PartyY, 0, 0, 3, 4, 157},    // 112 + trunc(45.82)
    {"back attack hero x", PartyX, 2, 0, 0, 1, 56},        // 8 + 48
    {"surround hero 0 x (right)", PartyX, 3, 0, 0, 2, 280},
    {"surround hero 1 x (left)", PartyX, 3, 0, 1, 2, 24},
    {"surround hero y uses F2", PartyY, 3, 0, 0, 2, 134},
    {"pincer hero x", PartyX, 4, 0, 1, 3, 172},
    {"mode 2 hero x", PartyX, 0, 2, 0, 1, 284},           // 320 - (12 + 24)
    {"mode 2 hero y", PartyY, 0, 2, 0, 1, 143},           // 132 + trunc(sin(0.196) x 60)
    {"first of two enemies x", EnemyX, 0, 0, 0, 2, 40},   // 16 + 24
    {"second of two enemies y", EnemyY, 0, 0, 1, 2, 157},
    {"back attack enemy x", EnemyX, 2, 0, 0, 2, 280},     // 320 - (16 + 24)
    {"surround enemy 0 x", EnemyX, 3, 0, 0, 2, 144},
    {"surround enemy 1 x", EnemyX, 3, 0, 1, 2, 176},
    {"pincer enemy 0 right", EnemyX, 4, 0, 0, 6, 288},    // 320 - (16 + 16)
    {"pincer enemy 1 left", EnemyX, 4, 0, 1, 6, 32},
    {"pincer enemy 2 right", EnemyX, 4, 0, 2, 6, 296},    // 320 - (8 + 16)
    {"eighth of eight enemies y", EnemyY, 0, 0, 7, 8, 156}, // 112 + trunc(45.83 x 0.98)
    {"tenth of ten enemies x: the empty column", EnemyX, 0, 0, 9, 10, 16},
    {"ninth enemy of a large group y", EnemyY, 0, 0, 8, 12, 112},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Placement. Without it a failing case would be printed as raw bytes.
void PrintTo(const Placement& p, std::ostream* os) { *os << p.what; }

class BattlePlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(BattlePlacement, GivesTheWorkedValue) {
    // For the first row this amounts to GetPartyMemberX(0, 0, 0, 0, 1, 0) against 288.
    const Placement& p = GetParam();
    EXPECT_EQ(p.place(p.condition, p.mode, p.index, p.count), p.expected) << p.what;
}

INSTANTIATE_TEST_SUITE_P(Geometry, BattlePlacement, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // "mode 2 hero x" becomes "mode_2_hero_x". The cast to unsigned char
                             // is needed because std::isalnum is undefined for negative char
                             // values.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(Battle, FormationCodesAndOffsets) {
    // In condition 4 the code alternates with the index and starts at 1: indexes 0 to 5 give 1, 0,
    // 1, 0, 1, 0.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(TVyrBattle::GetFormationCode(4, i), (i + 1) % 2) << i;
    for (int32_t c : {1, 2, 3}) EXPECT_EQ(TVyrBattle::GetFormationCode(c, 5), 1);
    EXPECT_EQ(TVyrBattle::GetFormationCode(0, 1), 0);
    // The third argument shifts the position: a lone hero stands at 288 with offset 0, so an
    // offset of 10 gives 278.
    EXPECT_EQ(TVyrBattle::GetPartyMemberX(0, 0, 10, 0, 1, 0), 278);
    EXPECT_EQ(TVyrBattle::GetEnemyX(0, 0, 10, 0, 1, 0), 18);
    EXPECT_EQ(TVyrBattle::GetPartyMemberX(4, 0, 10, 0, 1, 0), 162);
}

}  // namespace
