// The menu's command choice, party window, row change, save hand-off and
// quit question, stepped one Update at a time with scripted keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"

namespace {

using TSounds = std::set<std::string>;
const TSounds kNone, kDecision{"Decision"}, kCancel{"Cancel"}, kBuzzer{"Buzzer"};
constexpr int32_t kSleep = 2;

// Codes 1 to 8 in their order, then a code the menu does not know.
const std::vector<int32_t> kAllCommands = {1, 2, 3, 4, 5, 6, 7, 8, 99};

// Greys: the rows drawn in colour 3 (by row); the rest are colour 0.
std::vector<TShownText> CommandTexts(const std::set<int32_t>& greys) {
    const char* labels[] = {"Item", "Skill", "Equip", "Save", "Status", "Row", "Order", "Wait OFF"};
    std::vector<TShownText> texts;
    for (int32_t row = 0; row < 8; ++row) texts.push_back({8, row * 16 + 8, labels[row], greys.count(row) ? 3 : 0});
    texts.push_back({8, 9 * 16 + 8, "Quit", 0});  // row 8, the unknown code, stays empty
    return texts;
}

TEST_F(MenuSceneTest, CommandTableByPartySize) {
    const struct {
        const char* name;
        std::vector<int32_t> members;
        std::set<int32_t> greys;  // rows
    } cases[] = {
        {"no members", {}, {0, 1, 2, 4, 5, 6}},
        {"one member", {1}, {6}},
        {"two members", {1, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Commands(kAllCommands);
        Open(c.members);
        TVyrWindow& commands = *menu->CommandWindow;
        EXPECT_EQ(commands.Height, 9 * 16 + 32);
        EXPECT_EQ(commands.ItemCount, 10);
        ExpectContents(commands, CommandTexts(c.greys));
        for (int32_t row : c.greys) {
            SCOPED_TRACE(row);
            CommandCursor(row);
            EXPECT_EQ(Step(kDecisionKey), kBuzzer);
            EXPECT_EQ(menu->SubState, TVyrMenuScene::ssCommands);
            EXPECT_TRUE(commands.InputEnabled);
        }
        // The unknown code's row does nothing at all.
        CommandCursor(8);
        EXPECT_EQ(Step(kDecisionKey), kNone);
        EXPECT_TRUE(commands.InputEnabled);
        if (!c.members.empty()) {
            CommandCursor(5);  // row: the member choice
            EXPECT_EQ(Step(kDecisionKey), kDecision);
            EXPECT_FALSE(commands.InputEnabled);
            EXPECT_TRUE(commands.Active);
            EXPECT_TRUE(menu->PartyWindow->InputEnabled);
            EXPECT_EQ(menu->PartyWindow->ItemCount, static_cast<int32_t>(c.members.size()));
        }
        TearDown();
        SetUp();
    }
}

// The window holds at most 13 commands and the quit row; a count below 0
// holds none. No commands: 32 pixels and the quit row alone.
TEST_F(MenuSceneTest, CommandCountIsKeptToTheWindow) {
    const struct {
        int32_t count, stored, height, quitRow;
    } cases[] = {{0, 0, 32, 0}, {20, 20, 240, 13}, {-3, 2, 32, 0}, {13, 13, 240, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Commands(std::vector<int32_t>(static_cast<size_t>(c.stored), 1), c.count);
        Open({1});
        TVyrWindow& commands = *menu->CommandWindow;
        EXPECT_EQ(commands.Height, c.height);
        EXPECT_EQ(commands.ItemCount, c.quitRow + 1);
        std::vector<TShownText> texts;
        for (int32_t row = 0; row < c.quitRow; ++row) texts.push_back({8, row * 16 + 8, "Item", 0});
        texts.push_back({8, c.quitRow * 16 + 8, "Quit", 0});
        ExpectContents(commands, texts);
        CommandCursor(c.quitRow);
        EXPECT_EQ(Step(kDecisionKey), kDecision);
        EXPECT_EQ(menu->SubState, TVyrMenuScene::ssQuit);
        TearDown();
        SetUp();
    }
}

TEST_F(MenuSceneTest, GaugeWaitRowSwitchesItsTermInPlace) {
    Commands({1, 8});
    Open({1});
    VyrgSystem->GaugeWaitMode = 1;
    menu->CommandWindow->Refresh();
    menu->BuildCommandList();
    TVyrWindow& commands = *menu->CommandWindow;
    ExpectContents(commands, {{8, 8, "Item", 0}, {8, 24, "Wait ON", 0}, {8, 40, "Quit", 0}});
    CommandCursor(1);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    EXPECT_EQ(VyrgSystem->GaugeWaitMode, 0);
    ExpectContents(commands, {{8, 8, "Item", 0}, {8, 24, "Wait OFF", 0}, {8, 40, "Quit", 0}});
    EXPECT_EQ(commands.Index, 1);
    EXPECT_TRUE(commands.InputEnabled);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    EXPECT_EQ(VyrgSystem->GaugeWaitMode, 1);
    ExpectContents(commands, {{8, 8, "Item", 0}, {8, 24, "Wait ON", 0}, {8, 40, "Quit", 0}});
}

// The last member in front stays there; anyone else changes rows, and the
// face stands 4 or 12 pixels into the party window by the new row.
TEST_F(MenuSceneTest, RowChangeTable) {
    const struct {
        int32_t rows[2];
        int32_t member;
        int32_t row;
    } cases[] = {
        {{0, 0}, 0, 1},  // two in front: back
        {{0, 0}, 1, 1},
        {{0, 1}, 0, 0},  // the only one in front stays
        {{0, 1}, 1, 0},  // from the back to the front
        {{1, 1}, 1, 0},  // nobody in front
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows[0] << c.rows[1] << " member " << c.member);
        for (int32_t id : {1, 2}) {
            TVyrPlayerItem& hero = *db->Player->Find(id);
            hero.FaceSheet = "Faces";
            hero.FaceIndex = id - 1;
        }
        TNimbraSheet faces;
        Paint(faces, 192, 96, [](int32_t x, int32_t y) { return (x / 48 + y / 48) % 2 ? 5 : 9 + (x + y) % 7; });
        WriteSheet("FaceSet", "Faces", faces);
        Commands({6});
        Open({1, 2});
        for (int32_t i : {0, 1}) VyrgPartyInfo->GetMember(i)->Row = c.rows[i];
        EXPECT_EQ(Step(kDecisionKey), kDecision);
        for (int32_t i = 0; i < c.member; ++i) {
            Keys(kDownKey);
            menu->Update();
        }
        Keys(0);
        Sounding();
        EXPECT_EQ(menu->PartyWindow->Index, c.member);
        EXPECT_EQ(Step(kDecisionKey), kDecision);
        const TVyrgPlayerItem& m = *VyrgPartyInfo->GetMember(c.member);
        EXPECT_EQ(m.Row, c.row);
        EXPECT_EQ(m.BattleRow, c.row);
        EXPECT_TRUE(menu->CommandWindow->InputEnabled);
        EXPECT_FALSE(menu->PartyWindow->Active);
        // Where the face stands: its pixels at 88 + 4 or 88 + 12.
        menu->Draw();
        TNimbraBoard expected;
        expected.SetSize(320, 240);
        VyrgPartyInfo->DrawFace(expected, c.member, 88 + (c.row == 0 ? 4 : 12), 58 * c.member + 8);
        const TNimbraBoard& shown = *draw->Screen();
        const int32_t x0 = 88 + (c.row == 0 ? 4 : 12), y0 = 58 * c.member + 8;
        int32_t same = 0;
        for (int32_t y = y0; y < y0 + 48; ++y)
            for (int32_t x = x0; x < x0 + 48; ++x) same += expected.ScanLine(y)[x] == shown.ScanLine(y)[x];
        EXPECT_EQ(same, 48 * 48);
        TearDown();
        SetUp();
    }
}

TEST_F(MenuSceneTest, CancelInTheMemberChoiceKeepsTheCommandCursor) {
    TVyrStatusItem& sleep = *db->Status->GetOrCreate(kSleep);
    sleep.ActionRestriction = 1;
    Commands({1, 2, 6});
    Open({1, 2});
    CommandCursor(2);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    ASSERT_TRUE(menu->PartyWindow->InputEnabled);
    EXPECT_EQ(Step(kCancelKey), kCancel);
    EXPECT_TRUE(menu->CommandWindow->InputEnabled);
    EXPECT_EQ(menu->CommandWindow->Index, 2);
    EXPECT_FALSE(menu->PartyWindow->Active);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMenu);
    // A skill for a member who cannot act buzzes and keeps the choice.
    CommandCursor(1);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    VyrgPartyInfo->GetMember(0)->AddCondition(kSleep);
    EXPECT_EQ(Step(kDecisionKey), kBuzzer);
    EXPECT_TRUE(menu->PartyWindow->InputEnabled);
    // Cancel in the command choice leaves the menu for the map.
    EXPECT_EQ(Step(kCancelKey), kCancel);
    EXPECT_EQ(Step(kCancelKey), kCancel);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);
    EXPECT_FALSE(menu->Started);
}

// Save hands over to the save screen, which hands back to the menu when it
// is left; the menu opens afresh on its first command.
TEST_F(MenuSceneTest, AfterASaveTheMenuReopensOnTheFirstCommand) {
    Commands({1, 2, 4});
    Open({1});
    CommandCursor(2);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneSaveFile);
    EXPECT_TRUE(VyrSaveFileScene->SaveMode);
    EXPECT_TRUE(VyrSaveFileScene->FromMenu);
    EXPECT_FALSE(menu->Started);
    VyrSaveFileScene->Update();
    Keys(0, kCancelKey);
    VyrSaveFileScene->Update();
    ASSERT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMenu);
    Step();
    EXPECT_TRUE(menu->Started);
    EXPECT_EQ(menu->CommandWindow->Index, 0);
    EXPECT_FALSE(VyrSaveFileScene->FromMenu);
    // Saving not allowed: grey and a buzzer.
    VyrgSystem->SaveAllowed = 0;
    menu->CommandWindow->Refresh();
    menu->BuildCommandList();
    ExpectContents(*menu->CommandWindow, {{8, 8, "Item", 0}, {8, 24, "Skill", 0}, {8, 40, "Save", 3}, {8, 56, "Quit", 0}});
    CommandCursor(2);
    EXPECT_EQ(Step(kDecisionKey), kBuzzer);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMenu);
}

TEST_F(MenuSceneTest, QuitAsksAndNoOrCancelGoBack) {
    Commands({1});
    Open({1});
    CommandCursor(1);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    ASSERT_EQ(menu->SubState, TVyrMenuScene::ssQuit);
    TVyrEndWindow& end = *menu->EndWindow;
    // "Quit the game?" is 14 bytes, "Yes" 3: windows of 100 and 34 centred.
    EXPECT_EQ(end.QuestionWindow->X, 110);
    EXPECT_EQ(end.QuestionWindow->Width, 100);
    EXPECT_EQ(end.QuestionWindow->Y, 72);
    EXPECT_EQ(end.X, 143);
    EXPECT_EQ(end.Width, 34);
    EXPECT_EQ(end.Y, 120);
    EXPECT_EQ(end.ItemCount, 2);
    ExpectContents(*end.QuestionWindow, {{8, 8, "Quit the game?", 0}});
    ExpectContents(end, {{8, 8, "Yes", 0}, {8, 24, "No", 0}});
    end.SetIndex(1);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    EXPECT_EQ(menu->SubState, TVyrMenuScene::ssCommands);
    EXPECT_EQ(menu->CommandWindow->Index, 1);
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    EXPECT_EQ(Step(kCancelKey), kCancel);
    EXPECT_EQ(menu->SubState, TVyrMenuScene::ssCommands);
    // A question longer than the screen gets a window as wide as the screen.
    VyrVocabulary->EndQuestion.assign(100000, 'q');
    VyrVocabulary->EndYes.assign(1000, 'y');
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    EXPECT_EQ(end.QuestionWindow->X, 0);
    EXPECT_EQ(end.QuestionWindow->Width, 320);
    EXPECT_EQ(end.Width, 320);
}

// Yes: the music fades over 400 ms while the screen fades with step 4 (25
// frames), then the reset that brings back the title.
TEST_F(MenuSceneTest, QuitFadesTheMusicAndRaisesTheReset) {
    Commands({});
    std::filesystem::create_directories(folder_ / "Music");
    const fixtures::Bytes song =
        fixtures::TMidiBuilder()
            .Track({{0, fixtures::TMidiBuilder::Tempo(500000)}, {0, {0x90, 60, 100}}, {48000, {0x80, 60, 0}}})
            .Build();
    std::ofstream(folder_ / "Music" / "Tune.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    Open({1});
    TVyrMusic tune;
    tune.Name = "Tune";
    VyrgSystem->PlayMusic(tune, true);
    for (int i = 0; i < 10; ++i) draw->WaitFrame();
    EXPECT_EQ(Step(kDecisionKey), kDecision);
    ASSERT_EQ(menu->SubState, TVyrMenuScene::ssQuit);
    const size_t before = midi.log.entries.size();
    const int64_t frame = PlatformHeadless()->FrameNumber();
    Keys(0, kDecisionKey);
    EXPECT_THROW(menu->Update(), ENimbraDrawReset);
    EXPECT_EQ(Sounding(), kDecision);
    EXPECT_EQ(PlatformHeadless()->FrameNumber() - frame, 25);
    EXPECT_EQ(draw->Screen()->Brightness, 0);
    EXPECT_FALSE(menu->Started);
    EXPECT_EQ(VyrgSystem->MusicStopped, 1);
    std::vector<std::pair<uint32_t, int>> volumes;
    for (size_t i = before; i < midi.log.entries.size(); ++i) {
        const auto& e = midi.log.entries[i];
        if ((e.message & 0xFFFF) == 0x07B0) volumes.emplace_back(e.time, static_cast<int>(e.message >> 16));
    }
    ASSERT_GE(volumes.size(), 2u);
    for (size_t i = 1; i < volumes.size(); ++i) EXPECT_LT(volumes[i].second, volumes[i - 1].second);
    EXPECT_EQ(volumes.front().second, 100);
    EXPECT_EQ(volumes.back().second, 0);
    EXPECT_EQ(volumes.back().first - volumes.front().first, 400u);
}

}  // namespace
