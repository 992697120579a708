/*
 * Checks how script commands hand work to battles, inns, shops, teleports and other scenes, and
 * how results come back to the script. TCallPort records what a command asks of the scene port,
 * and TVyrgNoBattle holds the battle setup. A command at some indent passes on a result handle
 * tied to the branch byte of that indent; the scene writes the outcome there later, and the case
 * commands compare it with their own. The fixture's frame therefore has to outlive a call, unlike
 * the line built in Run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"
#include "support/GameState.h"

namespace {

using THandler = void (TVyrgBaseScripter::*)(TVyrgScriptData&, const TVyrEventScriptLine&);

// What the scenes were asked for.
class TCallPort : public TVyrgNoScenePort {
public:
    int32_t Battles = 0;
    int32_t RolledCondition = -1;  // written by the start, as a terrain roll would
    std::vector<std::string> Lines, Choices;
    int32_t Cancel = -1;
    bool InnAsked = false;
    int32_t Price = -1;
    // Kept after the command returns, so a test can read or write the result as the scene would
    // later on.
    TVyrgResultHandle Answer;
    int32_t ShopKind = -1, ShopSet = -1;
    std::vector<int32_t> Goods;
    TVyrgResultHandle ShopResult;
    int32_t Hides = 0;

    void StartBattle() override {
        ++Battles;
        // Overwrites the condition during the start, so the command has to apply its own value
        // after StartBattle returns, or this one would win.
        if (RolledCondition >= 0) VyrgBattleContext->Condition = RolledCondition;
    }
    void AddMessageLine(const std::string& text) override { Lines.push_back(text); }
    void AddMessageChoice(const std::string& text) override { Choices.push_back(text); }
    void SetMessageCancel(int32_t c) override { Cancel = c; }
    void SetInnQuestion(int32_t price, TVyrgResultHandle answer) override {
        InnAsked = true;
        Price = price;
        Answer = answer;
    }
    void HideMessage() override { ++Hides; }
    void SetupShop(int32_t kind, int32_t set, TVyrgResultHandle result, std::vector<int32_t> goods) override {
        ShopKind = kind;
        ShopSet = set;
        ShopResult = result;
        Goods = std::move(goods);
    }
};

class SceneCalls : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        Hero(1);
        StartingParty({1});
        db->Ground->GetOrCreate(1)->Backdrop = "Grass";
        db->Ground->GetOrCreate(4)->Backdrop = "Cave";
        MakeSave();
        VyrgScenePort = &port;
        VyrgBattleContext = &battle;
    }
    void TearDown() override {
        // Both globals point at members of the fixture and are cleared before it is destroyed.
        VyrgScenePort = nullptr;
        VyrgBattleContext = nullptr;
        GameStateTest::TearDown();
    }
    void Run(THandler handler, std::vector<int32_t> params, const std::string& text = "", int32_t indent = 0) {
        TVyrEventScriptLine line;
        line.SetParamCount(static_cast<int32_t>(params.size()));
        for (size_t i = 0; i < params.size(); ++i) line.SetParam(static_cast<int32_t>(i), params[i]);
        line.Text = text;
        line.Indent = indent;
        (VyrgScripter->*handler)(frame, line);
    }
    TCallPort port;
    TVyrgNoBattle battle;
    // Shared by the Run calls of a test, so branch bytes written by one command are there for the
    // next.
    TVyrgScriptData frame;
};

TEST_F(SceneCalls, BattleSetUpByParameterCountAndBackgroundKind) {
    VyrgSystem->SetVariable(3, 7);
    struct Case {
        // In order: troop source, troop, background kind, escape mode, defeat, first strike, and
        // optionally condition, formation and terrain. Source 1 reads variable 3 and gets troop 7,
        // and the unknown source 9 gives troop 0. Escape modes 1 and 2 both allow escape, but just
        // mode 1 sets EndIfEscaped.
        std::vector<int32_t> Params;
        std::string Text, MapBackdrop;
        int32_t Troop;
        std::string Backdrop;
        int32_t Terrain, Formation, Condition;
        bool Escape, Defeat, First;
        uint8_t EndIfEscaped;
    } cases[] = {
        // The map's own battle background, or none off any map.
        {{0, 5, 0, 1, 0, 0}, "", "Field", 5, "Field", 9, 0, bcNormal, true, false, false, 1},
        {{0, 5, 0, 0, 0, 0}, "", "", 5, "", 0, 0, bcNormal, false, false, false, 0},
        // A picture takes the layout of parameter 7, or 1 without it.
        {{1, 3, 1, 2, 1, 1, 4}, "Ruins", "", 7, "Ruins", 0, 1, bcPincer, true, true, true, 0},
        {{0, 2, 1, 0, 0, 0, 2, 2, 4}, "Ruins", "", 2, "Ruins", 0, 2, bcBackAttack, false, false, false, 0},
        // A terrain: parameter 8, or terrain 1 without it.
        {{0, 2, 2, 2, 0, 0, 3, 0, 4}, "", "", 2, "Cave", 4, 0, bcSurround, true, false, false, 0},
        {{9, 2, 2, 0, 0, 0, 1}, "", "", 0, "Grass", 1, 0, bcInitiative, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Params[2] << ", " << c.Params.size() << " parameters");
        // Clears the setup of the previous case, so a field the command fails to set can't pass on
        // an old value.
        battle.ResetSetup();
        VyrgSystem->BattleBackgroundName = c.MapBackdrop;
        VyrgSystem->BattleBackgroundNumber = 9;
        port.RolledCondition = bcBackAttack;
        Run(&TVyrgBaseScripter::StartEventBattle, c.Params, c.Text, 1);
        EXPECT_EQ(battle.TroopId, c.Troop);
        EXPECT_EQ(battle.BackdropName, c.Backdrop);
        EXPECT_EQ(battle.TerrainId, c.Terrain);
        EXPECT_EQ(battle.FormationMode, c.Formation);
        EXPECT_EQ(battle.Condition, c.Condition) << "the start's roll never applies";
        EXPECT_EQ(battle.EscapeAllowed, c.Escape);
        EXPECT_EQ(battle.DefeatContinues, c.Defeat);
        EXPECT_EQ(battle.FirstStrike, c.First);
        EXPECT_EQ(battle.EventBattle, 1);
        EXPECT_EQ(VyrgScripter->EndIfEscaped, c.EndIfEscaped);
        // The result goes to the branch byte of the command's indent.
        EXPECT_GE(frame.BranchCount, 2);
        // The command has already returned, yet the result still reaches byte 1 of the frame. That
        // index needs at least two branch bytes, as checked just before.
        battle.SetResult(brDefeat);
        EXPECT_EQ(frame.BranchByte(1), brDefeat);
    }
    EXPECT_EQ(port.Battles, 6);
}

TEST_F(SceneCalls, OutcomeCasesRunOnTheirByteOnly) {
    struct Case {
        THandler Handler;
        uint8_t Byte;
        bool Runs;
    } cases[] = {
        {&TVyrgBaseScripter::BattleVictoryCase, 0, true},     {&TVyrgBaseScripter::BattleVictoryCase, 1, false},
        {&TVyrgBaseScripter::BattleEscapeCase, 1, true},      {&TVyrgBaseScripter::BattleDefeatCase, 2, true},
        {&TVyrgBaseScripter::BattleDefeatCase, brAborted, false}, {&TVyrgBaseScripter::BattleVictoryCase, brAborted, false},
        {&TVyrgBaseScripter::ShopTransactionCase, 0, true},   {&TVyrgBaseScripter::ShopNoTransactionCase, 1, true},
        {&TVyrgBaseScripter::ShopNoTransactionCase, 0, false}, {&TVyrgBaseScripter::InnStayCase, 0, true},
        {&TVyrgBaseScripter::InnCancelCase, 1, true},         {&TVyrgBaseScripter::InnCancelCase, 0, false},
    };
    for (const Case& c : cases) {
        // Indent 2 uses the byte at index 2, so three bytes must exist before it can be set.
        GrowBranchBytes(frame, 3);
        frame.SetBranchByte(2, c.Byte);
        Run(c.Handler, {}, "", 2);
        // A case that runs marks its byte with 255, so another case at the same indent no longer
        // matches. An aborted battle matches neither victory nor defeat and keeps its byte.
        EXPECT_EQ(frame.BranchByte(2) == 255, c.Runs) << static_cast<int>(c.Byte);
    }
}

TEST_F(SceneCalls, AFreeInnRestsWithoutAQuestion) {
    // The branch array is empty: the byte must exist before it is written.
    frame.SetBranchByte(3, 1);
    Run(&TVyrgBaseScripter::OpenInn, {0, 0}, "", 3);
    EXPECT_TRUE(port.InnAsked);
    EXPECT_EQ(port.Price, 0);
    // The answer is already 0, the value on which InnStayCase runs, though no question was shown.
    // Index 3 makes the branch array four bytes long.
    EXPECT_EQ(port.Answer.Read(9), 0);
    EXPECT_EQ(frame.BranchCount, 4);
    EXPECT_TRUE(port.Lines.empty());
    EXPECT_EQ(VyrgScripter->WaitingForMessage, 0);
}

TEST_F(SceneCalls, APricedInnAsksAndGreysTheStayWhenTooPoor) {
    TVyrVocabularyInn& inn = *VyrVocabulary->GetInnTerms(1);
    inn.OfferBeforePrice = "A night for 100%s ";
    inn.OfferAfterCurrency = "%d?";
    inn.OfferSecondLine = "Rest well.";
    inn.Accept = "Stay";
    inn.Decline = "Leave";
    VyrVocabulary->Currency = "G";
    for (const int32_t gold : {30, 20}) {
        // A new port drops the lines and choices of the previous round, which would otherwise pile
        // up.
        port = TCallPort();
        VyrgPartyInfo->Gold = gold;
        Run(&TVyrgBaseScripter::OpenInn, {1, 25}, "", 0);
        ASSERT_EQ(port.Lines.size(), 2u);
        // The percent signs must come through as plain text, so the terms can't serve as a format
        // string. The literal is split after \x01 because the digits 2 and 5 would otherwise be
        // read as part of the hex escape.
        EXPECT_EQ(port.Lines[0], "\\$A night for 100%s \x01" "25G%d?");
        EXPECT_EQ(port.Lines[1], "Rest well.");
        // The price is 25. With 30 gold the stay keeps colour 0, with 20 it gets colour 3 but
        // remains in the list; cancelling picks the second choice.
        EXPECT_EQ(port.Choices, (std::vector<std::string>{gold < 25 ? "\\C[3]Stay" : "\\C[0]Stay", "\\C[0]Leave"}));
        EXPECT_EQ(port.Cancel, 2);
        EXPECT_EQ(port.Price, 25);
        EXPECT_EQ(VyrgScripter->WaitingForMessage, 1);
    }
}

TEST_F(SceneCalls, ShopGoodsFromTheFifthParameter) {
    Run(&TVyrgBaseScripter::OpenShop, {1, 2, 0, 0}, "", 0);
    EXPECT_TRUE(port.Goods.empty());
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneShop);
    // The first four parameters describe the shop and the rest are goods, passed on in order with
    // the repeated 4 kept. The call before had just four and gave an empty list.
    Run(&TVyrgBaseScripter::OpenShop, {2, 1, 0, 0, 4, 9, 4}, "", 1);
    EXPECT_EQ(port.ShopKind, 2);
    EXPECT_EQ(port.ShopSet, 1);
    EXPECT_EQ(port.Goods, (std::vector<int32_t>{4, 9, 4}));
    EXPECT_EQ(VyrgSystem->FaceEnabled, 1);
    EXPECT_EQ(port.Hides, 2);
    // Writes through the stored handle as a closing shop would. The value 1 is the one
    // ShopNoTransactionCase runs on.
    port.ShopResult.Write(1);
    EXPECT_EQ(frame.BranchByte(1), 1);
}

TEST_F(SceneCalls, TeleportPlacesIgnoreTheEscapeRow) {
    Run(&TVyrgBaseScripter::SetEscapeTarget, {3, 4, 5, 1, 6});
    // A leading 0 adds a place and 1 removes one, with the map id next. Adding or removing map 0
    // must leave the escape target on map 3 with its own coordinates.
    Run(&TVyrgBaseScripter::ChangeTeleportPlaces, {0, 2, 7, 8, 0, 0});
    Run(&TVyrgBaseScripter::ChangeTeleportPlaces, {0, 0, 1, 1, 0, 0});
    Run(&TVyrgBaseScripter::ChangeTeleportPlaces, {1, 0});
    Run(&TVyrgBaseScripter::ChangeTeleportPlaces, {0, -4, 1, 1, 0, 0});
    EXPECT_EQ(VyrgTeleport->EscapeTarget().MapId, 3);
    EXPECT_EQ(VyrgTeleport->EscapeTarget().X, 4);
    EXPECT_EQ(VyrgTeleport->Count(), 2);
    // Removing map 2 lowers the count from 2 to 1 and doesn't touch the escape target.
    Run(&TVyrgBaseScripter::ChangeTeleportPlaces, {1, 2});
    EXPECT_EQ(VyrgTeleport->Count(), 1);
    EXPECT_EQ(VyrgTeleport->EscapeTarget().MapId, 3);
}

TEST_F(SceneCalls, PermissionsAndSceneIds) {
    // The member pointer lets one loop check four commands against the field that belongs to each.
    struct Case {
        THandler Handler;
        uint8_t TVyrgSystem::*Field;
    } permissions[] = {{&TVyrgBaseScripter::AllowTeleport, &TVyrgSystem::TeleportAllowed},
                       {&TVyrgBaseScripter::AllowEscape, &TVyrgSystem::EscapeAllowed},
                       {&TVyrgBaseScripter::AllowSave, &TVyrgSystem::SaveAllowed},
                       {&TVyrgBaseScripter::AllowMenu, &TVyrgSystem::MenuAllowed}};
    for (const Case& c : permissions) {
        // 0x100 is non-zero but its low byte is 0, so the permission is switched off; testing the
        // whole number would switch it on.
        Run(c.Handler, {0x100});
        EXPECT_EQ(VyrgSystem->*c.Field, 0) << "the low byte";
        Run(c.Handler, {1});
        EXPECT_EQ(VyrgSystem->*c.Field, 1);
    }
    const struct {
        THandler Handler;
        uint8_t Scene;
    } calls[] = {{&TVyrgBaseScripter::OpenMenu, TVyrgSystem::sceneMenu},
                 {&TVyrgBaseScripter::OpenSaveScene, TVyrgSystem::sceneSaveFile},
                 {&TVyrgBaseScripter::OpenNameEntry, TVyrgSystem::sceneName},
                 {&TVyrgBaseScripter::GameOver, TVyrgSystem::sceneGameOver}};
    for (const auto& c : calls) {
        // Back to the map before each call, so a scene id left by the previous command can't
        // satisfy the check.
        VyrgSystem->SceneId = TVyrgSystem::sceneMap;
        Run(c.Handler, {1, 0, 1});
        EXPECT_EQ(VyrgSystem->SceneId, c.Scene);
    }
}

}  // namespace
