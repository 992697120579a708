/*
 * Checks the state of the travelling party: members and their faces, inventory, gold, two timers,
 * battle turns and the rules for using an item. The fixture fills the database first and then
 * makes the save, whose party is built from it. Tests change the party through its own calls and
 * its actors through VyrgPlayer, which the party looks up by id. Hooks stand for the map side,
 * such as the refresh of event pages or whether the party is flying. The later tests read records,
 * damaged and whole, and check what the party keeps.
 */
#include "VORN_RT/game/VGD_PartyInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VORN_RT/game/VGD_Player.h"
#include "support/ChunkBuilder.h"
#include "support/GameState.h"
#include "support/RecordIO.h"

namespace {

// Heroes 1..5, hero i wearing face cell i of "Faces", whose cell k is filled
// with index 10 + k; the starting party is heroes 1 to 4.
class PartyInfo : public GameStateTest {
protected:
    // The order matters: the base class prepares the database, the heroes and starting party go
    // into it, and MakeSave comes after them because the new party takes its members and faces
    // from there. The save owns the party; the pointer is borrowed.
    void SetUp() override {
        GameStateTest::SetUp();
        TNimbraSheet faces;
        // Cells are 48 x 48, four to a row, so hero 5 wears the second cell of the second row: 10
        // + 1 * 4 + 1 = 15.
        Paint(faces, 192, 96, [](int32_t x, int32_t y) { return 10 + (y / 48) * 4 + x / 48; });
        WriteSheet("FaceSet", "Faces", faces);
        for (int32_t id = 1; id <= 5; ++id) {
            Hero(id, 100 * id, 10 * id, 10 * id);
            db->Player->Find(id)->FaceSheet = "Faces";
            db->Player->Find(id)->FaceIndex = id;
        }
        StartingParty({1, 2, 3, 4});
        MakeSave();
        party = save->PartyInfo.get();
    }
    std::vector<int32_t> Members() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < party->MemberCount(); ++i) ids.push_back(party->MemberId(i));
        return ids;
    }
    // Flattens the rows to id, count, id, count, so {3, 2, 5, 3} means two of item 3 and three of
    // item 5.
    std::vector<int32_t> Inventory() const {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < party->InventoryCount(); ++i) {
            rows.push_back(party->ItemIdAt(i));
            rows.push_back(party->ItemCountAt(i));
        }
        return rows;
    }
    int32_t FacePixel(int32_t position) { return party->FaceSheet(position).ScanLine(20)[20]; }
    // A second call with the same id changes the same record and keeps its other fields; the
    // usability test sets two flags on item 4 that way.
    TVyrItemItem& Item(int32_t id, uint8_t kind, int32_t uses = 1) {
        TVyrItemItem& item = *db->Item->GetOrCreate(id);
        item.Kind = kind;
        item.Uses = uses;
        return item;
    }
    TVyrgPartyInfo* party = nullptr;
};

TEST_F(PartyInfo, ClearGivesTheStartingPartyWithTheirFaces) {
    EXPECT_EQ(Members(), (std::vector<int32_t>{1, 2, 3, 4}));
    for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(FacePixel(p), 10 + p + 1) << p;
    EXPECT_TRUE(party->FaceSheet(0).Transparent);
    // The member is the actor held by VyrgPlayer itself, so a change made through either is seen
    // by both.
    EXPECT_EQ(party->GetMember(0), &VyrgPlayer->ItemById(1));
    EXPECT_EQ(party->GetMember(4), nullptr);
    EXPECT_EQ(party->GetMember(-1), nullptr);

    // A starting member beyond the actors is left out.
    StartingParty({2, 9});
    // The new starting party takes effect when Clear reads it.
    party->Clear();
    EXPECT_EQ(Members(), (std::vector<int32_t>{2}));
}

TEST_F(PartyInfo, RemovingTheSecondOfFourMovesTheOthersUpWithTheirFaces) {
    // The argument is a hero id, not a position. Faces move up together with the ids, which the
    // pixel values 10 + id show, and the freed fourth face is blanked.
    party->RemoveMember(2);
    EXPECT_EQ(Members(), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(FacePixel(0), 11);
    EXPECT_EQ(FacePixel(1), 13);
    EXPECT_EQ(FacePixel(2), 14);
    EXPECT_TRUE(party->FaceSheet(3).IsRectClear(party->FaceSheet(3).GetBounds()));
    party->RemoveMember(2);  // absent
    party->AddMember(3);     // present
    EXPECT_EQ(Members(), (std::vector<int32_t>{1, 3, 4}));
    party->AddMember(5);
    party->AddMember(2);  // a fifth
    EXPECT_EQ(Members(), (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(FacePixel(3), 15);
    EXPECT_TRUE(party->HasMember(5));
    EXPECT_FALSE(party->HasMember(2));
}

TEST_F(PartyInfo, InventoryTable) {
    const struct {
        const char* name;
        std::function<void(TVyrgPartyInfo&)> operations;
        std::vector<int32_t> rows;  // id, count, ...
    } cases[] = {
        {"60 + 50 = 99", [](TVyrgPartyInfo& p) { p.GainItem(4, 60), p.GainItem(4, 50); }, {4, 99}},
        {"ids 7, 3, 5 stored 3, 5, 7", [](TVyrgPartyInfo& p) { p.GainItem(7, 1), p.GainItem(3, 2), p.GainItem(5, 3); },
         {3, 2, 5, 3, 7, 1}},
        {"a first gain above 99", [](TVyrgPartyInfo& p) { p.GainItem(2, 500); }, {2, 99}},
        {"item 0 and counts of 0 or less", [](TVyrgPartyInfo& p) { p.GainItem(0, 5), p.GainItem(3, 0), p.GainItem(3, -2); },
         {}},
        {"losing some", [](TVyrgPartyInfo& p) { p.GainItem(3, 5), p.LoseItem(3, 2); }, {3, 3}},
        {"losing all removes the entry",
         [](TVyrgPartyInfo& p) { p.GainItem(3, 5), p.GainItem(8, 1), p.LoseItem(3, 9); }, {8, 1}},
        {"losing an absent item or a count of 0",
         [](TVyrgPartyInfo& p) { p.GainItem(3, 5), p.LoseItem(4, 1), p.LoseItem(3, 0); }, {3, 5}},
    };
    for (const auto& c : cases) {
        // Clear also empties the inventory, so a case starts without the rows of the one before.
        party->Clear();
        c.operations(*party);
        EXPECT_EQ(Inventory(), c.rows) << c.name;
    }
    // The last case left a single row, five of item 3, so item 4 and position 5 are both absent
    // and read as 0.
    EXPECT_EQ(party->ItemCount(4), 0);
    EXPECT_EQ(party->ItemIdAt(5), 0);
    EXPECT_EQ(party->ItemCountAt(-1), 0);
}

TEST_F(PartyInfo, UsesWearDownOnePieceAtATime) {
    Item(3, 6, 3);
    party->GainItem(3, 2);
    party->UseItem(3);
    party->UseItem(3);
    EXPECT_EQ(party->ItemCount(3), 2);
    party->GainItem(3, 1);  // bought mid-use: the piece in use keeps its uses
    EXPECT_EQ(party->ItemUsesAt(0), 2);
    // The third use finishes a piece: three pieces become two and the tally of spent uses goes
    // back to 0.
    party->UseItem(3);
    EXPECT_EQ(party->ItemCount(3), 2);
    EXPECT_EQ(party->ItemUsesAt(0), 0);

    Item(4, 6, 0);  // unlimited
    // Equipment is not used up, although its Uses of 1 would finish an ordinary item at the first
    // use.
    Item(5, 1).UsableEquipment = 1;
    party->GainItem(4, 1);
    party->GainItem(5, 1);
    party->UseItem(4);
    party->UseItem(5);
    EXPECT_EQ(party->ItemCount(4), 1);
    EXPECT_EQ(party->ItemCount(5), 1);
    Item(6, 6, 1);
    party->UseItem(6);  // not held: nothing
    EXPECT_EQ(party->ItemCount(6), 0);
    EXPECT_EQ(party->InventoryCount(), 3);
}

TEST_F(PartyInfo, EquipmentCountsTowardsHavingAnItem) {
    VyrgPlayer->ItemById(2).Equipment[0] = 7;
    VyrgPlayer->ItemById(4).Equipment[3] = 7;
    VyrgPlayer->ItemById(5).Equipment[1] = 7;  // not in the party
    // Worn pieces are counted over the members in whatever slot they sit, and HasItem is true here
    // with an empty inventory.
    EXPECT_EQ(party->EquippedCount(7), 2);
    EXPECT_TRUE(party->HasItem(7));
    EXPECT_FALSE(party->HasItem(8));
}

TEST_F(PartyInfo, TimersCountDownAndRefreshThePagesOnceASecond) {
    int32_t refreshes = 0;
    TVyrgHooks::RefreshEventPages = [&] { ++refreshes; };
    // A timer holds seconds * 60 + 59 frames, so that it shows the full second at first, limited
    // to 0 through 359999 = 5999 * 60 + 59. A negative time gives 0 and not 59. 40000000 * 60 no
    // longer fits in 32 bits and still has to end at the upper limit.
    const struct {
        int32_t seconds, frames;
    } sets[] = {{0, 59}, {6000, 359999}, {-5, 0}, {40000000, 359999}, {2147483647, 359999}, {-2147483647, 0}};
    for (const auto& s : sets) {
        party->SetTimer(1, s.seconds);
        EXPECT_EQ(party->Timers[1].Frames, s.frames) << s.seconds;
    }

    party->SetTimer(0, 0);
    party->StartTimer(0, true, false);
    // Below 60 frames no whole second is left, so the first update stops and hides the timer.
    party->UpdateTimers();
    EXPECT_EQ(party->Timers[0].Running, 0);
    EXPECT_EQ(party->Timers[0].Visible, 0);

    party->SetTimer(1, 3);
    party->StartTimer(1, true, true);
    int32_t frames = 0;
    // Three seconds are 239 frames, and the timer stops on reaching 59, after 180 updates. The
    // bound inside the loop keeps the refreshes spread out instead of bunched at the start.
    while (party->Timers[1].Running) {
        party->UpdateTimers();
        ++frames;
        EXPECT_LE(refreshes, frames / 60 + 1);
    }
    EXPECT_EQ(frames, 180);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(party->Timer2Seconds(), 0);
    party->UpdateTimers();  // stopped: nothing
    EXPECT_EQ(party->Timers[1].Frames, 59);
}

TEST_F(PartyInfo, TurnsAndExhaustion) {
    const struct {
        // A turn matches when it is b plus a multiple of a: 3 and 1 give 1, 4, 7. With a of 0 just
        // turn b matches. In the last row the distance from b to turn 0 is 2147483648, one more
        // than 32 bits hold, and a step of -1 must still match.
        int32_t a, b;
        std::vector<int32_t> trueAt;  // turns 0..9
    } turns[] = {{3, 1, {1, 4, 7}}, {0, 2, {2}}, {2, 0, {0, 2, 4, 6, 8}}, {-1, -2147483647 - 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& t : turns) {
        std::vector<int32_t> got;
        for (party->ResetTurns(); party->Turns < 10; party->NextTurn())
            if (party->IsTurn(t.a, t.b)) got.push_back(party->Turns);
        EXPECT_EQ(got, t.trueAt) << t.a << "," << t.b;
    }

    auto setAll = [&](int32_t hpPercent, int32_t spPercent) {
        for (int32_t i = 0; i < party->MemberCount(); ++i) {
            TVyrgPlayerItem* m = party->GetMember(i);
            m->Hp = m->MaxHp() * hpPercent / 100;
            m->Sp = m->MaxSp() * spPercent / 100;
        }
    };
    setAll(100, 100);
    EXPECT_EQ(party->Exhaustion(), 0);
    setAll(50, 100);
    // HP weighs twice as much as SP: half HP and full SP leave (2 * 50 + 100) / 3 = 66 percent, so
    // exhaustion is 34.
    EXPECT_EQ(party->Exhaustion(), 34);
    setAll(0, 0);
    EXPECT_EQ(party->Exhaustion(), 100);
    for (int32_t id = 1; id <= 4; ++id) Hero(id, 100, 0);  // no SP at all
    setAll(100, 0);
    // A maximum of 0 SP counts as empty, giving (2 * 100 + 0) / 3 = 66 and again 34, without
    // dividing by that 0.
    EXPECT_EQ(party->Exhaustion(), 34);
    for (int32_t id = 1; id <= 4; ++id) party->RemoveMember(id);
    EXPECT_EQ(party->Exhaustion(), 100);  // emptied by an event mid-battle
    EXPECT_EQ(party->AverageLevel(), 1);
    EXPECT_EQ(party->AverageAgility(), 1);
}

TEST_F(PartyInfo, AveragesAndGold) {
    EXPECT_EQ(party->AverageAgility(), (10 + 20 + 30 + 40) / 4);
    VyrgPlayer->ItemById(1).Level = 3;
    VyrgPlayer->ItemById(2).Level = 6;
    EXPECT_EQ(party->AverageLevel(), (3 + 6 + 1 + 1) / 4);
    party->GainGold(999990);
    party->GainGold(20);
    EXPECT_EQ(party->Gold, 999999);
    // The plain sum would not fit in 32 bits; the result must stop at 999999 and not wrap to a
    // negative amount.
    party->GainGold(2147483647);
    EXPECT_EQ(party->Gold, 999999);
    party->LoseGold(1000000);
    EXPECT_EQ(party->Gold, 0);
    // Losing a negative amount gains it, still within the gold's range.
    party->LoseGold(-2147483647 - 1);
    // -2147483648 has no positive counterpart in 32 bits, so this case breaks if the loss is
    // simply negated.
    EXPECT_EQ(party->Gold, 999999);
    party->GainGold(-2147483647 - 1);
    EXPECT_EQ(party->Gold, 0);
}

TEST_F(PartyInfo, ItemUsabilityByScenePermissionAndFlight) {
    auto skill = [&](int32_t id, uint8_t kind, uint8_t scope) -> TVyrSkillItem& {
        TVyrSkillItem& s = *db->Skill->GetOrCreate(id);
        s.Kind = kind;
        s.Scope = scope;
        return s;
    };
    skill(1, 1, 0);                 // teleport
    skill(2, 2, 0);                 // escape
    skill(3, 3, 0).UsableOnMap = 1;  // switch on the map
    skill(4, 3, 0).UsableOnMap = 0;
    skill(4, 3, 0).UsableInBattle = 1;
    skill(5, 0, 0).AffectsHp = 1;  // at an enemy
    skill(6, 0, 3).AffectsHp = 1;  // healing an ally
    skill(7, 0, 3);                // an ally, changing nothing
    // Items 5 to 11 carry skills 1 to 7 in order, so item 5 teleports and item 10 heals.
    auto skillItem = [&](int32_t id, int32_t skillId) { Item(id, 9).Skill = skillId; };
    Item(1, 6);
    Item(2, 6).MapOnly = 1;
    Item(3, 10).SwitchOnMap = 1;
    Item(4, 10).SwitchOnMap = 0;
    Item(4, 10).SwitchInBattle = 1;
    skillItem(5, 1);
    skillItem(6, 2);
    skillItem(7, 3);
    skillItem(8, 4);
    skillItem(9, 5);
    skillItem(10, 6);
    skillItem(11, 7);
    Item(12, 1);  // a weapon
    Item(13, 1).UsableEquipment = 1;
    db->Item->Find(13)->Skill = 6;
    Item(14, 9).Skill = 6;
    db->Item->Find(14)->SetHeroCount(5);  // no hero may use it

    bool flying = false;
    TVyrgHooks::PartyFlying = [&] { return flying; };
    save->Teleport->SetEntry(4, 1, 1, 0, 0);
    save->Teleport->SetEscape(2, 1, 1, 0, 0);

    auto usable = [&](uint8_t scene) {
        save->System->SceneId = scene;
        std::vector<int32_t> ids;
        for (int32_t id = 0; id <= 14; ++id)
            if (party->CanUseItemNow(id)) ids.push_back(id);
        return ids;
    };
    // Left out are the battle switches 4 and 8, the attack 9, item 11 whose skill changes nothing,
    // the plain weapon 12, and 14, which no hero may use.
    EXPECT_EQ(usable(TVyrgSystem::sceneMenu), (std::vector<int32_t>{1, 2, 3, 5, 6, 7, 10, 13}));
    // Battle does not ask whether the skill has an effect or a hero may use the item, so 11 and 14
    // appear; the map-only item, the map switches, teleport and escape drop out.
    EXPECT_EQ(usable(TVyrgSystem::sceneBattle), (std::vector<int32_t>{1, 4, 8, 9, 10, 11, 13, 14}));
    EXPECT_EQ(usable(TVyrgSystem::sceneMap), (std::vector<int32_t>{}));

    flying = true;
    // Flight blocks both teleport and escape, items 5 and 6, and leaves the rest as it was.
    EXPECT_EQ(usable(TVyrgSystem::sceneMenu), (std::vector<int32_t>{1, 2, 3, 7, 10, 13}));
    flying = false;
    save->System->TeleportAllowed = 0;
    save->System->EscapeAllowed = 0;
    EXPECT_EQ(usable(TVyrgSystem::sceneMenu), (std::vector<int32_t>{1, 2, 3, 7, 10, 13}));
    save->System->TeleportAllowed = 1;
    save->System->EscapeAllowed = 1;
    save->Teleport->Reset();  // only the escape row, with no map
    EXPECT_EQ(usable(TVyrgSystem::sceneMenu), (std::vector<int32_t>{1, 2, 3, 7, 10, 13}));
}

// A damaged save claims more members and entries than its blocks hold.
TEST_F(PartyInfo, LoadKeepsTheCountsWithinTheirBlocks) {
    // Member and item ids take two bytes, low byte first, so {3, 0, 1, 0, 5} holds ids 3 and 1 and
    // half of a third, which is dropped. The inventory stops at its shortest block: two whole ids
    // and two counts give two rows, though 50 are claimed and three uses are present. A party
    // still ends at four members, and negative counts become 0.
    const struct {
        const char* name;
        int32_t members;
        std::vector<uint8_t> memberBlock;
        int32_t entries;
        std::vector<uint8_t> ids, counts, uses;
        std::vector<int32_t> wantMembers;
        std::vector<int32_t> wantInventory;
    } cases[] = {
        {"counts above the blocks", 9, {3, 0, 1, 0, 5}, 50, {2, 0, 4, 0, 9}, {7, 8}, {1, 1, 1},
         {3, 1}, {2, 7, 4, 8}},
        {"more than four members", 6, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 1, 0}, 0, {}, {}, {}, {1, 2, 3, 4}, {}},
        {"negative counts", -3, {1, 0}, -1, {2, 0}, {1}, {0}, {}, {}},
    };
    for (const auto& c : cases) {
        LoadBytes(*party, ChunkBuilder()
                              .IntChunk(1, c.members)
                              .Chunk(2, c.memberBlock)
                              .IntChunk(11, c.entries)
                              .Chunk(12, c.ids)
                              .Chunk(13, c.counts)
                              .Chunk(14, c.uses)
                              .End());
        EXPECT_EQ(Members(), c.wantMembers) << c.name;
        EXPECT_EQ(Inventory(), c.wantInventory) << c.name;
        party->GainItem(1, 1);
        party->RemoveMember(c.wantMembers.empty() ? 0 : c.wantMembers.back());
        // Had the claimed 50 entries been kept, their ids, counts and uses alone would take 200
        // bytes.
        EXPECT_LT(SaveBytes(*party).size(), 64u) << c.name;
    }
}

TEST_F(PartyInfo, RecordRoundTripReloadsFacesAndTheWalkerGraphic) {
    int32_t graphicRefreshes = 0;
    TVyrgHooks::RefreshPartyGraphic = [&] { ++graphicRefreshes; };
    party->RemoveMember(1);
    party->GainItem(9, 4);
    party->Gold = 1234;
    party->SetTimer(0, 5);
    party->StartTimer(0, true, true);
    party->SetTimer(1, 2);
    party->Battles = 3;
    party->Victories = 2;
    party->Defeats = 1;
    party->Escapes = 4;
    party->Turns = 6;
    party->Steps = 77;
    const auto bytes = SaveBytes(*party);
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<int32_t>{1, 2, 11, 12, 13, 14, 21, 23, 24, 25, 26, 27, 32, 33, 34, 35, 41, 42}));

    TVyrgPartyInfo copy;
    LoadBytes(copy, bytes);
    // Counted from before RemoveMember, the hook has run once in all: loading asks for the walker
    // graphic a single time.
    EXPECT_EQ(graphicRefreshes, 1);
    EXPECT_EQ(copy.MemberCount(), 3);
    EXPECT_EQ(copy.MemberId(0), 2);
    // The first member is now hero 2, whose face is cell 2, and the empty fourth place stays
    // blank.
    EXPECT_EQ(copy.FaceSheet(0).ScanLine(20)[20], 12);
    EXPECT_TRUE(copy.FaceSheet(3).IsRectClear(copy.FaceSheet(3).GetBounds()));
    EXPECT_EQ(copy.ItemCount(9), 4);
    EXPECT_EQ(copy.Gold, 1234);
    EXPECT_EQ(copy.Timers[0].Frames, 359);
    EXPECT_EQ(copy.Timers[0].InBattle, 1);
    EXPECT_EQ(copy.Timers[1].Frames, 179);
    EXPECT_EQ(copy.Battles + copy.Victories + copy.Defeats + copy.Escapes, 10);
    EXPECT_EQ(copy.Escapes, 4);
    EXPECT_EQ(copy.Turns, 6);
    EXPECT_EQ(copy.Steps, 77);
}

TEST_F(PartyInfo, AMissingFaceFileRaisesNamingIt) {
    db->Player->Find(5)->FaceSheet = "Nowhere";
    // Makes room first: a full party turns hero 5 away, and the missing picture would not be asked
    // for.
    party->RemoveMember(4);
    try {
        party->AddMember(5);
        ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
}

}  // namespace
