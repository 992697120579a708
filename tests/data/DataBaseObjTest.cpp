/*
 * Checks the loading of the whole database: a magic string, then chunks up to the end of the
 * input, each filling the table or record that its id selects. Load feeds bytes through a stream,
 * while the file tests go through LoadFromFile, which also compares size and stamp with the last
 * load. The tables are then examined by their counts and by FindByID, whose errors have a message
 * for each table. Constructing and destroying a TVyrDataBase also moves process-wide pointers such
 * as VyrDataBase and VyrItem, so the order of lifetimes is tested as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Event.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/data/StreamUtils.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The head of a database file: the length 11 and the text, without a chunk id. Tests chain their
// chunks onto the result.
ChunkBuilder Magic() { return std::move(ChunkBuilder().Str("VyrDataBase")); }

void Load(TVyrDataBase& db, const Bytes& bytes) {
    TMemoryStream s(bytes);
    db.LoadFromStream(s);
}

// The sizes of the list tables, in the order hero, class, skill, item,
// monster, group, terrain, attribute, condition, animation, tileset, switch,
// variable, common event, battler animation set.
std::vector<int32_t> ListCounts(const TVyrDataBase& db) {
    return {db.Player->Count(),   db.Job->Count(),       db.Skill->Count(),    db.Item->Count(),
            db.Monster->Count(),  db.MonGroup->Count(),  db.Ground->Count(),   db.Attrib->Count(),
            db.Status->Count(),   db.Animation->Count(), db.ChipSet->Count(),  db.Switch->Count(),
            db.Variable->Count(), db.CommonEvent->Count(), db.Animation2->Count()};
}

// Rows made on their own hold what a row loaded from an empty record holds:
// their reset values, not the bare field initialisers.
template <class... Rows>
void ExpectStandAloneRowsReset() {
    // The chunk form of the fields themselves (the animation row's own save
    // would write the bytes it kept from the load).
    auto fields = [](TCatalogBaseItem& row) {
        TMemoryStream s;
        // The qualified name bypasses virtual dispatch, so a row class that overrides SaveToStream
        // is still written from its fields.
        row.TCatalogBaseItem::SaveToStream(s);
        return s.Bytes();
    };
    // The pointer argument only carries the row's type into the lambda; it is null and is not
    // read.
    auto check = [&]<class Row>(Row*) {
        Row alone;
        Row loaded;
        LoadBytes(loaded, Bytes{0x00});
        EXPECT_EQ(fields(alone), fields(loaded)) << typeid(Row).name();
    };
    (check(static_cast<Rows*>(nullptr)), ...);
}

TEST(DataBase, EveryRowResetsInItsConstructor) {
    // Lives until the end of the test, so the process-wide table pointers refer to a live database
    // while the rows are built.
    TVyrDataBase db;
    ExpectStandAloneRowsReset<TVyrPlayerItem, TVyrLearningItem, TVyrJobItem, TVyrSkillItem, TVyrItemItem,
                              TVyrMonsterItem, TVyrMonsterActItem, TVyrMonGroupItem, TVyrMonGroupMonsterItem,
                              TVyrBattleEventPageItem, TVyrGroundItem, TVyrAttribItem, TVyrStatusItem,
                              TVyrAnimationItem, TVyrAnimationCellItem, TVyrAnimationPatternItem,
                              TVyrAnimationTimingItem, TVyrChipSetItem, TVyrSwitchItem, TVyrVariableItem,
                              TVyrCommonEventItem, TVyrAnimation2Item, TVyrBattleMyCharacterItem, TVyrCBAWeaponItem,
                              TVyrBattleCMDItem, TVyrCBADataItem, TVyrTestPlayerItem, TVyrEventItem,
                              TVyrEventPageItem, TVyrEncountItem, TVyrMapTreeItem, TVyrMapStartPosition>();
    // The condition reset reads the id: row 1 is the death condition.
    TVyrStatusItem death(1);
    EXPECT_EQ(death.Priority, 100);
    EXPECT_EQ(death.Colour, 5);
    EXPECT_EQ(TVyrStatusItem(2).Priority, 50);
}

TEST(DataBase, OnlyTheMagicLeavesOneDefaultRowInEveryTable) {
    TVyrDataBase db;
    // These two changes mark the old contents. The input has no chunk for either, so both must
    // still be there after the load.
    db.Item->SetCount(5);
    db.Battle->Layout = 2;
    Load(db, Magic());  // a stream load replaces only what the file holds
    // With nothing after the magic to load, this database shows what the constructor sets up.
    // Ending right after the magic is valid input.
    TVyrDataBase fresh;
    Load(fresh, Magic());
    EXPECT_EQ(ListCounts(fresh), std::vector<int32_t>(15, 1));
    EXPECT_EQ(fresh.Item->ItemAt(0)->Id, 1);
    EXPECT_EQ(fresh.Item->ItemAt(0)->HitRate, 90);
    EXPECT_EQ(fresh.Battle->Commands.Count(), 1);
    EXPECT_EQ(fresh.System->PartyCount, 1);
    EXPECT_EQ(fresh.LoadedSize, 0);
    EXPECT_EQ(db.Item->Count(), 5);
    EXPECT_EQ(db.Battle->Layout, 2);
}

TEST(DataBase, WrongMagicGivesItsMessage) {
    // One letter wrong, one missing, all missing, and one too many: the text has to match in full,
    // not just by its beginning.
    for (const std::string magic : {"VyrDataBasf", "VyrDataBas", "", "VyrDataBase2"}) {
        TVyrDataBase db;
        try {
            Load(db, ChunkBuilder().Str(magic));
            // ADD_FAILURE records the failure and lets the loop go on to the remaining strings,
            // where FAIL would leave the test.
            ADD_FAILURE() << magic;
        } catch (const EReadError& e) {
            // A wrong magic has a message of its own, distinct from the "Stream read error" of
            // damaged data.
            EXPECT_STREQ(e.what(), "Event script referenced a \"shigunichi\" that does not exist.") << magic;
        }
    }
}

// A list of one row with id 1 whose chunk 1 is the name, ready to serve as the payload of chunk
// 13.
Bytes ItemList(const std::string& name) {
    return ChunkBuilder().Int(1).Int(1).StrChunk(1, name).End();
}

TEST(DataBase, ChunksInAnyOrderRepeatsAndSkippedIds) {
    TVyrDataBase db;
    // Ids 26, 27, 28, 31, 33 and 1000 stand among the tables with contents that need not be a
    // valid record, such as a lone 0xFF or nothing at all. The load has to step over them by their
    // length and still reach chunk 23 at the end. Chunk 13 comes twice, and its second list
    // replaces the first.
    Load(db, Magic()
                 .Chunk(29, ChunkBuilder().IntChunk(7, 2).End())
                 .Chunk(13, ItemList("first"))
                 .Chunk(26, {1, 2, 3})
                 .Chunk(27, {})
                 .Chunk(28, {0xFF})
                 .Chunk(31, {0x00})
                 .Chunk(33, {0x81})
                 .Chunk(1000, {9, 9})
                 .Chunk(13, ItemList("again"))
                 .Chunk(23, ChunkBuilder().Int(2).Int(1).StrChunk(1, "Door").End().Int(2).End()));
    EXPECT_EQ(db.Battle->Layout, 2);
    ASSERT_EQ(db.Item->Count(), 1);
    EXPECT_EQ(db.Item->FindByID(1).Name, "again");
    EXPECT_EQ(db.Switch->Count(), 2);
    EXPECT_EQ(db.Switch->FindByID(1).Name, "Door");
}

TEST(DataBase, EveryTableIsFilledByItsChunk) {
    // A list of three rows for each list chunk, a record with one chunk for each record chunk.
    const Bytes three = ChunkBuilder().Int(3).Int(1).End().Int(2).End().Int(3).End();
    ChunkBuilder file = Magic();
    // Fifteen list ids for the fifteen counts checked below. A new table holds one row, so a table
    // whose chunk did not reach it would still count 1 and not 3.
    for (int32_t id : {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 24, 25, 30, 32}) file.Chunk(id, three);
    file.Chunk(21, ChunkBuilder().StrChunk(101, "Fight!").End());
    file.Chunk(22, ChunkBuilder().IntChunk(71, 1).End());
    file.Chunk(29, ChunkBuilder().IntChunk(2, 1).End());
    TVyrDataBase db;
    Load(db, file);
    EXPECT_EQ(ListCounts(db), std::vector<int32_t>(15, 3));
    EXPECT_EQ(db.Vocabulary->Fight, "Fight!");
    EXPECT_EQ(db.System->WindowMode, 1);
    EXPECT_EQ(db.Battle->AutoPlacement, 1);
}

// One damaged file. The text also becomes the test's name once its punctuation is replaced, so two
// texts must differ in more than that.
struct Damaged {
    const char* what;
    Bytes bytes;
};

// GoogleTest finds this function by the argument's type and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const Damaged& d, std::ostream* os) { *os << d.what; }

class DataBaseDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(DataBaseDamaged, RaisesTheStreamReadError) {
    TVyrDataBase db;
    try {
        Load(db, GetParam().bytes);
        FAIL() << GetParam().what << ": no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error") << GetParam().what;
    }
}

// Chunks run up to the end of the input, so at this level a 0 is no end mark and counts as damage.
// In the table cut short, the four bytes promise a row whose chunk 1 has length 5, yet nothing
// follows. In the last case chunk 13 stops right after the row id, and the row must not go on into
// chunk 26.
INSTANTIATE_TEST_SUITE_P(
    File, DataBaseDamaged,
    ::testing::Values(
        Damaged{"empty file", {}},
        Damaged{"magic cut short", ChunkBuilder().Int(11).Raw({'V', 'y', 'r'})},
        Damaged{"a 00 after the last chunk", Magic().Chunk(13, ItemList("a")).Raw({0x00})},
        Damaged{"chunk without a length", Magic().Int(13)},
        Damaged{"negative top-level length", Magic().Int(26).Int(-3).Raw({1, 2, 3, 4})},
        Damaged{"negative length of a table chunk", Magic().Int(13).Int(-1)},
        Damaged{"top-level length past the end", Magic().Int(26).Int(10).Raw({1, 2, 3})},
        Damaged{"table cut short inside its chunk", Magic().Int(13).Int(4).Raw({1, 1, 1, 5})},
        Damaged{"table reading past its own chunk", Magic().Chunk(13, {0x01, 0x01}).Chunk(26, {0x00, 0x00})}),
    [](const ::testing::TestParamInfo<Damaged>& info) {
        // Test names may hold only letters, digits and underscores, so "empty file" becomes
        // "empty_file".
        std::string name = info.param.what;
        // The cast matters because isalnum is undefined for a negative char.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(DataBase, TruncatedListTableIsEmptiedAndEarlierTablesKeepTheirData) {
    TVyrDataBase db;
    Bytes items = ChunkBuilder().Int(2).Int(1).StrChunk(1, "a").End().Int(2).StrChunk(1, "b");  // no closing 0
    // The switch table has to come before the damaged one, as the error ends the load at chunk 13.
    Bytes file = Magic().Chunk(23, ChunkBuilder().Int(1).Int(1).StrChunk(1, "kept").End()).Chunk(13, items);
    EXPECT_THROW(Load(db, file), EReadError);
    EXPECT_EQ(db.Switch->FindByID(1).Name, "kept");
    // Not even the default row remains: a list that fails to load is left with no rows.
    EXPECT_EQ(db.Item->Count(), 0);
}

TEST(DataBase, LookupsRaiseTheTableMessages) {
    TVyrDataBase db;
    // With one command, id 2 is the first one beyond the end, just as in the tables, which start
    // with one row each.
    db.Battle->ResetCommands(1);
    // The lookup is wrapped in a function so that it runs, and raises, inside ExpectLookupMessage
    // and not while the array is being built.
    struct Lookup {
        std::function<void()> call;
        const char* message;
    };
    const Lookup lookups[] = {
        {[&] { db.Player->FindByID(0); }, "Event script referenced a hero that does not exist."},
        {[&] { db.Player->FindByID(2); }, "Event script referenced a hero that does not exist."},
        {[&] { db.Skill->FindByID(2); }, "Event script referenced a skill that does not exist."},
        {[&] { db.Item->FindByID(-1); }, "Event script referenced an item that does not exist."},
        {[&] { db.Monster->FindByID(2); }, "Event script referenced a monster that does not exist."},
        {[&] { db.MonGroup->FindByID(2); }, "Event script referenced a monster group that does not exist."},
        {[&] { db.Battle->Commands.FindByID(2); }, "Event script referenced a battle command that does not exist."},
        {[&] { db.Job->FindByID(2); }, "Event script referenced a job class that does not exist."},
        {[&] { db.Animation2->FindByID(2); }, "Event script referenced a battle animation that does not exist."},
    };
    for (const Lookup& l : lookups) ExpectLookupMessage(l.call, l.message);
    // FindByID hands out the table's own row and not a copy, so a change made through it reaches
    // the table.
    EXPECT_EQ(&db.Player->FindByID(1), db.Player->ItemAt(0));
}

TEST(DataBase, TheNewestDatabaseIsTheProcessDatabase) {
    // Remembers whatever was current, so the test does not depend on there being no database yet.
    TVyrDataBase* before = VyrDataBase;
    {
        TVyrDataBase first;
        EXPECT_EQ(VyrDataBase, &first);
        EXPECT_EQ(VyrItem, first.Item.get());
        {
            TVyrDataBase second;
            EXPECT_EQ(VyrDataBase, &second);
            EXPECT_EQ(VyrGround, second.Ground.get());
            EXPECT_EQ(VyrBattle, second.Battle.get());
        }
        EXPECT_EQ(VyrDataBase, &first);
        EXPECT_EQ(VyrCommonEvent, first.CommonEvent.get());
    }
    EXPECT_EQ(VyrDataBase, before);
    // Freed out of order, the globals never reach a freed database.
    auto older = std::make_unique<TVyrDataBase>();
    auto newer = std::make_unique<TVyrDataBase>();
    // The older one is not current, so freeing it must leave the newer in place. Freeing the newer
    // must then pass over the one already gone and return to the state before both.
    older.reset();
    EXPECT_EQ(VyrDataBase, newer.get());
    newer.reset();
    EXPECT_EQ(VyrDataBase, before);
}

class DataBaseFile : public TempFolderTest {
protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string path = (folder_ / name).string();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned. Binary mode keeps bytes such as 0x0A from being
        // translated.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(DataBaseFile, LoadFromFileStoresSizeAndResetsOnlyForAChangedFile) {
    Bytes file = Magic().Chunk(13, ItemList("sword"));
    std::string path = Write("VORN_RT.vdb", file);
    TVyrDataBase db;
    // Four skills serve as a marker: the file has no skill chunk, so only a reset can bring the
    // count back to 1.
    db.Skill->SetCount(4);
    db.LoadFromFile(path);
    EXPECT_EQ(db.LoadedSize, static_cast<int32_t>(file.size()));
    EXPECT_NE(db.LoadedAge, 0);
    EXPECT_EQ(db.Skill->Count(), 1);  // a new file: reset first
    EXPECT_EQ(db.Item->FindByID(1).Name, "sword");

    db.Skill->SetCount(4);
    db.LoadFromFile(path);  // same size and stamp: the tables stay as they are
    EXPECT_EQ(db.Skill->Count(), 4);
    EXPECT_EQ(db.Item->FindByID(1).Name, "sword");
}

TEST_F(DataBaseFile, LoadFromGameFolderFindsTheFileWhateverItsCase) {
    // The name differs in case from the VORN_RT.vdb of the other tests, which matters on a file
    // system that tells case apart.
    Write("vorn_rt.VDB", Magic().Chunk(13, ItemList("found")));
    TVyrDataBase db;
    db.LoadFromGameFolder(folder_.string());
    EXPECT_EQ(db.Item->FindByID(1).Name, "found");
}

TEST_F(DataBaseFile, MissingFileNamesTheFile) {
    TVyrDataBase db;
    std::string path = (folder_ / "VORN_RT.vdb").string();
    try {
        db.LoadFromFile(path);
        FAIL();
    } catch (const EFOpenError& e) {
        // Only the presence of the path is required; the rest of the message is left open.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

}  // namespace
