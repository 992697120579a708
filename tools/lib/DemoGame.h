#pragma once
// The demo game: a game folder and its own runtime package, written from code.
// The game folder holds the database, the map tree, its maps, the title
// picture and tune and the ini with its title; the package holds the system
// graphics, the tileset and the characters, which the game finds through the
// runtime-package lookup.
#include <cstdint>
#include <string>

#include "tools/lib/DemoArt.h"

inline constexpr char kDemoGameTitle[] = "Vorn Demo";

// The demo map's events and what they use.
inline constexpr int32_t kDemoVillager = 1;
inline constexpr int32_t kDemoGuard = 2;
inline constexpr int32_t kDemoCrate = 3;
inline constexpr int32_t kDemoLamp = 4;
inline constexpr int32_t kDemoLamplighter = 5;
inline constexpr int32_t kDemoLampSwitch = 10;
inline constexpr char kDemoLampSwitchName[] = "Lamp lit";
inline constexpr int32_t kDemoFenceTile = 7;   // upper tile of the grey rocks around the villager's garden and below the road
inline constexpr int32_t kDemoCrateTile = kDemoCrateUpperTile;  // upper tile the crate shows
inline constexpr char kDemoCharSetName[] = "Townsfolk";
// The clock: a parallel event that works out a time once per new game,
// starts timer 1 with it (shown at the top left) and erases itself.
inline constexpr int32_t kDemoClock = 6;
inline constexpr int32_t kDemoClockSeconds = 95;
// Its switch: on once the timer has started, so that the timer starts once
// per new game and counts on across maps.
inline constexpr int32_t kDemoClockSwitch = 5;
inline constexpr int32_t kDemoTimesTwelve = 1;  // the common event it calls

// The welcome: an event that starts by itself on entering the map, once
// (its second page, on the switch, is empty). A one-line welcome with a face
// and three choices and a cancel case in its window (each case sets the
// choice variable), a two-line question with a two-digit number input into
// the minutes variable, then timer 1 starts from it, visible, and a last
// message shows both variables; an answer of 0 leaves the clock's countdown
// running and says so.
inline constexpr int32_t kDemoWelcome = 7;
inline constexpr int32_t kDemoWelcomeSwitch = 2;
inline constexpr int32_t kDemoChoiceVariable = 1;
inline constexpr int32_t kDemoMinutesVariable = 2;
inline constexpr char kDemoFaceSetName[] = "Heroes";  // the heroes' face set
inline constexpr char kDemoWelcomeText[] = "\\C[4]Welcome\\C[0] to the meadow!";
inline constexpr char kDemoChoiceTexts[3][16] = {"Look around", "Rest a while", "Move on"};
inline constexpr char kDemoQuestionTexts[2][24] = {"How long shall the", "clock run, in seconds?"};
inline constexpr char kDemoAnswerText[] = "Choice \\V[1]; the timer runs \\V[2] seconds.";
inline constexpr char kDemoKeepTimeText[] = "0 seconds? The clock keeps its time.";
// Terrains, and where the vehicles start: the boat on the water at the
// pond's west shore, the airship on the grass east of the pond. Both are
// drawn from the Travel sheet.
inline constexpr int32_t kDemoGrassTerrain = 1;
inline constexpr int32_t kDemoWaterTerrain = 2;
inline constexpr int32_t kDemoDeepWaterTerrain = 3;
inline constexpr int32_t kDemoBoatX = 12, kDemoBoatY = 3;
inline constexpr int32_t kDemoAirshipX = 18, kDemoAirshipY = 4;
inline constexpr int32_t kDemoBoatIndex = 1;
inline constexpr int32_t kDemoAirshipIndex = 2;

// The sage beside the road, who speaks once after the welcome, with his
// face and his name above his words: Mira joins, gold, potions, two levels
// for the party and a full recovery.
inline constexpr int32_t kDemoSage = 8;
inline constexpr int32_t kDemoSageSwitch = 3;
inline constexpr char kDemoSageText[] = "Take these, and my blessing.";
inline constexpr char kDemoSageName[] = "\\C[1]Sage:\\C[0]";  // his message's first line
inline constexpr int32_t kDemoSageFace = 4;  // in the heroes' face set
inline constexpr int32_t kDemoSword = 1;
inline constexpr int32_t kDemoPotion = 2;
inline constexpr int32_t kDemoHealSkill = 1;
inline constexpr int32_t kDemoMira = 2;
// Aren's and Mira's classes, ids 1 and 2.
inline constexpr char kDemoClassNames[2][12] = {"Swordsman", "Mystic"};
// The battle: a troop of three on the meadow backdrop (the battle test's
// background), a battler set for each hero at its battle place, the sword's
// look in battle and the burst.
inline constexpr int32_t kDemoTroop = 1;
inline constexpr int32_t kDemoSlime = 1;  // hue-rotated
inline constexpr int32_t kDemoBat = 2;    // floating
inline constexpr int32_t kDemoGhost = 3;  // transparent
inline constexpr int32_t kDemoBurst = 1;
// The slime's picture is written turned back by its hue, so that in battle
// it keeps the blue of its walker on the map.
inline constexpr int32_t kDemoSlimeHue = 120;
// Battlers stand centred on their places. Every enemy's whole picture, and
// a floating one's bob, stays clear of the windows that would hide it: the
// message window at the top (to y 80), the heroes' command window at the
// left (to x 76) and the status window at the bottom (from y 160); and clear
// of the other enemies and of the heroes in either row.
struct TDemoPlacement {
    int32_t Monster, X, Y;
};
inline constexpr TDemoPlacement kDemoTroopMembers[] = {{kDemoSlime, 110, 138}, {kDemoBat, 126, 101}, {kDemoGhost, 178, 124}};
// Group 2: a golem that may cast and an imp that hides until turn 3. Its
// pages each keep a condition bit (a page without one never runs): at the
// start the golem stirs; before the first action at turn 3 or later the imp
// is revealed; after an action that leaves the golem below half its HP it
// mends itself once. A page that must run once sets its own variable below 0.
inline constexpr int32_t kDemoGolemTroop = 2;
inline constexpr int32_t kDemoGolem = 4;
inline constexpr int32_t kDemoImp = 5;
inline constexpr int32_t kDemoGolemHp = 80;
inline constexpr int32_t kDemoGolemMend = 30;
inline constexpr int32_t kDemoImpTurn = 3;
inline constexpr int32_t kDemoGolemPageVariables[3] = {41, 42, 43};
inline constexpr char kDemoGolemStirsText[] = "The golem stirs!";
inline constexpr char kDemoImpText[] = "An imp leaps out!";
inline constexpr char kDemoGolemMendText[] = "The golem mends its cracks!";
inline constexpr TDemoPlacement kDemoGolemMembers[] = {{kDemoGolem, 112, 130}, {kDemoImp, 172, 104}};
// Aren's and Mira's battle places (hero chunks 59 and 60); the front row
// stands 24 to the left of them. Far enough right that the golem and the imp
// fit between them and the heroes' command window.
struct TDemoHeroPlace {
    int32_t Hero, X, Y;
};
inline constexpr TDemoHeroPlace kDemoHeroPlaces[] = {{1, 252, 100}, {kDemoMira, 276, 132}};

// The battles a player fights: layout 2 (the heroes' faces, gauges and big
// figures at the bottom, nothing drawn over them) with the party commands,
// the heroes' commands Attack, Defend and Escape, the battle and victory
// tunes and the battle sounds. On the meadow's road, west of the start, a slime blocks the
// way: touching it starts an event battle against it alone, and a victory
// shows a line and erases it. The road's east end leads into a thicket,
// where the meadow troop lurks in the grass; its west edge leads back.
inline constexpr int32_t kDemoSlimeEvent = 20;
inline constexpr int32_t kDemoSlimeX = 7, kDemoSlimeY = 7;
inline constexpr int32_t kDemoSlimeTroop = 3;
inline constexpr TDemoPlacement kDemoSlimeMembers[] = {{kDemoSlime, 112, 130}};
inline constexpr char kDemoSlimeGoneText[] = "The slime melts into the grass.";
inline constexpr int32_t kDemoThicketPath = 21;
inline constexpr int32_t kDemoThicketPathX = 19, kDemoThicketPathY = 8;
inline constexpr int32_t kDemoThicketMap = 6;
inline constexpr int32_t kDemoThicketX = 1, kDemoThicketY = 8;
inline constexpr int32_t kDemoThicketBack = 1;  // the thicket's own event
inline constexpr int32_t kDemoThicketSteps = 8;
inline constexpr char kDemoAttackCommand[] = "Attack";
inline constexpr char kDemoVictoryText[] = "Victory!";

// Spells in battle: Mira knows Spark from level 1 (one enemy, its own
// yellow burst over the target); the heroes' commands gain Skill and Item
// after Attack, in the order Attack, Skill, Item, Defend, Escape.
inline constexpr int32_t kDemoSparkSkill = 3;
inline constexpr int32_t kDemoSparkAnimation = 2;
inline constexpr int32_t kDemoSparkDamage = 18;
inline constexpr int32_t kDemoSparkCost = 2;
inline constexpr char kDemoSparkName[] = "Spark";
inline constexpr int32_t kDemoSkillCommand = 4, kDemoItemCommand = 5;

// The way to the grove: beside the start a sign that asks, on the action
// key while the party faces it (it stands in the way), whether to go; yes
// transfers the party to map 2 with a transition. There an event starts by
// itself once (by a switch): it tints the screen, shows the emblem picture,
// starts rain, plays a sound and the title tune, shows battle animation 1 on
// the party, waits and sends the deer along a route. The path stone ends
// the rain and the tint and leads back beside the sign.
inline constexpr int32_t kDemoSign = 9;
inline constexpr int32_t kDemoSignX = 11, kDemoSignY = 6;
inline constexpr char kDemoSignText[] = "A path leads to the grove. Go?";
inline constexpr char kDemoYesNo[2][4] = {"Yes", "No"};
inline constexpr int32_t kDemoGroveMap = 2;
inline constexpr int32_t kDemoGroveX = 4, kDemoGroveY = 7;
inline constexpr int32_t kDemoGroveIntro = 1;
inline constexpr int32_t kDemoGroveDeer = 2;
inline constexpr int32_t kDemoGrovePath = 3;
inline constexpr int32_t kDemoGroveSwitch = 4;
inline constexpr int32_t kDemoGrovePicture = 1;
inline constexpr int32_t kDemoGrovePictureX = 240, kDemoGrovePictureY = 64;  // the emblem's centre
inline constexpr char kDemoEmblemName[] = "Emblem";

// The menu: its commands (Item, Skill, Row, Gauge wait, Save) and words;
// the Potion heals 20 HP, Mira knows Mend (one ally, in battle too).
// Brambles right of the sage, below the road, scratch Aren once when the
// party walks into them.
inline constexpr int32_t kDemoMenuCommands[] = {1, 2, 6, 8, 4};
inline constexpr int32_t kDemoPotionHeal = 20;
inline constexpr int32_t kDemoMendSkill = 2;
inline constexpr int32_t kDemoMendHeal = 25;
inline constexpr int32_t kDemoMendCost = 3;
inline constexpr int32_t kDemoBrambles = 30;
inline constexpr int32_t kDemoBramblesX = 13, kDemoBramblesY = 9;
inline constexpr int32_t kDemoBramblesSwitch = 30;
inline constexpr int32_t kDemoBramblesDamage = 50;
inline constexpr char kDemoBramblesText[] = "Brambles! Aren is scratched.";
// The shop below and left of the start, beside the guest book: a
// shopkeeper who sells the Potion and a Leather Cap with shop message set
// 0, and thanks the party when it traded.
inline constexpr int32_t kDemoShopkeeper = 50;
inline constexpr int32_t kDemoShopkeeperX = 7, kDemoShopkeeperY = 9;
inline constexpr int32_t kDemoLeatherCap = 50;
inline constexpr int32_t kDemoLeatherCapPrice = 40;
inline constexpr int32_t kDemoLeatherCapDefence = 3;
inline constexpr char kDemoShopThanks[] = "Thank you!";
inline constexpr char kDemoShopGreeting[] = "Welcome! What will it be?";
inline constexpr char kDemoShopBuyWhat[] = "What would you like?";
inline constexpr char kDemoShopHowMany[] = "How many?";

// The guest book below the start: on the action key it asks whether to
// sign; yes opens name entry for Aren on the letters page with an empty
// name, then greets the hero by the new name.
inline constexpr int32_t kDemoGuestBook = 60;
inline constexpr int32_t kDemoGuestBookX = 9, kDemoGuestBookY = 8;
inline constexpr char kDemoGuestBookText[] = "Sign the book?";
inline constexpr char kDemoGuestBookWelcome[] = "Welcome, \\N[1]!";

// The save in slot 1 that the demo comes with, so that Continue works on
// the first run: the party on the meadow's east side, in fog, with the
// emblem shown as picture 1, stamped with this time.
inline constexpr int32_t kDemoSaveX = 16, kDemoSaveY = 11;
inline constexpr int64_t kDemoSaveTime = 1767268800;  // 1 January 2026, 12:00 UTC
inline constexpr int32_t kDemoSavePicture = 1;

// The equipment screens: the menu's Equip, Status and Order commands after
// its others, an Iron Sword stronger than Aren's, and a chest two tiles above
// the start that the action key opens once for it, saying so (its switch
// shows the open page).
inline constexpr int32_t kDemoEquipCommands[] = {3, 5, 7};
inline constexpr int32_t kDemoIronSword = 3;
inline constexpr int32_t kDemoIronSwordAttack = 14;
inline constexpr int32_t kDemoChest = 40;
inline constexpr int32_t kDemoChestX = 9, kDemoChestY = 5;
inline constexpr int32_t kDemoChestSwitch = 41;
inline constexpr int32_t kDemoChestTile = kDemoChestUpperTile;          // upper tile of the shut chest
inline constexpr int32_t kDemoChestOpenTile = kDemoChestOpenUpperTile;  // and of the open chest
inline constexpr char kDemoChestText[] = "Found an Iron Sword!";

// The highlands: a plateau in the open sky, twice the screen each way, so
// the view follows the party across it and the sky (the meadow's parallax,
// keeping with the view at half its speed, as far things do) shows where the
// plateau ends and through its rifts. The road's upper lane at its east end
// climbs there; the way down at the plateau's west edge leads back.
inline constexpr int32_t kDemoHighlandsMap = 7;
inline constexpr int32_t kDemoHighlandsWidth = 40, kDemoHighlandsHeight = 30;
inline constexpr int32_t kDemoHighlandsPath = 35;  // on the meadow
inline constexpr int32_t kDemoHighlandsPathX = 19, kDemoHighlandsPathY = 7;
inline constexpr int32_t kDemoHighlandsX = 1, kDemoHighlandsY = 15;  // where the party arrives
inline constexpr int32_t kDemoHighlandsBack = 1;                     // the highlands' own event

// The inn up the path left of the chest: the innkeeper (Return
// while facing him) offers a night for kDemoInnPrice gold with inn message
// set 0. Stay takes the price, rests the party (HP, SP and conditions) and
// greets it in the morning; with too little gold Stay is greyed and
// refused with the buzzer, and Leave (or cancel) ends with a farewell.
inline constexpr int32_t kDemoInnkeeper = 31;
inline constexpr int32_t kDemoInnkeeperX = 7, kDemoInnkeeperY = 5;
inline constexpr int32_t kDemoInnPrice = 10;
inline constexpr char kDemoInnOffer[] = "A night is ";  // the price follows
inline constexpr char kDemoInnQuestion[] = "Will you stay?";
inline constexpr char kDemoInnStay[] = "Stay";
inline constexpr char kDemoInnLeave[] = "Leave";
inline constexpr char kDemoInnGreeting[] = "Good morning! Rested well?";
inline constexpr char kDemoInnFarewell[] = "Come again.";
// Above the innkeeper a dark idol asks whether to touch it: yes shows its
// curse, and the game is over (the screen fades out, then the game-over
// picture).
inline constexpr int32_t kDemoIdol = 32;
inline constexpr int32_t kDemoIdolX = 7, kDemoIdolY = 3;
inline constexpr char kDemoIdolText[] = "A dark idol. Touch it?";
inline constexpr char kDemoIdolCurse[] = "The idol's curse takes you!";
// Group 4, for the battle test: a storm wisp (a floating monster after the
// imp) whose start page starts timer 1 (shown, and counting in battle) at
// kDemoStormSeconds and rain; when the timer runs out the battle ends.
inline constexpr int32_t kDemoStormTroop = 4;
inline constexpr int32_t kDemoWisp = 6;
inline constexpr int32_t kDemoStormSeconds = 8;
inline constexpr int32_t kDemoStormPageVariable = 50;
inline constexpr TDemoPlacement kDemoStormMembers[] = {{kDemoWisp, 136, 112}};

// Both folders are made when missing; existing files are replaced. Writing
// the save builds the runtime's own game state, so no other save state may
// be alive in the process meanwhile.
void WriteDemoGame(const std::string& gameFolder, const std::string& packageFolder);

// Writes the runtime-package setting into ConfigFolder (the folder that
// stands for the user's config folder), pointing at PackageFolder made
// absolute.
void WriteRuntimePackageSetting(const std::string& configFolder, const std::string& packageFolder);
