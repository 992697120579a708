/*
 * Fills a database and maps from code and turns them into a game folder. One step fills the
 * database, a second adds two maps with their events, and a third adds pictures, words and the
 * ini, so that the result can be played. A separate path enlarges the same sample database to
 * sizes the caller gives. Filling works on objects in memory, and the database and maps are saved
 * last. Tables refer to each other by ids that count from 1, while rows are reached by index from
 * 0, so id 2 is row 1.
 */
#include "tools/lib/GameBuilder.h"

#include <filesystem>
#include <utility>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Files.h"
#include "VORN_RT/platform/Ini.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/EventBuilder.h"
#include "tools/lib/ExpressiveWriter.h"
#include "tools/lib/MapBuilder.h"
#include "tools/lib/ScriptWriter.h"

namespace {

// The top-level chunk ids the database file can hold.
constexpr int32_t kFirstChunk = 11;
constexpr int32_t kLastChunk = 32;

// The heroes' looks, hero by hero: each one's walker, face and battler
// sheet wear it.
constexpr TDemoHero kSampleLooks[] = {TDemoHero::Aldo, TDemoHero::Brisa, TDemoHero::Corin, TDemoHero::Dela};

// The world's tiles on the demo's Meadow tileset: lower autotiles of grass,
// the road, sand and water with its deep middle; upper trees, a rock and a
// bush.
constexpr uint16_t kGrass = 4000, kRoad = 4050, kSand = 4100, kWater = 0, kDeepWater = 2000;
constexpr uint16_t kTree = 10003, kFir = 10006, kRock = 10004, kBush = 10005;

// The potion and the tome, and the switch that is on once the party has them.
constexpr int32_t kPotion = 3, kTome = 4;
constexpr int32_t kSuppliesSwitch = 2;

// A meadow: a pond with a sandy shore in the north east, a road from the
// south edge through the start, west and then north towards the cave
// between two rocks, and woods at the corners. The start is on the road,
// the sign beside its way north.
void LaySampleWorld(TVyrMap& world) {
    // Later paint covers earlier paint, so the order matters. The sand spans columns 12 to 19 and
    // rows 4 to 6; the water then takes row 4 from column 13 on, which leaves the shore at tile
    // (12, 4) and rows 5 and 6. The deep water has to follow the water it lies in.
    LayGround(world, 20, 15, kGrass);
    PaintLower(world, 12, 4, 8, 3, kSand);
    PaintLower(world, 13, 0, 7, 5, kWater);
    PaintLower(world, 15, 1, 3, 2, kDeepWater);
    PaintLower(world, 3, 0, 2, 9, kRoad);
    PaintLower(world, 3, 7, 17, 2, kRoad);
    PaintLower(world, 9, 9, 2, 6, kRoad);
    const struct {
        int32_t X, Y;
        uint16_t Tile;
    } props[] = {{0, 0, kTree},  {2, 1, kFir},   {0, 2, kFir},   {1, 4, kTree},  {0, 6, kTree},  {2, 0, kRock},
                 {5, 0, kRock},  {8, 0, kTree},  {10, 1, kFir},  {11, 0, kTree}, {7, 2, kBush},  {1, 10, kTree},
                 {3, 11, kFir},  {0, 12, kTree}, {5, 12, kTree}, {2, 13, kFir},  {7, 13, kTree}, {4, 14, kTree},
                 {13, 10, kFir}, {16, 11, kTree}, {18, 10, kTree}, {14, 13, kTree}, {17, 13, kFir}, {19, 12, kTree},
                 {12, 14, kFir}, {8, 10, kBush}, {11, 12, kBush}, {1, 8, kFir},  {6, 11, kFir},  {15, 14, kTree},
                 {19, 9, kFir},  {7, 5, kBush}};
    // Props go on the upper layer, so the ground painted under them stays. The rocks at (2, 0) and
    // (5, 0) stand on either side of the road's columns 3 and 4.
    for (const auto& p : props) world.UpperLayer.SetTile(p.X, p.Y, p.Tile);
}

// Makes one command line, which the caller hands over to a command list. The operands keep their
// order: {5, 2, 3} gives operand 0 the value 5.
std::unique_ptr<TVyrEventScriptLine> Line(int32_t code, int32_t indent, std::string text,
                                          std::initializer_list<int32_t> params) {
    auto line = std::make_unique<TVyrEventScriptLine>();
    line->Code = code;
    line->Indent = indent;
    line->Text = std::move(text);
    // The operand count is set before the loop stores values by index.
    line->SetParamCount(static_cast<int32_t>(params.size()));
    int32_t i = 0;
    for (int32_t p : params) line->SetParam(i++, p);
    return line;
}

// The sample game's menu of Item, Skill, Equip and Save (Quit always
// follows), and the words of every screen a player reaches: the title, the
// menu with its party window, the lists and the equipment screen, the save
// and load screens and the quit question.
void AddSampleMenuAndWords(TVyrDataBase& db) {
    // The count is in commands, not bytes: four commands take the eight bytes below, low byte
    // first. Both have to change together.
    db.System->MenuCommandCount = 4;
    db.System->MenuCommands = {1, 0, 2, 0, 3, 0, 4, 0};  // unsigned 16-bit codes
    using T = std::string TVyrVocabulary::*;
    // Pairs a vocabulary field, as a pointer to member, with its word, so that one loop can assign
    // them all. A term missing from this table keeps what the database already holds.
    const std::pair<T, const char*> terms[] = {
        {&TVyrVocabulary::NewGame, "New Game"},
        {&TVyrVocabulary::Continue, "Continue"},
        {&TVyrVocabulary::Quit, "Quit"},
        {&TVyrVocabulary::MenuItem, "Item"},
        {&TVyrVocabulary::MenuSkill, "Skill"},
        {&TVyrVocabulary::MenuEquipment, "Equip"},
        {&TVyrVocabulary::MenuSave, "Save"},
        {&TVyrVocabulary::MenuQuit, "Quit"},
        {&TVyrVocabulary::MenuStatus, "Status"},
        {&TVyrVocabulary::Level, "Level"},
        {&TVyrVocabulary::Hp, "HP"},
        {&TVyrVocabulary::Sp, "SP"},
        {&TVyrVocabulary::NoCondition, "Normal"},
        {&TVyrVocabulary::Experience, "Exp"},
        {&TVyrVocabulary::LevelShort, "L"},
        {&TVyrVocabulary::HpShort, "H"},
        {&TVyrVocabulary::SpShort, "S"},
        {&TVyrVocabulary::SpCost, "Cost"},
        {&TVyrVocabulary::Possessed, "Held"},
        {&TVyrVocabulary::Attack, "Attack"},
        {&TVyrVocabulary::Defence, "Defence"},
        {&TVyrVocabulary::Spirit, "Spirit"},
        {&TVyrVocabulary::Agility, "Agility"},
        {&TVyrVocabulary::Weapon, "Weapon"},
        {&TVyrVocabulary::Shield, "Shield"},
        {&TVyrVocabulary::Armour, "Armour"},
        {&TVyrVocabulary::Helmet, "Helmet"},
        {&TVyrVocabulary::Accessory, "Other"},
        {&TVyrVocabulary::SavePrompt, "Save to which file?"},
        {&TVyrVocabulary::LoadPrompt, "Load which file?"},
        {&TVyrVocabulary::SaveSlot, "File"},
        {&TVyrVocabulary::EndQuestion, "Quit the game?"},
        {&TVyrVocabulary::EndYes, "Yes"},
        {&TVyrVocabulary::EndNo, "No"},
    };
    for (const auto& [term, text] : terms) (*db.Vocabulary).*term = text;
}

// Sets the stored count and the bytes together, since a set keeps its length in a field of its
// own. With n 4 and value 1 the block becomes 1, 1, 1, 1; earlier contents are dropped.
void SetAll(TCatalogBlock& block, int32_t& count, int32_t n, uint8_t value) {
    count = n;
    block.assign(static_cast<size_t>(n), value);
}

// Restores the process database that was current before a write.
class TActiveDataBase {
public:
    // previous_ takes the current database in the initialiser, before the body activates the new
    // one; in the other order the old one would be lost. The destructor puts it back even when a
    // save throws.
    explicit TActiveDataBase(TVyrDataBase& database) : previous_(VyrDataBase) { database.Activate(); }
    ~TActiveDataBase() {
        if (previous_) previous_->Activate();
    }

private:
    TVyrDataBase* previous_;
};

}  // namespace

// Writes the magic string, then for each table its chunk id, its length in bytes and its data. The
// database becomes the process's current one first, because a row's save trims its sets to the
// sizes of the current tables.
void SaveDataBase(TVyrDataBase& database, TStream& stream) {
    TActiveDataBase active(database);
    WriteBerString(stream, kDataBaseMagic);
    // The length stands before the data, so a table is written here first and measured. The buffer
    // is cleared for each table; otherwise the earlier tables' bytes would be written again under
    // the next id.
    TMemoryStream scratch;
    for (int32_t id = kFirstChunk; id <= kLastChunk; ++id) {
        TCatalogPersistent* table = database.TableOfChunk(id);
        // An id in the range that has no table leaves no chunk at all, not an empty one.
        if (!table) continue;
        scratch.Clear();
        // Lists are written so that no value is lost; the three records hold
        // none that their plain form drops.
        if (dynamic_cast<TCatalog*>(table)) SaveExpressive(*table, nullptr, scratch);
        else table->SaveToStream(scratch);
        WriteBerInt(stream, id);
        WriteBerInt(stream, static_cast<int32_t>(scratch.Size()));
        stream.WriteBuffer(scratch.Memory(), scratch.Size());
    }
}

std::vector<uint8_t> DataBaseBytes(TVyrDataBase& database) {
    TMemoryStream stream;
    SaveDataBase(database, stream);
    return stream.TakeBytes();
}

std::string TGameBuilder::WriteDatabase(const std::string& folder) {
    std::error_code error;
    // The error code keeps this call from throwing on a file system error. The check below decides
    // instead, by whether the folder is there, so a folder that already exists passes.
    std::filesystem::create_directories(folder, error);
    if (!DirectoryExists(folder)) throw EFCreateError(folder);
    std::string path = IncludeTrailingPathDelimiter(folder) + kDataBaseFileName;
    // The whole database is built in memory before the file is touched, so an exception while
    // saving the tables leaves an existing file as it was.
    TMemoryStream bytes;
    SaveDataBase(DataBase, bytes);
    bytes.SaveToFile(path);
    return path;
}

// Adds the map's tree row and an empty map of the given size. The builder owns the map; using an
// id again destroys the earlier map, and references to it with it.
TVyrMap& TGameBuilder::AddMap(int32_t id, const std::string& name, int32_t parentId, int32_t width, int32_t height) {
    AddMapTreeRow(MapTree, id, name, parentId);
    auto& map = Maps[id];
    map = std::make_unique<TVyrMap>();
    map->Clear();
    SetMapSize(*map, width, height);
    return *map;
}

// The database goes first because writing it also makes the folder. A builder without tree rows
// writes no map tree, so one that only has a database can still be written.
void TGameBuilder::WriteGame(const std::string& folder) {
    WriteDatabase(folder);
    if (MapTree.Count() > 0) WriteMapTree(folder, MapTree);
    for (auto& [id, map] : Maps) WriteMap(folder, id, *map);
}

// The database has to be filled first: the passages need the tileset row and the switch name
// further down needs the switch rows, and both tables get their sizes there.
void FillSampleGame(TGameBuilder& builder) {
    FillSampleDataBase(builder.DataBase);
    SetMeadowPassages(*builder.DataBase.ChipSet->ItemAt(0));

    TVyrMap& world = builder.AddMap(1, "World", 0, 20, 15);
    world.TileSetId = 1;
    LaySampleWorld(world);
    TVyrEventPageItem& sign = AddMapEvent(world, 1, 5, 4, "Sign");
    sign.GraphicName = kDemoThingsName;
    sign.GraphicIndex = dtSign;
    sign.Layer = 1;  // in the way, so the party faces it
    TScriptWriter().Message({"North: the cave."}).WriteTo(sign);
    // The party's supplies, given once as the game starts: the event starts
    // by itself, and its page on the switch is empty.
    TVyrEventPageItem& supplies = AddMapEvent(world, 2, 19, 14, "Supplies");
    supplies.Trigger = 3;
    // Turning the switch on is part of the same script. Without it the first page would stay in
    // force and give the supplies again.
    TScriptWriter().Items(0, kPotion, 3).Items(0, kTome, 1).Switch(kSuppliesSwitch, 0).WriteTo(supplies);
    // AddMapEvent returned the page, not the event, so the event is looked up by its id to get a
    // second page.
    TVyrEventPageItem& given = AddEventPage(*world.Events.Find(2));
    // The flag turns the switch condition on; the switch id below has no effect on the page
    // without it.
    given.Condition.Flags = 1;
    given.Condition.SwitchA = kSuppliesSwitch;
    builder.DataBase.Switch->ItemAt(kSuppliesSwitch - 1)->Name = "Supplies given";

    TVyrMap& cave = builder.AddMap(2, "Cave", 1, 10, 10);
    cave.TileSetId = 1;
    LayGround(cave, 10, 10, 5001);  // a floor of stone blocks
    // The party starts at (10, 7), where the road from the south edge, columns 9 and 10, meets the
    // road running west to east on rows 7 and 8.
    builder.MapTree.StartPosition.MapId[0] = 1;
    builder.MapTree.StartPosition.X[0] = 10;
    builder.MapTree.StartPosition.Y[0] = 7;
}

// Writes the complete sample game. The folder is made before the pictures that go into it, and the
// names their makers return replace the plain sheet names of the sample database. That has to
// happen before WriteGame, which saves the database as it stands at that moment.
void WritePlayableSampleGame(const std::string& folder) {
    const std::string game = IncludeTrailingPathDelimiter(folder);
    std::filesystem::create_directories(game);
    TGameBuilder builder;
    FillSampleGame(builder);
    TVyrDataBase& db = builder.DataBase;
    db.System->TitleGraphic = MakeSampleTitlePicture(game);
    MakeSystem(game);
    db.System->SystemGraphic = kDemoSystemName;
    db.ChipSet->ItemAt(0)->SheetName = MakeTileset(game);
    MakeThingsCharSet(game);
    const std::string walkers = MakeCharSet(game), faces = MakeFaceSet(game);
    // The looks are indexed by hero row, so there must be at least as many looks as heroes. The
    // battler sheet is written under the hero's name because the poses in the sample database look
    // for it by that name; renaming a hero here alone would part the two.
    for (int32_t i = 0; i < db.Player->Count(); ++i) {
        TVyrPlayerItem& hero = *db.Player->ItemAt(i);
        hero.CharSheet = walkers;
        hero.FaceSheet = faces;
        MakeBattlerSheet(game, hero.Name, kSampleLooks[i]);
    }
    AddSampleMenuAndWords(db);
    builder.WriteGame(game);
    TIniFile ini(game + "VORN_RT.ini");
    // The flag marks the game as carrying its own graphics, which fits the system, tileset and
    // character pictures written above.
    ini.WriteString("VORN_RT", "GameTitle", "Sample");
    ini.WriteString("VORN_RT", "FullPackageFlag", "1");
}

// Fills the tables with small, linked rows. A table is reset to its row count before its rows are
// touched, and links are written as ids, sometimes before the row they name exists. Shrinking or
// reordering a table therefore means checking the ids that point into it.
void FillSampleDataBase(TVyrDataBase& db) {
    TVyrDataBase::ResetTable(*db.Job, 2);
    const char* const jobNames[] = {"Knight", "Mage"};
    for (int32_t i = 0; i < 2; ++i) {
        TVyrJobItem* job = db.Job->ItemAt(i);
        job->Name = jobNames[i];
        job->ExpA = 200 + 100 * i;
        for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) {
            // At level 1 the Knight gets 40 + 12 = 52 and the Mage 40 + 8 = 48. The next line
            // turns this round, with 10 + 3 = 13 against 10 + 7 = 17.
            job->SetParam(0, level, 40 + level * (12 - 4 * i));
            job->SetParam(1, level, 10 + level * (3 + 4 * i));
        }
        // The Knight learns skill 1, Fire, and the Mage skill 2, Heal.
        job->Learning.GetOrCreate(1)->Skill = i + 1;
        job->BattleCommands[0] = 1;
        job->BattleCommands[1] = 2;
    }

    TVyrDataBase::ResetTable(*db.Player, 4);
    const char* const heroNames[] = {"Aldo", "Brisa", "Corin", "Dela"};
    for (int32_t i = 0; i < 4; ++i) {
        TVyrPlayerItem* hero = db.Player->ItemAt(i);
        hero->Name = heroNames[i];
        hero->Title = "Wanderer";
        // The walker and face indexes come from the same look that the hero's battler sheet is
        // later drawn with, so the three pictures show one person.
        const TDemoHeroFigures figures = DemoHeroFigures(kSampleLooks[i]);
        hero->CharSheet = "Heroes";
        hero->CharIndex = figures.Walker;
        hero->FaceSheet = "Faces";
        hero->FaceIndex = figures.Face;
        hero->BattlerSet = i + 1;
        hero->MaxLevel = 50;
        // Gives 0, 1, 2, 0: Aldo and Dela have no class, Brisa is a Knight and Corin a Mage.
        hero->Class = i % 3;  // 0: no class
        for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level)
            for (int32_t p = 0; p < TVyrGrowthItem::kParams; ++p) hero->SetParam(p, level, 20 + level * (p + 2) + i);
        // The second argument is an item id: slot 0 gets item 1, the Sword, and slot 2 gets item
        // 2, the Mail.
        hero->SetInitialEquipment(0, 1);
        hero->SetInitialEquipment(2, 2);
        hero->Learning.GetOrCreate(1)->Skill = 1;
        TVyrLearningItem* later = hero->Learning.GetOrCreate(2);
        later->Level = 5;
        later->Skill = 2;
        hero->SetConditionRankCount(2);
        hero->ConditionRanks[0] = 0;
        // These are ids of the battle command rows made further down, here Attack, Skill and Item,
        // and not the kinds of those commands.
        hero->BattleCommands[0] = 1;
        hero->BattleCommands[1] = 2;
        hero->BattleCommands[2] = 3;
        // The heroes stand in a slanting line, from (230, 90) for the first to (260, 150) for the
        // fourth.
        hero->BattleX = 230 + 10 * i;
        hero->BattleY = 90 + 20 * i;
    }

    TVyrDataBase::ResetTable(*db.Skill, 3);
    const char* const skillNames[] = {"Fire", "Heal", "Return"};
    for (int32_t i = 0; i < 3; ++i) {
        TVyrSkillItem* skill = db.Skill->ItemAt(i);
        skill->Name = skillNames[i];
        skill->Description = std::string(skillNames[i]) + " skill";
        skill->SpCost = 4 + i;
        skill->BaseEffect = 30;
        skill->AffectsHp = 1;
    }
    db.Skill->ItemAt(1)->Scope = 3;
    db.Skill->ItemAt(2)->Kind = 1;
    db.Skill->ItemAt(2)->Sound.Name = "Teleport";

    TVyrDataBase::ResetTable(*db.Item, 5);
    const char* const itemNames[] = {"Sword", "Mail", "Potion", "Tome", "Bell"};
    const char* const itemTexts[] = {"A plain blade.", "Rings of iron.", "Restores 50 HP and cures poison.",
                                     "Teaches Heal.", "Rings clear and far."};
    const uint8_t kinds[] = {1, 3, 6, 7, 10};
    for (int32_t i = 0; i < 5; ++i) {
        TVyrItemItem* item = db.Item->ItemAt(i);
        item->Name = itemNames[i];
        item->Description = itemTexts[i];
        item->Kind = kinds[i];
        item->Price = 50 * (i + 1);
    }
    // Each item gets the field its kind works with. The Tome's 2 is the id of Heal and the Bell's
    // 3 is a switch id, so both depend on the order of those tables.
    db.Item->ItemAt(0)->Attack = 12;
    db.Item->ItemAt(1)->Defence = 8;
    db.Item->ItemAt(2)->HpAmount = 50;
    db.Item->ItemAt(3)->Skill = 2;
    db.Item->ItemAt(4)->Switch = 3;
    // The set has one byte per hero, in row order. All four start at 1, then index 3, Dela, goes
    // back to 0.
    SetAll(db.Item->ItemAt(0)->HeroSet, db.Item->ItemAt(0)->HeroCount, 4, 1);
    db.Item->ItemAt(0)->HeroSet[3] = 0;

    TVyrDataBase::ResetTable(*db.Monster, 3);
    const char* const monsterNames[] = {"Slime", "Bat", "Golem"};
    for (int32_t i = 0; i < 3; ++i) {
        TVyrMonsterItem* monster = db.Monster->ItemAt(i);
        monster->Name = monsterNames[i];
        monster->Picture = monsterNames[i];
        monster->MaxHp = 30 + 40 * i;
        monster->Experience = 5 * (i + 1);
        monster->Gold = 7 * (i + 1);
    }
    // Row 2 is the Golem; its added action casts skill 1, Fire.
    TVyrMonsterActItem* spell = db.Monster->ItemAt(2)->Actions.Add();
    spell->Kind = 1;
    spell->Skill = 1;
    spell->Rating = 30;

    TVyrDataBase::ResetTable(*db.MonGroup, 2);
    for (int32_t g = 0; g < 2; ++g) {
        TVyrMonGroupItem* group = db.MonGroup->ItemAt(g);
        group->Name = g == 0 ? "Slimes" : "Golem and bats";
        for (int32_t m = 1; m <= 3; ++m) {
            TVyrMonGroupMonsterItem* member = group->Members.GetOrCreate(m);
            // Group 1 is three of monster 1, the Slime. In group 2 the first member is monster 3,
            // the Golem, and the other two are monster 2, the Bat.
            member->Monster = g == 0 ? 1 : (m == 1 ? 3 : 2);
            member->X = 60 + 40 * m;
            member->Y = 100 + 10 * m;
        }
        TVyrBattleEventPageItem* page = group->Pages.ItemAt(0);
        // A battle page without a condition bit never runs. This bit selects the turn condition,
        // which TurnA sets to turn 1.
        page->Trigger.Flags = 1u << 3;
        page->Trigger.TurnA = 1;
        page->Commands.Clear();
        page->Commands.Add(Line(10110, 0, "The enemies close in!", {}));
        page->Commands.Add(Line(0, 0, "", {}));
    }

    // Each hero's battler set: every pose a row of his own sheet, named
    // after him.
    TVyrDataBase::ResetTable(*db.Animation2, 4);
    // Set s + 1 belongs to hero s + 1, matching the BattlerSet given above. A pose's number is
    // also its row in the sheet, so the drawn rows have to keep the order of the poses.
    for (int32_t s = 0; s < 4; ++s) {
        db.Animation2->ItemAt(s)->Name = heroNames[s];
        for (int32_t p = 0; p < TVyrAnimation2Item::kPoses; ++p) {
            TVyrBattleMyCharacterItem& pose = db.Animation2->ItemAt(s)->Poses.GetItem(p);
            pose.Sheet = heroNames[s];
            pose.Row = p;
        }
    }

    db.Battle->ResetCommands(3);
    const char* const commandNames[] = {"Attack", "Skill", "Item"};
    // A kind is not a row number: the third command, which heroes refer to as 3, has kind 4.
    const int32_t commandKinds[] = {0, 1, 4};
    for (int32_t i = 0; i < 3; ++i) {
        db.Battle->Commands.ItemAt(i)->Name = commandNames[i];
        db.Battle->Commands.ItemAt(i)->Kind = commandKinds[i];
    }

    TVyrDataBase::ResetTable(*db.Switch, 3);
    TVyrDataBase::ResetTable(*db.Variable, 2);
    for (int32_t i = 0; i < 3; ++i) db.Switch->ItemAt(i)->Name = "Switch " + std::to_string(i + 1);
    for (int32_t i = 0; i < 2; ++i) db.Variable->ItemAt(i)->Name = "Variable " + std::to_string(i + 1);

    TVyrDataBase::ResetTable(*db.Ground, 2);
    db.Ground->ItemAt(0)->Name = "Grass";
    db.Ground->ItemAt(0)->Backdrop = "Field";
    db.Ground->ItemAt(1)->Name = "Swamp";
    db.Ground->ItemAt(1)->Backdrop = "Marsh";
    db.Ground->ItemAt(1)->StepDamage = 1;
    db.Ground->ItemAt(1)->FormationYBase = 100;
    db.Ground->ItemAt(1)->FormationXFactor = 20000;

    TVyrDataBase::ResetTable(*db.Attrib, 2);
    db.Attrib->ItemAt(0)->Name = "Blade";
    db.Attrib->ItemAt(1)->Name = "Flame";
    db.Attrib->ItemAt(1)->Kind = 1;

    TVyrDataBase::ResetTable(*db.Status, 3);
    const char* const conditionNames[] = {"Down", "Poison", "Sleep"};
    for (int32_t i = 0; i < 3; ++i) db.Status->ItemAt(i)->Name = conditionNames[i];
    // The set is sized before it is indexed. Two bytes cover conditions 1 and 2, and index 1
    // stands for condition 2, Poison; the attribute and terrain sets below work the same way.
    db.Item->ItemAt(2)->SetConditionCount(2);
    db.Item->ItemAt(2)->ConditionSet[1] = 1;  // the potion cures poison
    db.Skill->ItemAt(0)->SetAttributeCount(2);
    db.Skill->ItemAt(0)->AttributeSet[1] = 1;  // fire carries flame
    db.Monster->ItemAt(1)->SetAttributeRankCount(2);
    db.Monster->ItemAt(1)->AttributeRanks[1] = 0;
    db.MonGroup->ItemAt(1)->SetTerrainCount(2);
    db.MonGroup->ItemAt(1)->TerrainSet[1] = 1;

    TVyrDataBase::ResetTable(*db.Animation, 2);
    const char* const animationNames[] = {"Slash", "Blaze"};
    for (int32_t a = 0; a < 2; ++a) {
        TVyrAnimationItem* animation = db.Animation->ItemAt(a);
        animation->Name = animationNames[a];
        animation->SheetName = animationNames[a];
        animation->Frames.SetCount(6);
        for (int32_t f = 1; f <= 6; ++f) {
            // Frame and cell ids count from 1 but pictures in the sheet from 0, so frame 3 shows
            // picture 2, moved to x 12.
            TVyrAnimationCellItem* cell = animation->Frames.GetOrCreate(f)->Cells.GetOrCreate(1);
            cell->CellIndex = f - 1;
            cell->X = 4 * f;
        }
        animation->Timings.GetOrCreate(1)->Frame = 1;
        // Row 0 is the timing just created with id 1, so the sound goes off on the first frame.
        animation->Timings.ItemAt(0)->Sound.Name = animationNames[a];
    }

    TVyrDataBase::ResetTable(*db.ChipSet, 1);
    db.ChipSet->ItemAt(0)->Name = "World";
    db.ChipSet->ItemAt(0)->SheetName = "World";

    TVyrDataBase::ResetTable(*db.CommonEvent, 2);
    for (int32_t i = 0; i < 2; ++i) {
        TVyrCommonEventItem* event = db.CommonEvent->ItemAt(i);
        event->Name = i == 0 ? "Intro" : "Heal all";
        event->Commands.Clear();
        event->Commands.Add(Line(10110, 0, i == 0 ? "Welcome!" : "You feel rested.", {}));
        event->Commands.Add(Line(0, 0, "", {}));
    }
    db.CommonEvent->ItemAt(0)->Trigger = 3;
    db.CommonEvent->ItemAt(0)->SwitchCondition = 1;

    db.Vocabulary->Fight = "Fight";
    db.Vocabulary->Escape = "Escape";
    db.Vocabulary->Currency = "G";

    db.System->TitleGraphic = "Title";
    db.System->SystemGraphic = "System";
    db.System->PartyCount = 2;
    // Two heroes at two bytes each, low byte first: ids 1 and 2. PartyCount has to agree with it.
    db.System->Party = {1, 0, 2, 0};
}

// Starts from the sample, so tables that are not resized here keep its rows. The values come from
// row numbers and fixed text alone, so equal sizes give equal contents from run to run.
void FillSyntheticDataBase(TVyrDataBase& db, const TSyntheticSize& size) {
    FillSampleDataBase(db);
    const std::string text = "A line of text of an ordinary length for a description";
    TVyrDataBase::ResetTable(*db.Item, size.Items);
    for (int32_t i = 0; i < db.Item->Count(); ++i) {
        TVyrItemItem* item = db.Item->ItemAt(i);
        item->Name = "Item " + std::to_string(i + 1);
        item->Description = text;
        // Runs through the kinds 0 to 10 again and again, so a table of 11 or more items holds all
        // of them.
        item->Kind = static_cast<uint8_t>(i % 11);
        item->Price = i * 10;
        item->Attack = i % 50;
        item->SetHeroCount(size.Heroes);
        item->BattlerAnimations.SetCount(4);
    }
    TVyrDataBase::ResetTable(*db.Skill, size.Skills);
    for (int32_t i = 0; i < db.Skill->Count(); ++i) {
        TVyrSkillItem* skill = db.Skill->ItemAt(i);
        skill->Name = "Skill " + std::to_string(i + 1);
        skill->Description = text;
        skill->SpCost = i % 40;
        skill->BaseEffect = i % 300;
        skill->Sound.Name = "Sound";
        skill->BattlerAnimations.SetCount(4);
    }
    TVyrDataBase::ResetTable(*db.Player, size.Heroes);
    for (int32_t i = 0; i < db.Player->Count(); ++i) {
        TVyrPlayerItem* hero = db.Player->ItemAt(i);
        hero->Name = "Hero " + std::to_string(i + 1);
        for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level)
            for (int32_t p = 0; p < TVyrGrowthItem::kParams; ++p) hero->SetParam(p, level, level * (p + 1) + i);
        for (int32_t l = 1; l <= 20; ++l) hero->Learning.GetOrCreate(l)->Level = l * 3;
    }
    TVyrDataBase::ResetTable(*db.Monster, size.Monsters);
    for (int32_t i = 0; i < db.Monster->Count(); ++i) {
        TVyrMonsterItem* monster = db.Monster->ItemAt(i);
        monster->Name = "Monster " + std::to_string(i + 1);
        monster->Picture = "Monster";
        for (int32_t a = 0; a < 4; ++a) monster->Actions.Add()->Rating = 10 * a;
    }
    TVyrDataBase::ResetTable(*db.MonGroup, size.Groups);
    for (int32_t i = 0; i < db.MonGroup->Count(); ++i) {
        TVyrMonGroupItem* group = db.MonGroup->ItemAt(i);
        group->Name = "Group " + std::to_string(i + 1);
        // The remainder keeps the id between 1 and the number of monsters: with 5 monsters, group
        // row 0 and member 5 give 5 % 5 + 1 = 1. The number must not be 0 when there are groups,
        // as the division would be undefined.
        for (int32_t m = 1; m <= 6; ++m) group->Members.GetOrCreate(m)->Monster = (i + m) % size.Monsters + 1;
        TVyrBattleEventPageItem* page = group->Pages.ItemAt(0);
        page->Commands.Clear();
        for (int32_t l = 0; l < 20; ++l) page->Commands.Add(Line(10110, 0, text, {l, 2, 3}));
    }
    TVyrDataBase::ResetTable(*db.Animation2, size.Animations);
    for (int32_t i = 0; i < db.Animation2->Count(); ++i) db.Animation2->ItemAt(i)->Name = "Set " + std::to_string(i + 1);
    TVyrDataBase::ResetTable(*db.Animation, size.Animations);
    for (int32_t i = 0; i < db.Animation->Count(); ++i) {
        TVyrAnimationItem* animation = db.Animation->ItemAt(i);
        animation->Name = "Animation " + std::to_string(i + 1);
        animation->SheetName = "Effects";
        animation->Frames.SetCount(12);
        for (int32_t f = 1; f <= 12; ++f)
            for (int32_t c = 1; c <= 4; ++c) {
                TVyrAnimationCellItem* cell = animation->Frames.GetOrCreate(f)->Cells.GetOrCreate(c);
                // Makes 48 cells per animation. In frame 1 the four cells show pictures 2 to 5 at
                // x -8, 0, 8 and 16, with y 4 and zoom 101.
                cell->CellIndex = (f + c) % 25;
                cell->X = 8 * c - 16;
                cell->Y = 4 * f;
                cell->Zoom = 100 + f;
            }
        // The timings fall on frames 3, 6 and 9, within the 12 frames made above.
        for (int32_t t = 1; t <= 3; ++t) animation->Timings.GetOrCreate(t)->Frame = t * 3;
    }
    TVyrDataBase::ResetTable(*db.CommonEvent, size.CommonEvents);
    for (int32_t i = 0; i < db.CommonEvent->Count(); ++i) {
        TVyrCommonEventItem* event = db.CommonEvent->ItemAt(i);
        event->Name = "Common " + std::to_string(i + 1);
        event->Commands.Clear();
        for (int32_t l = 0; l < size.LinesPerEvent; ++l)
            event->Commands.Add(Line(10110 + l % 50, l % 4, l % 3 ? "" : text, {l, -l, 7, 1000 + l}));
    }
}
