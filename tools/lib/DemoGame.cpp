#include "tools/lib/DemoGame.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <span>
#include <string_view>

#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/core/Files.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/EventBuilder.h"
#include "tools/lib/GameBuilder.h"
#include "tools/lib/MapBuilder.h"
#include "tools/lib/ScriptWriter.h"

namespace {

// A troop's members at their places, in the order given.
void AddTroopMembers(TVyrMonGroupItem& troop, std::span<const TDemoPlacement> members) {
    for (const TDemoPlacement& p : members) {
        TVyrMonGroupMonsterItem& member = *troop.Members.Add();
        member.Monster = p.Monster;
        member.X = p.X;
        member.Y = p.Y;
    }
}

constexpr int32_t kMapWidth = 20;
constexpr int32_t kMapHeight = 15;

void FillDemoDataBase(TVyrDataBase& db, const std::string& tileset, const std::string& charSet,
                      const std::string& faceSet, const std::string& title, const std::string& tune) {
    TVyrSystem& system = *db.System;
    system.TitleGraphic = title;
    system.SystemGraphic = kDemoSystemName;
    system.System2Graphic = kDemoSystem2Name;
    system.TitleMusic.Name = tune;
    system.PartyCount = 1;
    system.Party = {1, 0};  // hero 1, 16 bits little-endian
    // The battle test: both heroes at level 3, Aren with the sword.
    for (int32_t hero = 1; hero <= 2; ++hero) {
        TVyrTestPlayerItem& member = *system.BattleTestParty.GetOrCreate(hero);
        member.Hero = hero;
        member.Level = 3;
    }
    system.BattleTestParty.Find(1)->Equipment[0] = kDemoSword;

    TVyrVocabulary& words = *db.Vocabulary;
    words.NewGame = "New Game";
    words.Continue = "Continue";
    words.Quit = "Quit";
    words.Level = "Level";
    words.Hp = "HP";
    words.Sp = "SP";
    words.Currency = "G";
    words.MenuItem = "Item";
    words.MenuSkill = "Skill";
    words.MenuEquipment = "Equip";
    words.MenuSave = "Save";
    words.MenuQuit = "Quit";
    words.NoCondition = "Normal";
    words.Victory = kDemoVictoryText;
    words.Defeat = "The party has fallen.";
    words.LevelUp = "reached.";
    words.SkillLearned = " learned.";

    TVyrDataBase::ResetTable(*db.Skill, 1);
    TVyrSkillItem& heal = *db.Skill->ItemAt(0);
    heal.Name = "Heal";
    heal.Description = "Restores an ally's HP.";
    heal.SpCost = 4;
    heal.Scope = 3;
    heal.AffectsHp = 1;
    heal.BaseEffect = 30;

    TVyrDataBase::ResetTable(*db.Item, 2);
    TVyrItemItem& sword = *db.Item->Find(kDemoSword);
    sword.Name = "Sword";
    sword.Kind = 1;
    sword.Price = 120;
    sword.Attack = 8;
    TVyrItemItem& potion = *db.Item->Find(kDemoPotion);
    potion.Name = "Potion";
    potion.Description = "Restores 20 HP.";
    potion.Kind = 6;
    potion.Price = 20;
    potion.HpAmount = kDemoPotionHeal;

    TVyrDataBase::ResetTable(*db.Player, 2);
    TVyrPlayerItem& hero = *db.Player->ItemAt(0);
    hero.Name = "Aren";
    hero.Title = "Wanderer";
    hero.CharSheet = charSet;
    hero.CharIndex = DemoHeroFigures(TDemoHero::Aren).Walker;
    hero.FaceSheet = faceSet;
    hero.FaceIndex = DemoHeroFigures(TDemoHero::Aren).Face;
    hero.MaxLevel = 50;
    hero.SetInitialEquipment(0, kDemoSword);
    TVyrLearningItem& learned = *hero.Learning.GetOrCreate(1);
    learned.Level = 3;
    learned.Skill = kDemoHealSkill;
    TVyrPlayerItem& mira = *db.Player->Find(kDemoMira);
    mira.Name = "Mira";
    mira.Title = "Healer";
    mira.CharSheet = charSet;
    mira.CharIndex = DemoHeroFigures(TDemoHero::Mira).Walker;
    mira.MaxLevel = 50;
    // Steady curves: each level adds to every parameter.
    for (TVyrPlayerItem* h : {&hero, &mira})
        for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) {
            const int32_t bent = h == &mira ? 2 : 0;
            h->SetParam(0, level, 40 + 12 * level - 4 * bent);
            h->SetParam(1, level, 8 + 3 * level + 2 * bent);
            h->SetParam(2, level, 12 + 3 * level - bent);
            h->SetParam(3, level, 10 + 2 * level);
            h->SetParam(4, level, 8 + 2 * level + bent);
            h->SetParam(5, level, 10 + 2 * level);
        }

    // Condition 1 is the one a hero at 0 HP has.
    db.Status->GetOrCreate(1)->Name = "Dead";

    TVyrChipSetItem& meadow = *db.ChipSet->ItemAt(0);
    meadow.Name = "Meadow";
    meadow.SheetName = tileset;
    SetMeadowPassages(meadow);

    // The ground: grass where the airship may land, the pond's water for
    // the boat and the ship, its deep middle for the ship alone.
    TVyrDataBase::ResetTable(*db.Ground, kDemoDeepWaterTerrain);
    db.Ground->FindByID(kDemoGrassTerrain).Name = "Grass";
    db.Ground->FindByID(kDemoGrassTerrain).Backdrop = "Meadow";
    for (int32_t id : {kDemoWaterTerrain, kDemoDeepWaterTerrain}) {
        TVyrGroundItem& water = db.Ground->FindByID(id);
        water.Name = id == kDemoWaterTerrain ? "Water" : "Deep water";
        water.ShipPassable = 1;
        water.BoatPassable = id == kDemoWaterTerrain;
        water.AirshipLanding = 0;
    }
    meadow.Terrains[0] = meadow.Terrains[1] = kDemoWaterTerrain;
    meadow.Terrains[2] = kDemoDeepWaterTerrain;
    system.BoatGraphic = system.AirshipGraphic = kDemoTravelName;
    system.BoatIndex = kDemoBoatIndex;
    system.AirshipIndex = kDemoAirshipIndex;
}

// The people and things of the meadow, away from the party's start and the
// tiles beside it: a villager wandering in a garden fenced with bushes, a
// guard pacing between two rocks, a crate shown as a tile, and a lamp that a
// walker's own route lights on each round.
void AddDemoEvents(TVyrMap& map) {
    for (int32_t y = 10; y < kMapHeight; ++y) {
        map.UpperLayer.SetTile(1, y, 10000 + kDemoFenceTile);
        map.UpperLayer.SetTile(5, y, 10000 + kDemoFenceTile);
    }
    for (int32_t x = 1; x <= 5; ++x) map.UpperLayer.SetTile(x, 10, 10000 + kDemoFenceTile);
    map.UpperLayer.SetTile(9, 13, 10000 + kDemoFenceTile);
    map.UpperLayer.SetTile(16, 13, 10000 + kDemoFenceTile);

    TVyrEventPageItem& villager = AddMapEvent(map, kDemoVillager, 3, 12, "Villager");
    villager.GraphicName = kDemoCharSetName;
    villager.GraphicIndex = 1;
    villager.MoveType = 1;
    villager.Frequency = 6;
    villager.Speed = 3;
    villager.Layer = 1;

    TVyrEventPageItem& guard = AddMapEvent(map, kDemoGuard, 12, 13, "Guard");
    guard.GraphicName = kDemoCharSetName;
    guard.GraphicIndex = 2;
    guard.Direction = 1;
    guard.MoveType = 3;
    guard.Frequency = 6;
    guard.Speed = 4;
    guard.Layer = 1;

    TVyrEventPageItem& crate = AddMapEvent(map, kDemoCrate, 7, 12, "Crate");
    crate.GraphicIndex = kDemoCrateTile;
    crate.Layer = 0;

    TVyrEventPageItem& dark = AddMapEvent(map, kDemoLamp, 18, 12, "Lamp");
    dark.GraphicName = kDemoThingsName;
    dark.GraphicIndex = dtLampDark;
    dark.AnimationType = 4;
    dark.Layer = 1;
    TVyrEventPageItem& lit = AddEventPage(*map.Events.Find(kDemoLamp));
    lit.Assign(dark);
    lit.GraphicIndex = dtLampLit;
    lit.Condition.Flags = 1;
    lit.Condition.SwitchA = kDemoLampSwitch;

    TVyrEventPageItem& lamplighter = AddMapEvent(map, kDemoLamplighter, 13, 5, "Lamplighter");
    lamplighter.GraphicName = kDemoCharSetName;
    lamplighter.GraphicIndex = 7;
    lamplighter.MoveType = 6;
    lamplighter.Frequency = 6;
    lamplighter.Speed = 3;
    lamplighter.Layer = 1;
    SetRoute(lamplighter.MoveRoute, {1, 1, 1}, true, false);
    AddRouteCommand(lamplighter.MoveRoute, 32, kDemoLampSwitch);
    for (int32_t code : {3, 3, 3}) AddRouteCommand(lamplighter.MoveRoute, code);
}

// The clock's arithmetic walks every kind of flow the interpreter has. Its
// result is kDemoClockSeconds only when a break leaves the innermost loop
// that holds it: a break that ran on to the first end of a loop would land
// inside the outer loop and never leave it.
void AddDemoCommonEvents(TVyrDataBase& db) {
    TVyrCommonEventItem& timesTwelve = *db.CommonEvent->GetOrCreate(kDemoTimesTwelve);
    timesTwelve.Name = "Times twelve";
    timesTwelve.Trigger = 5;  // only when called
    TScriptWriter().Var(1, TScriptWriter::opMul, 12).WriteTo(timesTwelve);
}

void AddDemoClock(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& clock = AddMapEvent(map, kDemoClock, 19, 0, "Clock");
    clock.Trigger = 4;  // parallel
    W()
        .Comment({"Count to ten."})
        .Var(1, W::opSet, 0)
        .Loop()
        .Var(1, W::opAdd, 1)
        .If({1, 1, 0, 10, 1})
        .Break()
        .EndIf()
        .EndLoop()
        .Comment({"Leave the outer loop from before its inner one."})
        .Var(2, W::opSet, 0)
        .Loop()
        .Var(2, W::opAdd, 7)
        .Break()
        .Loop()
        .Var(2, W::opAdd, 100)
        .Break()
        .EndLoop()
        .Var(2, W::opAdd, 1000)
        .EndLoop()
        .Jump(1)
        .Var(1, W::opSet, 0)
        .Label(1)
        .CallCommon(kDemoTimesTwelve)  // 120
        .If({1, 2, 0, 7, 0})
        .VarByVar(1, W::opSub, 2)  // 113
        .Else()
        .Var(1, W::opSet, 1)
        .EndIf()
        .Var(4, W::opSet, 0)
        .VarByVar(4, W::opAdd, 1)
        .Var(4, W::opMod, 10)      // 3
        .VarByVar(1, W::opSub, 4)  // 110
        .Var(1, W::opDiv, 2)       // 55
        .Var(1, W::opAdd, 40)      // 95
        .TimerFromVariable(0, 1)
        .StartTimer(0, true, false)
        .Switch(kDemoClockSwitch, 0)
        .Erase()
        .WriteTo(clock);
    // Once started the timer runs on across maps: coming back to the meadow
    // finds the clock's empty page and leaves the countdown alone.
    TVyrEventPageItem& started = AddEventPage(*map.Events.Find(kDemoClock));
    started.Condition.Flags = 1;
    started.Condition.SwitchA = kDemoClockSwitch;
    started.Layer = 0;
}

void AddDemoWelcome(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& welcome = AddMapEvent(map, kDemoWelcome, 0, 14, "Welcome");
    welcome.Trigger = 3;  // starts by itself
    welcome.Layer = 0;
    W w;
    // At the bottom whatever the hero does, so the timers keep the top.
    w.MessageOptions(0, 2, false, false).Face(kDemoFaceSetName, 1, false, false).Message({kDemoWelcomeText});
    w.Choices(5);
    for (int32_t c = 0; c < 3; ++c) w.Case(c, kDemoChoiceTexts[c]).Var(kDemoChoiceVariable, W::opSet, c + 1);
    w.Case(4, "").Var(kDemoChoiceVariable, W::opSet, 9).EndChoices();
    w.Message({kDemoQuestionTexts[0], kDemoQuestionTexts[1]}).NumberInput(2, kDemoMinutesVariable);
    // A timer of 0 seconds would end at once and vanish: an answer of 0
    // leaves the clock's own countdown running and says so.
    w.If({1, kDemoMinutesVariable, 0, 0, 0}).Message({kDemoKeepTimeText});
    w.Else().TimerFromVariable(0, kDemoMinutesVariable).StartTimer(0, true, false).Message({kDemoAnswerText});
    w.EndIf().Switch(kDemoWelcomeSwitch, 0);
    w.WriteTo(welcome);
    TVyrEventPageItem& done = AddEventPage(*map.Events.Find(kDemoWelcome));
    done.Condition.Flags = 1;
    done.Condition.SwitchA = kDemoWelcomeSwitch;
    done.Trigger = 3;
    done.Layer = 0;
}

// The sage by the road speaks once the welcome is over: his auto-start page
// waits for the welcome's switch and ends by turning on his own.
void AddDemoSage(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& idle = AddMapEvent(map, kDemoSage, 11, 9, "Sage");
    idle.GraphicName = kDemoCharSetName;
    idle.GraphicIndex = 4;
    idle.Layer = 1;
    TVyrEventPageItem& speaks = AddEventPage(*map.Events.Find(kDemoSage));
    speaks.GraphicName = kDemoCharSetName;
    speaks.GraphicIndex = 4;
    speaks.Layer = 1;
    speaks.Trigger = 3;
    speaks.Condition.Flags = 1;
    speaks.Condition.SwitchA = kDemoWelcomeSwitch;
    W w;
    // His face and name beside his words only: the level-ups that follow
    // are the party's own news.
    w.MessageOptions(0, 2, false, false).Face(kDemoFaceSetName, kDemoSageFace, false, false);
    w.Message({kDemoSageName, kDemoSageText}).Face("", 0, false, false);
    w.Party(0, kDemoMira).Gold(0, 100).Items(0, kDemoPotion, 3);
    w.Levels(0, 0, 0, 2, true).FullHeal(0, 0).Switch(kDemoSageSwitch, 0);
    w.WriteTo(speaks);
    TVyrEventPageItem& done = AddEventPage(*map.Events.Find(kDemoSage));
    done.GraphicName = kDemoCharSetName;
    done.GraphicIndex = 4;
    done.Layer = 1;
    done.Condition.Flags = 2;
    done.Condition.SwitchB = kDemoSageSwitch;
}

// A sword's look for every hero: its sprite, a jump up to the enemy and back.
void GiveSwordLook(TVyrItemItem& sword, int32_t heroes) {
    TVyrItemItem::ResetBattlerAnimations(sword.BattlerAnimations, heroes);
    for (int32_t i = 0; i < sword.BattlerAnimations.Count(); ++i) {
        TVyrCBADataItem& look = *sword.BattlerAnimations.ItemAt(i);
        look.WeaponSprite = 0;
        look.MovementStyle = 2;
        look.MotionAnimation = 1;
    }
}

void AddDemoEquip(TVyrDataBase& db) {
    TVyrItemItem& iron = *db.Item->GetOrCreate(kDemoIronSword);
    iron.Name = "Iron Sword";
    iron.Description = "A heavier blade.";
    iron.Kind = 1;
    iron.Price = 300;
    iron.Attack = kDemoIronSwordAttack;
    GiveSwordLook(iron, db.Player->Count());
    // Equip, Status and Order follow the menu's other commands, which keep
    // their rows.
    TVyrSystem& system = *db.System;
    for (int32_t code : kDemoEquipCommands) {
        system.MenuCommands.resize(static_cast<size_t>(system.MenuCommandCount) * 2);
        system.MenuCommands.push_back(static_cast<uint8_t>(code & 0xFF));
        system.MenuCommands.push_back(static_cast<uint8_t>(code >> 8));
        system.MenuCommandCount += 1;
    }
}

void AddDemoChest(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& closed = AddMapEvent(map, kDemoChest, kDemoChestX, kDemoChestY, "Chest");
    closed.GraphicIndex = kDemoChestTile;
    closed.Layer = 1;
    closed.Trigger = 0;  // the action key
    W w;
    w.Items(0, kDemoIronSword, 1).MessageOptions(0, 2, false, false).Face("", 0, false, false);
    w.Message({kDemoChestText}).Switch(kDemoChestSwitch, 0).WriteTo(closed);
    TVyrEventPageItem& open = AddEventPage(*map.Events.Find(kDemoChest));
    open.GraphicIndex = kDemoChestOpenTile;
    open.Layer = 1;
    open.Condition.Flags = 1;
    open.Condition.SwitchA = kDemoChestSwitch;
}

// A bush in the party's way: walking into it the first time shows the
// message and takes Aren's HP (never to 0); the switch leaves only the bush.
void AddDemoBrambles(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& brambles = AddMapEvent(map, kDemoBrambles, kDemoBramblesX, kDemoBramblesY, "Brambles");
    brambles.GraphicName = kDemoThingsName;
    brambles.GraphicIndex = dtBrambles;
    brambles.Layer = 1;
    brambles.Trigger = 1;  // touched by the party
    W w;
    w.MessageOptions(0, 2, false, false).Face("", 0, false, false).Message({kDemoBramblesText});
    w.Line(10460, {1, 1, 1, 0, kDemoBramblesDamage, 0}).Switch(kDemoBramblesSwitch, 0);
    w.WriteTo(brambles);
    TVyrEventPageItem& done = AddEventPage(*map.Events.Find(kDemoBrambles));
    done.GraphicName = kDemoThingsName;
    done.GraphicIndex = dtBrambles;
    done.Layer = 1;
    done.Condition.Flags = 1;
    done.Condition.SwitchA = kDemoBramblesSwitch;
}

// The shop's goods and words: the Leather Cap, shop message set 0 and the
// labels of the held and worn counts.
void AddDemoShop(TVyrDataBase& db) {
    TVyrItemItem& cap = *db.Item->GetOrCreate(kDemoLeatherCap);
    cap.Name = "Leather Cap";
    cap.Description = "A soft cap of boiled leather.";
    cap.Kind = 4;  // helmet
    cap.Price = kDemoLeatherCapPrice;
    cap.Defence = kDemoLeatherCapDefence;
    TVyrVocabulary& words = *db.Vocabulary;
    words.Possessed = "Held";
    words.Equipped = "Worn";
    TVyrVocabularyShop& terms = *words.GetShopTerms(0);
    terms.Greeting = kDemoShopGreeting;
    terms.GreetingAgain = "Anything else?";
    terms.Buy = "Buy";
    terms.Sell = "Sell";
    terms.Leave = "Leave";
    terms.BuyWhat = kDemoShopBuyWhat;
    terms.BuyHowMany = kDemoShopHowMany;
    terms.Bought = "Here you are.";
    terms.SellWhat = "What will you sell?";
    terms.SellHowMany = "How many?";
    terms.Sold = "A fine deal.";
}

// The shopkeeper beside the start: the action key opens the shop; after a
// trade its case line thanks the party.
void AddDemoShopkeeper(TVyrMap& map) {
    TVyrEventPageItem& keeper = AddMapEvent(map, kDemoShopkeeper, kDemoShopkeeperX, kDemoShopkeeperY, "Shopkeeper");
    keeper.GraphicName = kDemoCharSetName;
    keeper.GraphicIndex = 5;
    keeper.Layer = 1;
    TScriptWriter w;
    w.MessageOptions(0, 2, false, false).Face("", 0, false, false);
    w.Line(10720, {0, 0, 1, 0, kDemoPotion, kDemoLeatherCap});
    w.Line(20720).Message({kDemoShopThanks}).Line(TScriptWriter::kBlockEnd);
    w.WriteTo(keeper.Commands);
    // The case's body is one deeper than its case line.
    for (int32_t i = 0; i < keeper.Commands.Count(); ++i) {
        TVyrEventScriptLine& line = keeper.Commands.GetLine(i);
        if (line.Code == TScriptWriter::kMessage || line.Code == TScriptWriter::kBlockEnd) line.Indent = 1;
    }
    keeper.EncodeScript();
}

// The inn's words (message set 0), the innkeeper and the idol above the
// start (see DemoGame.h).
void AddDemoInnTerms(TVyrDataBase& db) {
    TVyrVocabularyInn& terms = *db.Vocabulary->GetInnTerms(0);
    terms.OfferBeforePrice = kDemoInnOffer;
    terms.OfferAfterCurrency = ".";
    terms.OfferSecondLine = kDemoInnQuestion;
    terms.Accept = kDemoInnStay;
    terms.Decline = kDemoInnLeave;
}

void AddDemoInnkeeper(TVyrMap& map) {
    TVyrEventPageItem& keeper = AddMapEvent(map, kDemoInnkeeper, kDemoInnkeeperX, kDemoInnkeeperY, "Innkeeper");
    keeper.GraphicName = kDemoCharSetName;
    keeper.GraphicIndex = 6;
    keeper.Layer = 1;
    keeper.Trigger = 0;  // the action key
    TScriptWriter w;
    w.MessageOptions(0, 2, false, false).Face("", 0, false, false);
    w.Outcomes(10730, {0, kDemoInnPrice})
        .Outcome(20730)
        .Message({kDemoInnGreeting})
        .Outcome(20731)
        .Message({kDemoInnFarewell})
        .EndOutcomes(20732);
    w.WriteTo(keeper);
}

void AddDemoIdol(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& idol = AddMapEvent(map, kDemoIdol, kDemoIdolX, kDemoIdolY, "Idol");
    idol.GraphicName = kDemoThingsName;
    idol.GraphicIndex = dtIdol;
    idol.Layer = 1;
    idol.Trigger = 0;  // the action key
    W w;
    w.MessageOptions(0, 2, false, false).Face("", 0, false, false).Message({kDemoIdolText}).Choices(2);
    w.Case(0, kDemoYesNo[0]).Message({kDemoIdolCurse}).Line(12420);
    w.Case(1, kDemoYesNo[1]).EndChoices();
    w.WriteTo(idol);
}

// A monster after the first troop's three, with a picture of its own.
TVyrMonsterItem& AddDemoMonster(TVyrDataBase& db, int32_t id, const char* name, const std::string& picture,
                                int32_t hp, int32_t experience, int32_t gold) {
    TVyrMonsterItem& monster = *db.Monster->GetOrCreate(id);
    monster.Name = name;
    monster.Picture = picture;
    monster.MaxHp = hp;
    monster.Experience = experience;
    monster.Gold = gold;
    return monster;
}

// Group 4 and its wisp: the start page runs once (its variable then stays
// below the page's minimum 0).
void AddDemoStorm(TVyrDataBase& db, const std::string& package) {
    using W = TScriptWriter;
    const std::string picture = MakeMonsterPicture(package, TDemoMonsterArt::Wisp);
    AddDemoMonster(db, kDemoWisp, "Storm Wisp", picture, 20, 5, 3).Floating = 1;
    TVyrMonGroupItem& troop = *db.MonGroup->GetOrCreate(kDemoStormTroop);
    troop.Name = "Storm wisp";
    AddTroopMembers(troop, kDemoStormMembers);
    TVyrBattleEventPageItem& start = *troop.Pages.GetOrCreate(1);
    start.Trigger.Flags = 1u << 2;  // the variable condition
    start.Trigger.Variable = kDemoStormPageVariable;
    W()
        .Line(TScriptWriter::kTimer, {0, 0, kDemoStormSeconds, 0, 0, 0})
        .StartTimer(0, true, true)
        .Line(11070, {1, 2})  // rain, middle strength
        .Var(kDemoStormPageVariable, W::opSet, -1)
        .WriteTo(start);
}

// A map of the demo's size, all grass.
void LayGrass(TVyrMap& map) { LayGround(map, kMapWidth, kMapHeight, 4000); }

void AddDemoSign(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& sign = AddMapEvent(map, kDemoSign, kDemoSignX, kDemoSignY, "Sign");
    sign.GraphicName = kDemoThingsName;
    sign.GraphicIndex = dtSign;
    sign.Layer = 1;    // in the way, so the party faces it
    sign.Trigger = 0;  // the action key
    W w;
    w.Message({kDemoSignText}).Choices(2);
    w.Case(0, kDemoYesNo[0]).Line(10810, {kDemoGroveMap, kDemoGroveX, kDemoGroveY, 2});
    w.Case(1, kDemoYesNo[1]).EndChoices();
    w.WriteTo(sign);
}

// The slime on the road and the way into the thicket.
void AddDemoRoadBattle(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& slime = AddMapEvent(map, kDemoSlimeEvent, kDemoSlimeX, kDemoSlimeY, "Slime");
    slime.GraphicName = kDemoThingsName;
    slime.GraphicIndex = dtSlime;
    slime.Trigger = 1;  // touched by the party
    slime.Layer = 1;
    W()
        .Outcomes(10710, {0, kDemoSlimeTroop, 0, 1, 0, 0})
        .Outcome(20710)
        .Message({kDemoSlimeGoneText})
        .Erase()
        .EndOutcomes(20713)
        .WriteTo(slime);
    TVyrEventPageItem& path = AddMapEvent(map, kDemoThicketPath, kDemoThicketPathX, kDemoThicketPathY, "To the thicket");
    path.Trigger = 1;
    path.Layer = 0;
    W().Line(10810, {kDemoThicketMap, kDemoThicketX, kDemoThicketY, 2}).WriteTo(path);
}

void AddDemoGuestBook(TVyrMap& map) {
    using W = TScriptWriter;
    TVyrEventPageItem& book = AddMapEvent(map, kDemoGuestBook, kDemoGuestBookX, kDemoGuestBookY, "Guest book");
    book.GraphicName = kDemoThingsName;
    book.GraphicIndex = dtBook;
    book.Layer = 1;
    book.Trigger = 0;  // the action key
    W w;
    w.Message({kDemoGuestBookText}).Choices(2);
    w.Case(0, kDemoYesNo[0]).Line(10740, {1, 0, 0}).Message({kDemoGuestBookWelcome});
    w.Case(1, kDemoYesNo[1]).EndChoices();
    w.WriteTo(book);
}

// The highlands (see DemoGame.h): grass on the open tile, its rim worked out
// against it, with bays and a rift south of the road; the road from the way
// down in the west runs east, then north to the plateau's far end.
void FillDemoHighlands(TVyrMap& map, const std::string& sky) {
    map.Clear();
    map.TileSetId = 1;
    map.ParallaxEnabled = 1;
    map.ParallaxName = sky;
    map.ParallaxHorizontalScroll = 1;
    map.ParallaxVerticalScroll = 1;
    constexpr uint16_t kOpen = 5000 + kDemoOpenLowerTile;
    LayGround(map, kDemoHighlandsWidth, kDemoHighlandsHeight, kOpen);
    auto paint = [&](int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile) { PaintLower(map, x0, y0, w, h, tile); };
    paint(1, 3, 38, 24, 4000);
    paint(0, 14, 1, 4, 4000);  // the ledge of the way down
    for (const auto& [x, y, w, h] : {std::array<int32_t, 4>{14, 3, 6, 3}, {30, 21, 9, 6}, {1, 23, 5, 4}, {12, 19, 9, 4}})
        paint(x, y, w, h, kOpen);
    paint(0, 15, 33, 2, 4050);
    paint(31, 5, 2, 10, 4050);
    for (const auto& [x, y, upper] : {std::array<int32_t, 3>{4, 5, 3}, {7, 9, 6}, {10, 4, 4}, {22, 8, 3}, {26, 5, 5},
                                      {35, 9, 6}, {37, 14, 3}, {8, 21, 4}, {24, 20, 3}, {27, 24, 6}, {16, 12, 5}})
        map.UpperLayer.SetTile(x, y, static_cast<uint16_t>(10000 + upper));
    TVyrEventPageItem& back = AddMapEvent(map, kDemoHighlandsBack, 0, kDemoHighlandsY, "The way down");
    back.Trigger = 1;  // touched by the party
    back.Layer = 0;
    TScriptWriter().Line(10810, {1, kDemoHighlandsPathX - 1, kDemoHighlandsPathY, 4}).WriteTo(back);
}

// The way up from the meadow's road.
void AddDemoHighlandsPath(TVyrMap& meadow) {
    TVyrEventPageItem& path =
        AddMapEvent(meadow, kDemoHighlandsPath, kDemoHighlandsPathX, kDemoHighlandsPathY, "To the highlands");
    path.Trigger = 1;  // touched by the party
    path.Layer = 0;
    TScriptWriter().Line(10810, {kDemoHighlandsMap, kDemoHighlandsX, kDemoHighlandsY, 2}).WriteTo(path);
}

// Nobody walks on the open sky.
void AddDemoOpenSky(TVyrDataBase& db) {
    db.ChipSet->ItemAt(0)->LowerPassages[TVyrChipSetItem::TileKind(5000 + kDemoOpenLowerTile)] = 0;
}

void WriteDemoHighlands(const std::string& game, const std::string& sky) {
    TVyrMap highlands;
    FillDemoHighlands(highlands, sky);
    WriteMap(game, kDemoHighlandsMap, highlands);
}

// The meadow of the sample screen: a pond with deep water, a dirt road, a
// sand patch, a plank bridge, flowers, trees, rocks and bushes.
void FillDemoMap(TVyrMap& map, const std::string& sky) {
    map.Clear();
    map.TileSetId = 1;
    map.ParallaxEnabled = 1;  // a drifting sky wherever the map leaves it open
    map.ParallaxName = sky;
    map.ParallaxHorizontalScroll = 1;
    map.ParallaxHorizontalAutoScroll = 1;
    map.ParallaxHorizontalSpeed = 3;
    LayGrass(map);
    auto paint = [&](int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile) { PaintLower(map, x0, y0, w, h, tile); };
    paint(12, 1, 6, 4, 0);
    paint(14, 2, 2, 1, 2000);
    paint(0, 7, 20, 2, 4050);
    paint(3, 2, 4, 3, 4100);
    for (int32_t x = 7; x < 11; ++x) map.LowerLayer.SetTile(x, 3, 5002);
    map.LowerLayer.SetTile(9, 12, 3000);
    map.LowerLayer.SetTile(10, 12, 3050);
    const struct {
        int32_t X, Y, Upper;
    } props[] = {{1, 1, 3}, {2, 1, 6}, {1, 4, 9}, {9, 10, 2}, {18, 6, 3}, {18, 10, 4}, {0, 12, 3}, {6, 11, 5}, {15, 11, 12}};
    for (const auto& p : props) map.UpperLayer.SetTile(p.X, p.Y, static_cast<uint16_t>(10000 + p.Upper));
    AddDemoEvents(map);
    AddDemoClock(map);
    AddDemoWelcome(map);
    AddDemoSage(map);
    AddDemoSign(map);
    AddDemoBrambles(map);
    AddDemoRoadBattle(map);
    AddDemoChest(map);
    AddDemoShopkeeper(map);
    AddDemoGuestBook(map);
    AddDemoInnkeeper(map);
    AddDemoIdol(map);
    AddDemoHighlandsPath(map);
}

// Woods on the cells of the map that Rows marks '#' (one string a row), each
// with the tile for the sides on which its stand goes on, of the kind of
// its square of the chequer; past the map's edge the woods go on.
void PlantWoods(TVyrMap& map, std::span<const std::string_view, kMapHeight> rows) {
    auto woods = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight) return true;
        const std::string_view row = rows[static_cast<size_t>(y)];
        return static_cast<size_t>(x) < row.size() && row[static_cast<size_t>(x)] == '#';
    };
    for (int32_t y = 0; y < kMapHeight; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x) {
            if (!woods(x, y)) continue;
            const int32_t sides = (woods(x, y - 1) ? dwNorth : 0) | (woods(x + 1, y) ? dwEast : 0) |
                                  (woods(x, y + 1) ? dwSouth : 0) | (woods(x - 1, y) ? dwWest : 0);
            map.UpperLayer.SetTile(x, y, static_cast<uint16_t>(10000 + DemoWoodsTile(sides, (x + y) % 2)));
        }
}

// The grove: a clearing in the woods with a road across it from the way
// stone in the west, a sand glade to the south-west and a pond to the east;
// the deer's walk from (9, 5) to the road stays open.
void FillDemoGrove(TVyrMap& map, const std::string& tune) {
    using W = TScriptWriter;
    map.Clear();
    map.TileSetId = 1;
    LayGrass(map);
    auto paint = [&](int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile) { PaintLower(map, x0, y0, w, h, tile); };
    paint(14, 9, 5, 4, 0);
    paint(0, 7, 14, 1, 4050);
    paint(2, 10, 5, 3, 4100);
    static constexpr std::string_view woods[kMapHeight] = {
        "####################",
        "####################",
        "###...####....######",
        "##.....##.......####",
        "##......#........###",
        "#...##.............#",
        "##..##.............#",
        "...................#",
        "##..........#......#",
        "###.###..##........#",
        "##.....##..........#",
        "#......##....#.....#",
        "#.......#...##.....#",
        "##.....####........#",
        "####################",
    };
    PlantWoods(map, woods);

    TVyrEventPageItem& intro = AddMapEvent(map, kDemoGroveIntro, 0, 0, "Intro");
    intro.Trigger = 3;
    intro.Layer = 0;
    W()
        .Line(11030, {120, 90, 90, 100, 10, 0})
        .Line(11110, {kDemoGrovePicture, 0, kDemoGrovePictureX, kDemoGrovePictureY, 0, 100, 0, 1, 100, 100, 100, 100, 0,
                      0},
              kDemoEmblemName)
        .Line(11070, {1, 2})
        .Line(11550, {100, 100, 50}, "Chime")
        .Line(11510, {0, 100, 100, 50}, tune)
        .Line(11210, {1, 10001, 0, 0})
        .Line(11410, {10})
        .Line(11330, {kDemoGroveDeer, 3, 0, 1, 1, 1, 2, 2})
        .Switch(kDemoGroveSwitch, 0)
        .WriteTo(intro);
    TVyrEventPageItem& done = AddEventPage(*map.Events.Find(kDemoGroveIntro));
    done.Condition.Flags = 1;
    done.Condition.SwitchA = kDemoGroveSwitch;
    done.Layer = 0;

    TVyrEventPageItem& deer = AddMapEvent(map, kDemoGroveDeer, 9, 5, "Deer");
    deer.GraphicName = kDemoThingsName;
    deer.GraphicIndex = dtDeer;

    TVyrEventPageItem& path = AddMapEvent(map, kDemoGrovePath, 0, 7, "Path");
    path.GraphicName = kDemoTravelName;
    path.GraphicIndex = dvWayStone;
    path.Trigger = 1;  // touched by the party
    path.Layer = 0;
    // Weather and tone last across a map change: the rain and the tint
    // belong to the grove and end on the way out.
    W().Line(11070, {0, 0})
        .Line(11030, {100, 100, 100, 100, 0, 0})
        .Line(10810, {1, kDemoSignX - 1, kDemoSignY + 1, 4})
        .WriteTo(path);
}

// The troop, the heroes' battle looks and the sword's. Every battler pose is
// a row of the hero's sheet; the sword jumps at its target with afterimages.
void AddDemoBattle(TVyrDataBase& db, const std::string& package) {
    db.System->BattleTestBackdrop = MakeBackdrop(package);
    MakeSwordSprite(package);

    TVyrDataBase::ResetTable(*db.Animation, kDemoBurst);
    TVyrAnimationItem& burst = *db.Animation->ItemAt(kDemoBurst - 1);
    burst.Name = "Burst";
    burst.SheetName = "Burst";
    burst.VerticalAnchor = 1;
    burst.Frames.SetCount(10);
    for (int32_t f = 0; f < 10; ++f) burst.Frames.ItemAt(f)->Cells.Add()->CellIndex = f / 2;
    TVyrAnimationTimingItem& hit = *burst.Timings.Add();
    hit.Frame = 2;
    hit.FlashScope = 1;

    // Each hero's set: every pose a row of the hero's own sheet.
    TVyrDataBase::ResetTable(*db.Animation2, static_cast<int32_t>(std::size(kDemoHeroPlaces)));
    int32_t index = 0;
    for (const TDemoHeroPlace& place : kDemoHeroPlaces) {
        TVyrPlayerItem& hero = *db.Player->Find(place.Hero);
        TVyrAnimation2Item& set = *db.Animation2->ItemAt(index);
        set.Name = hero.Name;
        const TDemoHero look = place.Hero == kDemoMira ? TDemoHero::Mira : TDemoHero::Aren;
        const std::string sheet = MakeBattlerSheet(package, hero.Name, look);
        for (int32_t pose = 0; pose < TVyrAnimation2Item::kPoses; ++pose) {
            set.Poses.GetItem(pose).Sheet = sheet;
            set.Poses.GetItem(pose).Row = pose;
        }
        set.Weapons.GetItem(0).Sheet = "Sword";
        hero.BattlerSet = set.Id;
        hero.BattleX = place.X;
        hero.BattleY = place.Y;
        ++index;
    }

    TVyrItemItem& sword = *db.Item->Find(kDemoSword);
    sword.WeaponAnimation = kDemoBurst;
    GiveSwordLook(sword, db.Player->Count());

    const struct {
        const char* Name;
        TDemoMonsterArt Art;
        int32_t Hp, Hue;
    } monsters[] = {{"Moss Slime", TDemoMonsterArt::Slime, 30, kDemoSlimeHue}, {"Bat", TDemoMonsterArt::Bat, 20, 0},
                    {"Ghost", TDemoMonsterArt::Ghost, 25, 0}};
    TVyrDataBase::ResetTable(*db.Monster, 3);
    for (int32_t i = 0; i < 3; ++i) {
        TVyrMonsterItem& monster = *db.Monster->ItemAt(i);
        monster.Name = monsters[i].Name;
        monster.Picture = MakeMonsterPicture(package, monsters[i].Art, monsters[i].Hue);
        monster.Hue = monsters[i].Hue;
        monster.MaxHp = monsters[i].Hp;
        monster.Experience = 5;
        monster.Gold = 3;
    }
    db.Monster->ItemAt(kDemoBat - 1)->Floating = 1;
    db.Monster->ItemAt(kDemoGhost - 1)->Transparent = 1;

    TVyrDataBase::ResetTable(*db.MonGroup, kDemoTroop);
    TVyrMonGroupItem& troop = *db.MonGroup->ItemAt(kDemoTroop - 1);
    troop.Name = "Meadow pests";
    AddTroopMembers(troop, kDemoTroopMembers);
}

// The battle's layout, words, commands, tunes and sounds, and the slime's
// troop of one.
void AddDemoBattleFlow(TVyrDataBase& db, const std::string& game) {
    TVyrBattle& battle = *db.Battle;
    battle.Layout = 2;
    const struct {
        const char* Name;
        int32_t Kind;
    } commands[] = {{kDemoAttackCommand, 0}, {"Defend", 3}, {"Escape", 5}};
    battle.ResetCommands(static_cast<int32_t>(std::size(commands)));
    for (int32_t i = 0; i < battle.Commands.Count(); ++i) {
        battle.Commands.ItemAt(i)->Name = commands[i].Name;
        battle.Commands.ItemAt(i)->Kind = commands[i].Kind;
    }
    for (int32_t h = 0; h < db.Player->Count(); ++h) {
        TVyrPlayerItem& hero = *db.Player->ItemAt(h);
        for (int32_t c = 0; c < TVyrGrowthItem::kCommands; ++c) hero.BattleCommands[c] = c < 3 ? c + 1 : -1;
    }

    TVyrVocabulary& words = *db.Vocabulary;
    words.Fight = "Fight";
    words.AutoBattle = "Auto";
    words.Escape = "Escape";
    words.FirstStrike = "You strike first!";
    words.EscapeFailed = "No way out!";
    words.ExperienceGained = "EXP gained.";
    words.GoldBefore = "Found";
    words.GoldAfter = ".";
    words.ItemFound = " found.";
    words.Miss = "Miss";

    TVyrSystem& system = *db.System;
    system.BattleMusic.Name = MakeBattleTune(game);
    system.VictoryMusic.Name = MakeVictoryTune(game);
    system.BattleStartSound.Name = MakeBattleSound(game, TDemoBattleSound::Clash);
    const std::string hit = MakeBattleSound(game, TDemoBattleSound::Hit);
    for (TVyrSound* sound : {&system.EnemyAttackSound, &system.EnemyDamagedSound, &system.AllyDamagedSound})
        sound->Name = hit;
    system.EvasionSound.Name = MakeBattleSound(game, TDemoBattleSound::Miss);
    system.EscapeSound.Name = MakeBattleSound(game, TDemoBattleSound::Flee);
    system.EnemyDefeatedSound.Name = MakeBattleSound(game, TDemoBattleSound::Fall);

    TVyrMonGroupItem& troop = *db.MonGroup->GetOrCreate(kDemoSlimeTroop);
    troop.Name = "Road slime";
    AddTroopMembers(troop, kDemoSlimeMembers);
}

// The thicket: clumps of trees close together with grass between them, the
// road's end at its west edge and the grass along its row open to the east.
void FillDemoThicket(TVyrMap& map) {
    map.Clear();
    map.TileSetId = 1;
    LayGrass(map);
    PaintLower(map, 0, 8, 3, 1, 4050);
    static constexpr std::string_view woods[kMapHeight] = {
        "####################",
        "#####...#####..#####",
        "###.....###.....####",
        "##...##......##..###",
        "#...####..#......###",
        "##...##..###..##..##",
        "###.......#...##...#",
        "##...#.........#...#",
        "..............#....#",
        "##...##..#.........#",
        "#...####.###..##..##",
        "##...##...#...##..##",
        "###......###.....###",
        "#####..#######..####",
        "####################",
    };
    PlantWoods(map, woods);
    TVyrEventPageItem& back = AddMapEvent(map, kDemoThicketBack, 0, kDemoThicketY, "Back to the meadow");
    back.Trigger = 1;
    back.Layer = 0;
    TScriptWriter().Line(10810, {1, kDemoThicketPathX - 1, kDemoThicketPathY, 4}).WriteTo(back);
}

void AddDemoThicketRow(TVyrMapTree& tree) {
    TVyrMapTreeItem& row = AddMapTreeRow(tree, kDemoThicketMap, "Thicket", 1);
    row.EncounterSteps = kDemoThicketSteps;
    row.Encounters.GetOrCreate(1)->MonsterGroup = kDemoTroop;
}

void WriteDemoThicket(const std::string& game) {
    TVyrMap thicket;
    FillDemoThicket(thicket);
    WriteMap(game, kDemoThicketMap, thicket);
}

// Group 2 and its two monsters, after the first troop's (see DemoGame.h).
void AddDemoGolem(TVyrDataBase& db, const std::string& package) {
    using W = TScriptWriter;
    const std::string golemPicture = MakeMonsterPicture(package, TDemoMonsterArt::Golem);
    TVyrMonsterItem& golem = AddDemoMonster(db, kDemoGolem, "Golem", golemPicture, kDemoGolemHp, 20, 12);
    golem.Attack = 14;
    TVyrMonsterActItem& cast = *golem.Actions.Add();
    cast.Kind = 1;
    cast.Skill = kDemoHealSkill;
    cast.Rating = 3;
    AddDemoMonster(db, kDemoImp, "Imp", MakeMonsterPicture(package, TDemoMonsterArt::Imp), 20, 6, 4).Floating = 1;

    TVyrMonGroupItem& troop = *db.MonGroup->GetOrCreate(kDemoGolemTroop);
    troop.Name = "Golem and imp";
    AddTroopMembers(troop, kDemoGolemMembers);
    for (int32_t i = 0; i < troop.Members.Count(); ++i)
        troop.Members.ItemAt(i)->Hidden = troop.Members.ItemAt(i)->Monster == kDemoImp ? 1 : 0;
    constexpr uint16_t kVariableBit = 1u << 2, kTurnBit = 1u << 3, kMonsterHpBit = 1u << 5;
    // Each page: its flags, then once it has run its variable is below the minimum 0.
    auto page = [&](int32_t id, uint16_t flags, W script) -> TVyrBattleEventTrigger& {
        TVyrBattleEventPageItem& item = *troop.Pages.GetOrCreate(id);
        item.Trigger.Flags = static_cast<uint16_t>(flags | kVariableBit);
        item.Trigger.Variable = kDemoGolemPageVariables[id - 1];
        script.Var(kDemoGolemPageVariables[id - 1], W::opSet, -1).WriteTo(item);
        return item.Trigger;
    };
    page(1, 0, W().Message({kDemoGolemStirsText}));
    TVyrBattleEventTrigger& turn = page(2, kTurnBit, W().Line(13150, {1}).Message({kDemoImpText}));
    // Turn 3 or later: the turn count rises with every action, so it may pass
    // 3 between two tests of the page; its variable keeps it to once.
    turn.TurnA = 1;
    turn.TurnB = kDemoImpTurn;
    TVyrBattleEventTrigger& hurt = page(3, kMonsterHpBit, W().Line(13110, {0, 0, 0, kDemoGolemMend}).Message({kDemoGolemMendText}));
    hurt.Monster = 0;
    hurt.MonsterHpMaximum = 49;
}

// The game-over picture and the words of the save and load screens.
void AddDemoSaveScreens(TVyrDataBase& db, const std::string& gameOver) {
    db.System->GameOverGraphic = gameOver;
    TVyrVocabulary& words = *db.Vocabulary;
    words.SaveSlot = "File";
    words.LevelShort = "L";
    words.HpShort = "H";
    words.SavePrompt = "Save to which file?";
    words.LoadPrompt = "Load which file?";
}

// The menu's commands and words, and Mira's Mend.
void AddDemoMenu(TVyrDataBase& db) {
    TVyrSystem& system = *db.System;
    system.MenuCommandCount = static_cast<int32_t>(std::size(kDemoMenuCommands));
    system.MenuCommands.clear();
    for (int32_t code : kDemoMenuCommands) {
        system.MenuCommands.push_back(static_cast<uint8_t>(code & 0xFF));
        system.MenuCommands.push_back(static_cast<uint8_t>(code >> 8));
    }
    TVyrVocabulary& words = *db.Vocabulary;
    words.Possessed = "Held";
    words.MenuStatus = "Status";
    words.MenuRow = "Row";
    words.MenuOrder = "Order";
    words.WaitOn = "Wait ON";
    words.WaitOff = "Wait OFF";
    words.Experience = "Exp";
    words.SpShort = "S";
    words.SpCost = "Cost";
    words.Attack = "Attack";
    words.Defence = "Defence";
    words.Spirit = "Spirit";
    words.Agility = "Agility";
    words.Weapon = "Weapon";
    words.Shield = "Shield";
    words.Armour = "Armour";
    words.Helmet = "Helmet";
    words.Accessory = "Other";
    words.EndQuestion = "Quit the game?";
    words.EndYes = "Yes";
    words.EndNo = "No";

    TVyrSkillItem& mend = *db.Skill->GetOrCreate(kDemoMendSkill);
    mend.Name = "Mend";
    mend.Description = "Restores an ally's HP.";
    mend.SpCost = kDemoMendCost;
    mend.Scope = 3;
    mend.UsableInBattle = 1;
    mend.AffectsHp = 1;
    mend.BaseEffect = kDemoMendHeal;
    mend.SpiritInfluence = 0;
    mend.Variance = 0;
    TVyrPlayerItem& mira = *db.Player->Find(kDemoMira);
    mira.FaceSheet = kDemoFaceSetName;
    mira.FaceIndex = DemoHeroFigures(TDemoHero::Mira).Face;
    TVyrLearningItem& learned = *mira.Learning.GetOrCreate(1);
    learned.Level = 1;
    learned.Skill = kDemoMendSkill;
}

// Slot 1 written by the runtime's own records over the written game and its
// package, with the process-wide settings it touches put back afterwards.
// The package is found through a settings file of its own in a temporary
// config folder: the user's own setting is neither read nor written.
void WriteDemoSave(const std::string& game, const std::string& package) {
    const std::string gamePath = GamePath();
    const char* const configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = configHome ? configHome : "";
    const std::string config = GetTempFolder() + "vorn_demo_config_" + std::to_string(::getpid()) + "/";
    WriteRuntimePackageSetting(config, package);
    const bool exeReadOnly = ExeReadOnly;
    TVyrMapTree* const tree = VyrMapTree;
    TVyrMap* const map = VyrMap;
    const auto clock = SaveClock;
    struct TRestore {
        std::function<void()> Undo;
        ~TRestore() { Undo(); }
    } restore{[&] {
        SetGamePath(gamePath);
        if (configHome)
            ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(config, ec);
        ExeReadOnly = exeReadOnly;
        VyrMapTree = tree;
        VyrMap = map;
        SaveClock = clock;
    }};
    SetGamePath(game);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ExeReadOnly = false;
    SaveClock = [] { return static_cast<std::time_t>(kDemoSaveTime); };

    TVyrDataBase db;
    db.LoadFromGameFolder(game);
    TVyrMapTree savedTree;
    savedTree.LoadFromGameFolder(game);
    VyrMapTree = &savedTree;
    TVyrMap savedMap;
    VyrMap = &savedMap;
    TVyrgSaveData save;
    save.ResetAll();
    VyrgParty->MoveTo(1, kDemoSaveX, kDemoSaveY);
    // The welcome and the sage were heard before the save, and Mira joined.
    VyrgSystem->SetSwitch(kDemoWelcomeSwitch, 1);
    VyrgSystem->SetSwitch(kDemoSageSwitch, 1);
    VyrgPartyInfo->AddMember(kDemoMira);
    VyrgScreen->SetWeather(TVyrgScreen::weatherFog, 2);
    VyrgPicture->ById(kDemoSavePicture).Show(kDemoEmblemName, 160, 80, false, 100, 0, 0, true, 100, 100, 100, 100, 0, 0);
    save.SaveSlot(1);
}

// The test-play editor lists ids up to the row count of each name table,
// so every switch up to the lamp's has a row, named or not.
void AddDemoNames(TVyrDataBase& db) {
    for (int32_t id = 1; id <= kDemoLampSwitch; ++id) db.Switch->GetOrCreate(id);
    db.Switch->GetOrCreate(kDemoWelcomeSwitch)->Name = "Welcome done";
    db.Switch->GetOrCreate(kDemoClockSwitch)->Name = "Clock started";
    db.Switch->GetOrCreate(kDemoLampSwitch)->Name = kDemoLampSwitchName;
    db.Variable->GetOrCreate(kDemoChoiceVariable)->Name = "Choice";
    db.Variable->GetOrCreate(kDemoMinutesVariable)->Name = "Seconds";
}

// Spark, its animation, Mira's learning of it and the Skill and Item
// commands. Runs after the other battle and menu additions: it appends.
void AddDemoSpells(TVyrDataBase& db) {
    TVyrAnimationItem& burst = *db.Animation->GetOrCreate(kDemoSparkAnimation);
    burst.Name = kDemoSparkName;
    burst.SheetName = "Burst";
    burst.VerticalAnchor = 1;
    constexpr int32_t kFrames = 16;
    burst.Frames.SetCount(kFrames);
    for (int32_t f = 0; f < kFrames; ++f) {
        TVyrAnimationCellItem& cell = *burst.Frames.ItemAt(f)->Cells.Add();
        cell.CellIndex = f / 4;
        cell.Zoom = 150;
        cell.Red = 200;
        cell.Green = 180;
        cell.Blue = 20;
    }
    TVyrAnimationTimingItem& flash = *burst.Timings.Add();
    flash.Frame = 3;
    flash.FlashScope = 1;
    flash.FlashBlue = 0;

    TVyrSkillItem& spark = *db.Skill->GetOrCreate(kDemoSparkSkill);
    spark.Name = kDemoSparkName;
    spark.Description = "Strikes one enemy with lightning.";
    spark.SpCost = kDemoSparkCost;
    spark.Scope = 0;
    spark.UsableInBattle = 1;
    spark.AffectsHp = 1;
    spark.BaseEffect = kDemoSparkDamage;
    spark.SpiritInfluence = 0;
    spark.Variance = 0;
    spark.BattleAnimation = kDemoSparkAnimation;
    // Every skill of the demo gets an entry of the casting motion for each hero.
    for (int32_t i = 0; i < db.Skill->Count(); ++i)
        TVyrItemItem::ResetBattlerAnimations(db.Skill->ItemAt(i)->BattlerAnimations, db.Player->Count());
    TVyrLearningItem& learned = *db.Player->Find(kDemoMira)->Learning.Add();
    learned.Level = 1;
    learned.Skill = kDemoSparkSkill;

    TVyrBattle& battle = *db.Battle;
    const struct {
        int32_t Id;
        const char* Name;
        int32_t Kind;
    } added[] = {{kDemoSkillCommand, "Skill", 1}, {kDemoItemCommand, "Item", 4}};
    for (const auto& a : added) {
        TVyrBattleCMDItem& command = *battle.Commands.GetOrCreate(a.Id);
        command.Name = a.Name;
        command.Kind = a.Kind;
    }
    const int32_t order[] = {1, kDemoSkillCommand, kDemoItemCommand, 2, 3};
    for (int32_t h = 0; h < db.Player->Count(); ++h) {
        TVyrPlayerItem& hero = *db.Player->ItemAt(h);
        for (int32_t c = 0; c < TVyrGrowthItem::kCommands; ++c)
            hero.BattleCommands[c] = c < static_cast<int32_t>(std::size(order)) ? order[c] : -1;
    }
}

// A class for each hero, shown in Status. A hero of a class grows by the
// class's curves, experience and skill list: each class is a copy of its
// hero's growth, taken after every addition to it, so the numbers stay the
// hero's own. The copy goes through the records' shared chunks.
void AddDemoClasses(TVyrDataBase& db) {
    const struct {
        int32_t Hero;
        const char* Name;
    } classes[] = {{1, kDemoClassNames[0]}, {kDemoMira, kDemoClassNames[1]}};
    TVyrDataBase::ResetTable(*db.Job, static_cast<int32_t>(std::size(classes)));
    for (int32_t i = 0; i < db.Job->Count(); ++i) {
        TVyrPlayerItem& hero = *db.Player->Find(classes[i].Hero);
        TVyrJobItem& job = *db.Job->ItemAt(i);
        job.Assign(hero);
        job.Name = classes[i].Name;
        job.Text.clear();  // the hero's title came along in the same chunk
        hero.Class = job.Id;
    }
}

}  // namespace

void WriteDemoGame(const std::string& gameFolder, const std::string& packageFolder) {
    const std::string game = IncludeTrailingPathDelimiter(gameFolder);
    const std::string package = IncludeTrailingPathDelimiter(packageFolder);
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(package);

    const std::string tileset = MakeTileset(package);
    const std::string charSet = MakeCharSet(package);
    MakeThingsCharSet(package);
    MakeTravelCharSet(package);
    MakeSystem(package);
    MakeAnimationPicture(package);
    const std::string sky = MakePanorama(package);
    MakeEmblemPicture(package);
    // The heroes' faces are loaded with the party at every reset: the game
    // carries them itself, so it also plays without the runtime package.
    const std::string faceSet = MakeFaceSet(game);
    const std::string title = MakeTitlePicture(game);
    const std::string tune = MakeTitleTune(game);

    TGameBuilder builder;
    FillDemoDataBase(builder.DataBase, tileset, charSet, faceSet, title, tune);
    AddDemoCommonEvents(builder.DataBase);
    AddDemoNames(builder.DataBase);
    AddDemoBattle(builder.DataBase, package);
    AddDemoGolem(builder.DataBase, package);
    AddDemoSaveScreens(builder.DataBase, MakeGameOverPicture(game));
    AddDemoMenu(builder.DataBase);
    AddDemoBattleFlow(builder.DataBase, game);
    AddDemoEquip(builder.DataBase);
    AddDemoShop(builder.DataBase);
    AddDemoSpells(builder.DataBase);
    AddDemoInnTerms(builder.DataBase);
    AddDemoStorm(builder.DataBase, package);
    AddDemoOpenSky(builder.DataBase);
    AddDemoClasses(builder.DataBase);
    builder.WriteGame(game);

    // The meadow plays its own tune; the maps below it in the tree take
    // their parent's.
    TVyrMapTree tree;
    TVyrMapTreeItem& meadowRow = AddMapTreeRow(tree, 1, "Meadow", 0);
    meadowRow.MusicMode = 2;
    meadowRow.Music.Name = MakeFieldTune(game);
    AddMapTreeRow(tree, kDemoGroveMap, "Grove", 1);
    AddDemoThicketRow(tree);
    AddMapTreeRow(tree, kDemoHighlandsMap, "Highlands", 1);
    // The party on the road, the boat at the pond's west shore, the airship
    // on the meadow east of the pond; the ship is not in the demo.
    tree.StartPosition.MapId = {1, 1, 0, 1};
    tree.StartPosition.X = {9, kDemoBoatX, 0, kDemoAirshipX};
    tree.StartPosition.Y = {7, kDemoBoatY, 0, kDemoAirshipY};
    WriteMapTree(game, tree);

    TVyrMap map;
    FillDemoMap(map, sky);
    WriteMap(game, 1, map);
    TVyrMap grove;
    FillDemoGrove(grove, tune);
    WriteMap(game, kDemoGroveMap, grove);
    WriteDemoThicket(game);
    WriteDemoHighlands(game, sky);

    TIniFile ini(game + "VORN_RT.ini");
    ini.WriteString("VORN_RT", "GameTitle", kDemoGameTitle);
    WriteDemoSave(game, package);
}

void WriteRuntimePackageSetting(const std::string& configFolder, const std::string& packageFolder) {
    // The runtime is started from anywhere: a folder relative to where the
    // demo was written would be looked for in the wrong place.
    const std::string absolute = std::filesystem::absolute(packageFolder).lexically_normal().string();
    TIniFile registry(RegistryFileIn(configFolder));
    registry.WriteString(RegistryKey, "RuntimePackagePath", IncludeTrailingPathDelimiter(absolute));
}
