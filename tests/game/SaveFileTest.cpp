// Save files: the round trip through a slot, the framing checks that keep a
// damaged file from touching the running game, the atomic write and the save
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "MapWorld.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/AtomicFile.h"
#include "support/FileRead.h"
#include "support/FileSizeLimit.h"
#include "support/SaveFileBytes.h"
#include "support/SheetFixtures.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SaveFile : public MapWorldTest {
protected:
    void SetUp() override {
        MapWorldTest::SetUp();
        savedClock_ = SaveClock;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* value = std::getenv(name)) savedEnv_[name] = value;
        SaveClock = [] { return std::time_t{1700000000}; };
        ExeReadOnly = false;
        NewMap(12, 10);
        AddMapEvent(*file, 1, 2, 2, "Sign");
        Enter(3, 4);
    }
    void TearDown() override {
        SaveClock = savedClock_;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            if (auto it = savedEnv_.find(name); it != savedEnv_.end())
                setenv(name, it->second.c_str(), 1);
            else
                unsetenv(name);
        }
        ExeReadOnly = false;
        GameFolderName.clear();
        MapWorldTest::TearDown();
    }

    TVyrgSaveData& Save() { return *session->Save; }
    std::string Slot(int32_t n) { return Save().SlotFileName(n); }

    // A running game that differs from the new-game state in every record
    // the load screen and the map show.
    void Play() {
        VyrgSystem->SetSwitch(7, 1);
        VyrgSystem->SetVariable(3, -42);
        VyrgPartyInfo->GainGold(321);
        TNimbraSheet sky;
        sky.SetSize(8, 8);
        SetTracingPalette(sky);
        fs::create_directories(folder_ / "Picture");
        WriteBytes((folder_ / "Picture" / "Sky.png").string(), SheetPng(sky));
        VyrgPicture->ById(4).PictureName = "Sky";
        VyrgTeleport->SetEntry(1, 5, 5, 0, 0);
        VyrgParty->MoveTo(1, 6, 7);
        Event(1).X = 9;
    }

    std::function<std::time_t()> savedClock_;
    std::map<std::string, std::string> savedEnv_;
};

TEST_F(SaveFile, RoundTripGivesTheSameBytesAndTheSavedGame) {
    Play();
    Save().SaveSlot(1);
    const std::vector<uint8_t> first = FileBytes(Slot(1));
    EXPECT_EQ(Slot(1), folder_.string() + "/Save01.vsd");
    const auto chunks = SplitSave(first);
    ASSERT_EQ(chunks.size(), 15u);
    for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(chunks[static_cast<size_t>(i)].Id, 100 + i);

    Save().ResetAll();
    ASSERT_TRUE(Save().LoadSlot(1));
    EXPECT_EQ(VyrgSystem->GetSwitch(7), 1);
    EXPECT_EQ(VyrgSystem->GetVariable(3), -42);
    EXPECT_EQ(VyrgPartyInfo->Gold, 321);
    EXPECT_EQ(VyrgParty->X, 6);
    EXPECT_EQ(VyrgParty->Y, 7);
    EXPECT_EQ(Event(1).X, 9);  // the map file is unchanged: its events come back
    EXPECT_EQ(VyrgPicture->ById(4).PictureName, "Sky");
    EXPECT_EQ(VyrgSaveHeader->LeaderName, VyrgPartyInfo->GetMember(0)->GetName());
    EXPECT_DOUBLE_EQ(VyrgSaveHeader->TimeSaved, LocalDaysSince1899(1700000000));

    TMemoryStream again;
    Save().WriteTo(again);
    EXPECT_EQ(again.Bytes(), first);
    EXPECT_FALSE(Save().LoadSlot(2));
}

TEST_F(SaveFile, HeaderOfAPartyAndOfNone) {
    VyrgPartyInfo->GetMember(0)->SetFace("Faces", 5);
    Save().SaveSlot(3);
    VyrgSaveHeader->Clear();
    VyrgSystem->SetSwitch(1, 1);
    ASSERT_TRUE(Save().LoadHeader(3));
    EXPECT_EQ(VyrgSystem->GetSwitch(1), 1);  // nothing but the header is read
    EXPECT_EQ(VyrgSaveHeader->LeaderLevel, VyrgPartyInfo->GetMember(0)->GetLevel());
    EXPECT_EQ(VyrgSaveHeader->LeaderHp, VyrgPartyInfo->GetMember(0)->Hp);
    EXPECT_EQ(VyrgSaveHeader->FaceName(0), "Faces");
    EXPECT_EQ(VyrgSaveHeader->FaceIndex(0), 5);
    EXPECT_GT(VyrgSaveHeader->TimeSaved, 0);

    VyrgPartyInfo->RemoveMember(VyrgPartyInfo->MemberId(0));
    Save().SaveSlot(4);
    ASSERT_TRUE(Save().LoadHeader(4));
    EXPECT_EQ(VyrgSaveHeader->LeaderName, "");
    EXPECT_EQ(VyrgSaveHeader->LeaderLevel, 0);
    EXPECT_EQ(VyrgSaveHeader->LeaderHp, 0);
    EXPECT_EQ(VyrgSaveHeader->FaceName(0), "");
    EXPECT_FALSE(Save().LoadHeader(5));
}

TEST_F(SaveFile, TheTimeIsLocalDaysWithTheTimeOfDayAsFraction) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_DOUBLE_EQ(LocalDaysSince1899(0), 25569.0);
    EXPECT_DOUBLE_EQ(LocalDaysSince1899(86400 + 43200), 25570.5);
    setenv("TZ", "UTC-2", 1);  // two hours east
    tzset();
    EXPECT_DOUBLE_EQ(LocalDaysSince1899(0), 25569.0 + 2.0 / 24.0);
    unsetenv("TZ");
    tzset();
}

// Every damaged framing fails both ways and touches nothing: the running game
// keeps its switch, the header is cleared.
TEST_F(SaveFile, DamagedFramingLoadsNothing) {
    Save().SaveSlot(1);
    const std::vector<uint8_t> good = FileBytes(Slot(1));
    const auto chunks = SplitSave(good);
    auto without = [&](int32_t id) {
        auto c = chunks;
        std::erase_if(c, [id](const TTopChunk& t) { return t.Id == id; });
        return JoinSave(c);
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    // The end of chunk 108, a chunk boundary.
    size_t boundary = 12;
    for (size_t i = 0; i <= 8; ++i) boundary += static_cast<size_t>(BerIntSize(chunks[i].Id)) +
                                                static_cast<size_t>(BerIntSize(static_cast<int32_t>(chunks[i].Payload.size()))) +
                                                chunks[i].Payload.size();
    std::vector<uint8_t> badSignature = good;
    badSignature[3] = 'x';
    std::vector<uint8_t> negative = JoinSave(chunks);
    {
        // Chunk 100's length as -1.
        auto c = chunks;
        TMemoryStream s;
        WriteBerString(s, "VyrSaveData");
        WriteBerInt(s, 100);
        WriteBerInt(s, -1);
        negative = s.Bytes();
        negative.insert(negative.end(), good.begin() + 14, good.end());
    }
    std::vector<uint8_t> pastEnd = good;
    {
        auto c = chunks;
        c.back().Payload.push_back(0);
        pastEnd = JoinSave(c);
        pastEnd.pop_back();
    }
    auto swapped = chunks;
    std::swap(swapped[4], swapped[11]);
    auto twice = chunks;
    twice.insert(twice.begin() + 5, chunks[4]);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string cause;
    } cases[] = {
        {"empty", {}, kVyrWrongMagicMessage},
        {"bad signature", badSignature, kVyrWrongMagicMessage},
        {"cut in the signature", cut(5), kVyrWrongMagicMessage},
        {"cut after the signature", cut(12), "chunk 100 is missing"},
        {"cut inside the header", cut(20), "chunk 100 is longer"},
        {"cut at a chunk boundary", cut(boundary), "chunk 109 is missing"},
        {"cut one byte short", cut(good.size() - 1), "chunk 114 is longer"},
        {"negative length", negative, "chunk 100 is longer"},
        {"length past the end", pastEnd, "chunk 114 is longer"},
        {"109 missing", without(109), "chunk 109 is missing"},
        {"111 before 104", JoinSave(swapped), "chunk 111"},
        {"104 twice", JoinSave(twice), "chunk 104 comes twice"},
    };
    VyrgSystem->SetSwitch(9, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Slot(1), c.bytes);
        try {
            Save().LoadSlot(1);
            ADD_FAILURE() << "loaded";
        } catch (const EVyrSaveLoadError& e) {
            EXPECT_NE(e.Message().find(Slot(1)), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.cause), std::string::npos) << e.Message();
        }
        EXPECT_EQ(VyrgSystem->GetSwitch(9), 1);
        VyrgSaveHeader->LeaderName = "stale";
        EXPECT_FALSE(Save().LoadHeader(1));
        EXPECT_EQ(VyrgSaveHeader->LeaderName, "");
    }
}

// Unknown top-level ids are read past, and a new save leaves them out.
TEST_F(SaveFile, UnknownIdsAreSkippedAndDroppedBySaving) {
    Play();
    Save().SaveSlot(1);
    const std::vector<uint8_t> good = FileBytes(Slot(1));
    auto chunks = SplitSave(good);
    chunks.insert(chunks.begin(), TTopChunk{50, {1, 2, 3}});
    chunks.insert(chunks.begin() + 6, TTopChunk{115, {0xFF, 0xFF}});
    chunks.push_back(TTopChunk{115, {}});
    WriteBytes(Slot(1), JoinSave(chunks));
    Save().ResetAll();
    ASSERT_TRUE(Save().LoadHeader(1));
    ASSERT_TRUE(Save().LoadSlot(1));
    EXPECT_EQ(VyrgSystem->GetVariable(3), -42);
    Save().SaveSlot(1);
    EXPECT_EQ(FileBytes(Slot(1)), good);
}

// A chunk whose record cannot be read leaves the new-game state, not half of
// the save.
TEST_F(SaveFile, ABrokenRecordLeavesTheNewGameState) {
    Play();
    Save().SaveSlot(1);
    auto chunks = SplitSave(FileBytes(Slot(1)));
    // The system record: switch chunk claiming more bytes than it holds.
    chunks[1].Payload = {1, 0x7F, 0};
    WriteBytes(Slot(1), JoinSave(chunks));
    try {
        Save().LoadSlot(1);
        ADD_FAILURE() << "loaded";
    } catch (const EVyrSaveLoadError& e) {
        EXPECT_NE(e.Message().find(Slot(1)), std::string::npos);
    }
    EXPECT_EQ(VyrgSystem->GetVariable(3), 0);
    EXPECT_EQ(VyrgPartyInfo->Gold, 0);
    EXPECT_EQ(VyrgPicture->ById(4).PictureName, "");
}

// A map file saved again in the editor since: its events start afresh.
TEST_F(SaveFile, ABumpedMapCounterGivesFreshEvents) {
    Play();
    VyrgScripter->Frames->Push();
    Save().SaveSlot(1);
    Save().ResetAll();
    ASSERT_TRUE(Save().LoadSlot(1));
    EXPECT_EQ(VyrgScripter->Frames->Count(), 1);
    file->SaveCounter += 1;
    builder.WriteGame(folder_.string());
    Save().ResetAll();
    ASSERT_TRUE(Save().LoadSlot(1));
    EXPECT_EQ(VyrgParty->X, 6);
    EXPECT_EQ(Event(1).X, 2);
    EXPECT_EQ(VyrgScripter->Frames->Count(), 0);
}

// A database saved again in the editor since: the common events start idle.
TEST_F(SaveFile, ABumpedDataBaseCounterGivesIdleCommonEvents) {
    builder.DataBase.CommonEvent->GetOrCreate(1);
    builder.WriteGame(folder_.string());
    Save().ResetAll();
    VyrgParty->MoveTo(1, 3, 4);
    ASSERT_EQ(VyrgCommonEvent->Count(), 1);
    for (bool bumped : {false, true}) {
        SCOPED_TRACE(bumped);
        VyrgCommonEvent->ItemAt(0)->Process->Frames->Push();
        Save().SaveSlot(1);
        if (bumped) builder.DataBase.System->SaveCounter += 1;
        Save().ResetAll();
        ASSERT_TRUE(Save().LoadSlot(1));
        EXPECT_EQ(VyrgCommonEvent->ItemAt(0)->Process->Frames->Count(), bumped ? 0 : 1);
    }
}

// A write that fails keeps the old file whole and leaves no temporary file.
TEST_F(SaveFile, AFailedWriteKeepsTheOldSave) {
    Save().SaveSlot(2);
    const std::vector<uint8_t> old = FileBytes(Slot(2));
    Play();
    for (int32_t i = 1; i <= 500; ++i) VyrgSystem->SetVariable(i, i * 1000);
    try {
        TFileSizeLimit limit(old.size());
        Save().SaveSlot(2);
        ADD_FAILURE() << "saved";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find(Slot(2)), std::string::npos) << e.Message();
    }
    EXPECT_EQ(FileBytes(Slot(2)), old);
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().extension().string() == ".tmp", false) << entry.path();

    // A save folder that cannot be made names the file too.
    ExeReadOnly = true;
    GameFolderName = "Quest";
    const std::string home = folder_.string() + "/home";
    std::ofstream{home};  // a file where the folder would be
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_.string() + "/config").c_str(), 1);
    EXPECT_THROW(Save().SaveSlot(3), EFCreateError);
}

TEST_F(SaveFile, SaveFolders) {
    // A read-only game saves below the documents folder, made when written.
    ExeReadOnly = true;
    GameFolderName = "Quest";
    const std::string home = folder_.string() + "/home";
    fs::create_directories(folder_ / "config");
    fs::create_directories(home + "/Documents");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_.string() + "/config").c_str(), 1);
    std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    EXPECT_EQ(Slot(3), home + "/Documents/Quest/Save03.vsd");
    EXPECT_FALSE(fs::exists(home + "/Documents/Quest"));
    Save().SaveSlot(3);
    EXPECT_TRUE(fs::is_regular_file(home + "/Documents/Quest/Save03.vsd"));

    // The slot's existing case variant is the one replaced and read.
    ExeReadOnly = false;
    WriteBytes(folder_.string() + "/SAVE03.VSD", FileBytes(home + "/Documents/Quest/Save03.vsd"));
    VyrgSystem->SetSwitch(2, 1);
    Save().SaveSlot(3);
    EXPECT_FALSE(fs::exists(folder_ / "Save03.vsd"));
    VyrgSystem->SetSwitch(2, 0);
    ASSERT_TRUE(Save().LoadSlot(3));
    EXPECT_EQ(VyrgSystem->GetSwitch(2), 1);
}

}  // namespace

namespace {

// One field of a record or row inside a top-level chunk, found by walking
// the record and keyed-list forms.
struct TFieldSpot {
    size_t Chunk;      // position in the top-level list
    int64_t Offset;    // of the field's length within the payload
    int64_t Length;    // the field's payload length
};

void WalkRecord(TByteCursor& c, size_t chunk, std::vector<TFieldSpot>& out) {
    for (;;) {
        const int32_t id = ReadBerInt(c);
        if (id == 0) return;
        const int64_t at = c.At;
        const int32_t length = ReadBerInt(c);
        out.push_back({chunk, at, length});
        c.Take(length);
    }
}

std::vector<TFieldSpot> FieldSpots(const std::vector<TTopChunk>& chunks) {
    std::vector<TFieldSpot> spots;
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto& p = chunks[i].Payload;
        TByteCursor c{p.data(), 0, static_cast<int64_t>(p.size()), 0};
        const bool list = chunks[i].Id == 103 || chunks[i].Id == 108 || chunks[i].Id == 110 || chunks[i].Id == 114;
        if (!list) {
            WalkRecord(c, i, spots);
            continue;
        }
        const int32_t rows = ReadBerInt(c);
        for (int32_t r = 0; r < rows; ++r) {
            ReadBerInt(c);
            WalkRecord(c, i, spots);
        }
    }
    return spots;
}

// The top-level chunks with one field's payload replaced.
std::vector<TTopChunk> WithField(std::vector<TTopChunk> chunks, const TFieldSpot& spot, const std::vector<uint8_t>& value) {
    auto& p = chunks[spot.Chunk].Payload;
    TMemoryStream length;
    WriteBerInt(length, static_cast<int32_t>(value.size()));
    const auto lengthEnd = p.begin() + spot.Offset + BerIntSize(static_cast<int32_t>(spot.Length));
    std::vector<uint8_t> made(p.begin(), p.begin() + spot.Offset);
    made.insert(made.end(), length.Bytes().begin(), length.Bytes().end());
    made.insert(made.end(), value.begin(), value.end());
    made.insert(made.end(), lengthEnd + spot.Length, p.end());
    p = std::move(made);
    return chunks;
}

// Every field of every record and row set to values that index or divide
// out of range, and every chunk cut short: each load either succeeds with
// values the game can run on (frames, drawing and another save under the
// sanitizers) or fails cleanly with the new-game state.
TEST_F(SaveFile, EveryRecordSurvivesDamagedFields) {
    Play();
    VyrgScripter->Frames->Push();
    Save().SaveSlot(1);
    const auto chunks = SplitSave(FileBytes(Slot(1)));
    const std::vector<std::vector<uint8_t>> values = {
        {0x8F, 0xFF, 0xFF, 0xFF, 0x7F},  // -1
        {0x87, 0xFF, 0xFF, 0xFF, 0x7F},  // INT32_MAX
        {0x88, 0x80, 0x80, 0x80, 0x00},  // INT32_MIN
        {0xFF},                          // a byte field at its top, an integer cut short
        {},                              // nothing
    };
    std::vector<std::vector<TTopChunk>> damaged;
    for (const TFieldSpot& spot : FieldSpots(chunks))
        for (const auto& v : values) damaged.push_back(WithField(chunks, spot, v));
    for (size_t i = 0; i < chunks.size(); ++i)
        for (size_t keep : {size_t{0}, chunks[i].Payload.size() / 2}) {
            auto c = chunks;
            c[i].Payload.resize(keep);
            damaged.push_back(std::move(c));
        }
    auto board = std::make_unique<TNimbraBoard>();
    board->SetSize(320, 240);
    int32_t loaded = 0;
    for (const auto& c : damaged) {
        WriteBytes(Slot(1), JoinSave(c));
        try {
            if (!Save().LoadSlot(1)) continue;
            ++loaded;
            Frames(3);
            VyrgPicture->UpdateAll();
            VyrgPicture->DrawAll(*board);
            VyrgScreen->Update();
            VyrgScreen->DrawWeather(*board);
            VyrgScreen->DrawAnimation(*board);
            for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i) VyrgMap->CharacterAt(i)->Draw(*board);
            TMemoryStream again;
            Save().WriteTo(again);
        } catch (const EVyrSaveLoadError&) {
            EXPECT_EQ(VyrgSystem->GetVariable(3), 0);
        }
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
