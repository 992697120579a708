#include "glyfix/GlyfixCore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "tests/glyfix/GlyfixTestSupport.h"
#include "VORN_RT/platform/core/AtomicFile.h"
#include "support/ChildProcess.h"
#include "support/FileRead.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockAt = 400000;

// A tool folder X with "header.dat" and a runtime-like target beside it.
class GlyfixTest : public ::testing::Test {
public:
    void SetUp() override {
        x = dir.MakeFolder("tool");
        x.pop_back();  // X has no trailing separator
        dir.Write("tool/header.dat", FontSignature());
        tool = {x, &user};
    }
    std::string WriteTarget(const std::string& data, const std::string& name = "game/VORN_RT") {
        const std::string file = dir.Write(name, data);
        ::chmod(file.c_str(), 0755);
        return file;
    }
    TGlyfixResult Apply(const std::string& path, const std::string& font1 = "IPAMincho",
                        const std::string& font2 = "IPAGothic") {
        return GLYFIXS(tool, path, font1, font2);
    }

    TTestFolder dir;
    std::string x;
    TFakeUser user;
    TGlyfixTool tool;
};

TEST(GlyfixRoom, CutsAtACharacterBoundaryAndZeroesTrailingBlanks) {
    const struct {
        const char* Name;
        size_t Size;
        std::string Room;
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", 14, "ABCDEFGHIJKLMN"},
        {"ABCDEFGHIJKLMNOP", 10, "ABCDEFGHIJ"},
        {"Arial   ", 14, std::string("Arial\0\0\0\0\0\0\0\0\0", 14)},
        {"Arial   ", 10, std::string("Arial\0\0\0\0\0", 10)},
        {"DejaVu Sans Mo", 14, "DejaVu Sans Mo"},
        {"", 10, std::string(10, '\0')},
        {"ABCDEFGHIJKLMä", 14, std::string("ABCDEFGHIJKLM\0", 14)},           // ä would need bytes 14 and 15
        {"日本語フォント", 14, std::string("日本語フ\0\0", 14)},                // four 3-byte characters fit
        {"日本語フォント", 10, std::string("日本語\0", 10)},
        {"Mono   Sans", 10, std::string("Mono   San", 10)},  // inner blanks stay
    };
    for (const auto& c : cases) EXPECT_EQ(GlyfixRoom(c.Name, c.Size), c.Room) << c.Name << " " << c.Size;
}

// Both rooms take the names, every other byte stays, and the message names
// the 1-based position of the first room.
TEST_F(GlyfixTest, WritesBothRoomsAndNothingElse) {
    const struct {
        const char* Font1;
        const char* Font2;
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"}, {"Arial   ", "Arial   "}, {"DejaVu Sans Mo", "IPA Mincho"},
        {"", ""},                                 {"ABCDEFGHIJKLMä", "日本語フォント"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Font1);
        const std::string original = RuntimeImage(kBlockAt);
        const std::string target = WriteTarget(original);
        fs::remove(target + ".bak");
        user.Boxes.clear();
        EXPECT_EQ(Apply(target, c.Font1, c.Font2), TGlyfixResult::Patched);
        std::string expected = original;
        expected.replace(kBlockAt + 12, 14, GlyfixRoom(c.Font1, 14));
        expected.replace(kBlockAt + 36, 10, GlyfixRoom(c.Font2, 10));
        EXPECT_EQ(ReadFileBytes(target), expected);
        EXPECT_EQ(FileModeBits(target), 0755u);
        ASSERT_EQ(user.Boxes.size(), 1u);
        EXPECT_EQ(user.Boxes[0].Text, "Offset gefunden: " + std::to_string(kBlockAt + 13) +
                                          "\nFonts wurden erfolgreich ausgetauscht! Spiel jetzt testen?");
        EXPECT_EQ(user.Boxes[0].Icon, TGlyfixIcon::Information);
        EXPECT_EQ(user.Boxes[0].Buttons, TGlyfixButtons::YesNo);
        EXPECT_TRUE(user.Starts.empty());  // answered No
    }
}

// Where the search finds the fields: from the 1-based position 320000 on,
// with the signature or, failing that, with the first length 9.
TEST_F(GlyfixTest, SearchStartsAtPosition320000AndFallsBackToLengthNine) {
    const struct {
        size_t BlockAt;
        uint8_t Length1;
        bool Found;
    } cases[] = {
        {319999, 6, true}, {319998, 6, false}, {kBlockAt, 9, true}, {kBlockAt, 8, false}, {599952, 6, true},
    };
    for (const auto& c : cases) {
        const std::string data = RuntimeImage(c.BlockAt, 600000, c.Length1);
        EXPECT_EQ(GlyfixFindSignature(data, FontSignature()), c.Found ? c.BlockAt : std::string::npos)
            << c.BlockAt << " " << int(c.Length1);
    }
    const std::string target = WriteTarget(RuntimeImage(kBlockAt, 600000, 9));
    EXPECT_EQ(Apply(target), TGlyfixResult::Patched);
    EXPECT_EQ(ReadFileBytes(target).substr(kBlockAt + 12, 14), GlyfixRoom("IPAMincho", 14));
}

// Every refusal shows its message before anything is written: the file is
// byte for byte as it was, and no backup or temporary file appears.
TEST_F(GlyfixTest, RefusalsWriteNothing) {
    const struct {
        const char* What;
        std::string Data;
        std::function<void(GlyfixTest&)> Prepare;
        std::string Name;
        const char* Message;
    } cases[] = {
        {"signature only before 320000", RuntimeImage(300000), nullptr, "VORN_RT", kGlyfixUnknown},
        {"block past the end", RuntimeImage(599960), nullptr, "VORN_RT", kGlyfixUnknown},
        {"second field not behind the first", RuntimeImage(kBlockAt).replace(kBlockAt + 28, 1, "\x00", 1), nullptr,
         "VORN_RT", kGlyfixUnknown},
        {"under 320000 bytes", RuntimeImage(300000, 319000), nullptr, "VORN_RT", kGlyfixUnknown},
        {"no ELF magic", RuntimeImage(kBlockAt).replace(1, 3, "PNG"), nullptr, "VORN_RT", kGlyfixUnknown},
        {"header.dat missing", RuntimeImage(kBlockAt), [](GlyfixTest& t) { fs::remove(t.x + "/header.dat"); },
         "VORN_RT", kGlyfixHeaderMissing},
        {"header.dat of 5 bytes", RuntimeImage(kBlockAt),
         [](GlyfixTest& t) { t.dir.Write("tool/header.dat", FontSignature().substr(0, 5)); }, "VORN_RT",
         kGlyfixHeaderMissing},
        {"a backup as target", RuntimeImage(kBlockAt), nullptr, "VORN_RT.bak", kGlyfixBackupTarget},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        dir.Write("tool/header.dat", FontSignature());
        if (c.Prepare) c.Prepare(*this);
        const std::string folder = dir.MakeFolder("case" + std::to_string(++n));
        const std::string target = WriteTarget(c.Data, "case" + std::to_string(n) + "/" + c.Name);
        user.Boxes.clear();
        EXPECT_EQ(Apply(target), TGlyfixResult::Refused);
        ASSERT_EQ(user.Boxes.size(), 1u);
        EXPECT_EQ(user.Boxes[0].Text, c.Message);
        EXPECT_EQ(user.Boxes[0].Icon, TGlyfixIcon::Error);
        EXPECT_EQ(user.Boxes[0].Buttons, TGlyfixButtons::Ok);
        EXPECT_EQ(ReadFileBytes(target), c.Data);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{c.Name});
    }
}

TEST_F(GlyfixTest, MissingTargetIsNotFound) {
    for (const std::string& path : {dir.Path() + "nothing", std::string(), dir.Path()}) {
        user.Boxes.clear();
        EXPECT_EQ(Apply(path), TGlyfixResult::NotFound);
        ASSERT_EQ(user.Boxes.size(), 1u);
        EXPECT_EQ(user.Boxes[0].Text, "Datei nicht gefunden!");
        EXPECT_EQ(user.Boxes[0].Icon, TGlyfixIcon::Error);
    }
}

// The first apply keeps the original as the backup, with its mode; a second
// apply leaves that backup alone.
TEST_F(GlyfixTest, BackupIsMadeOnceAndKept) {
    const std::string original = RuntimeImage(kBlockAt);
    const std::string target = WriteTarget(original);
    ::chmod(target.c_str(), 0750);
    EXPECT_EQ(Apply(target, "First"), TGlyfixResult::Patched);
    EXPECT_EQ(ReadFileBytes(target + ".bak"), original);
    EXPECT_EQ(FileModeBits(target + ".bak"), 0750u);
    EXPECT_EQ(Apply(target, "Second"), TGlyfixResult::Patched);
    EXPECT_EQ(ReadFileBytes(target + ".bak"), original);
    EXPECT_EQ(ReadFileBytes(target).substr(kBlockAt + 12, 14), GlyfixRoom("Second", 14));
    EXPECT_EQ(FolderEntries(dir.Path() + "game"), (std::vector<std::string>{"VORN_RT", "VORN_RT.bak"}));
}

// A write that fails after a few kilobytes (a full disk) ends the tool with
// the system's error number: whether it was the backup or the patch that
// failed, the target is as it was and nothing half-written remains.
TEST_F(GlyfixTest, FailedWriteEndsTheToolAndLeavesTheTarget) {
    for (bool backupExists : {false, true}) {
        SCOPED_TRACE(backupExists);
        const std::string original = RuntimeImage(kBlockAt);
        const std::string target = WriteTarget(original);
        fs::remove(target + ".bak");
        if (backupExists) dir.Write("game/VORN_RT.bak", original);
        try {
            TFileSizeLimit limit(4096);
            Apply(target);
            ADD_FAILURE() << "no error";
        } catch (const EGlyfixFatal& e) {
            EXPECT_EQ(e.Code, EFBIG);
            EXPECT_NE(e.Message().find(target), std::string::npos) << e.Message();
        }
        EXPECT_EQ(ReadFileBytes(target), original);
        const std::vector<std::string> left =
            backupExists ? std::vector<std::string>{"VORN_RT", "VORN_RT.bak"} : std::vector<std::string>{"VORN_RT"};
        EXPECT_EQ(FolderEntries(dir.Path() + "game"), left);
        EXPECT_TRUE(user.Boxes.empty());
    }
}

// Through a link: the real file is patched and backed up beside itself, the
// link stays a link, and the test play starts the link (which plays the
// link's folder).
TEST_F(GlyfixTest, LinkIsResolvedAndStaysALink) {
    const std::string original = RuntimeImage(kBlockAt);
    const std::string real = WriteTarget(original, "build/VORN_RT");
    const std::string link = dir.MakeFolder("Demo") + "VORN_RT";
    fs::create_symlink(real, link);
    user.Answer = true;
    EXPECT_EQ(Apply(link), TGlyfixResult::Patched);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), real);
    EXPECT_EQ(ReadFileBytes(real + ".bak"), original);
    EXPECT_EQ(ReadFileBytes(real).substr(kBlockAt + 12, 14), GlyfixRoom("IPAMincho", 14));
    EXPECT_EQ(FolderEntries(dir.Path() + "Demo"), std::vector<std::string>{"VORN_RT"});
    ASSERT_EQ(user.Starts.size(), 1u);
    EXPECT_EQ(user.Starts[0], (std::vector<std::string>{link, "TestPlay", "ShowTitle", "Window"}));
}

// The Test buttons on a kit whose runtime is a stand-in: the kit's runtime
// and database are made afresh, patched with the button's font and "Arial",
// and started without a question.
TEST_F(GlyfixTest, TestButtonsPatchAndStartTheKit) {
    const std::string original = RuntimeImage(kBlockAt);
    dir.Write("tool/vorn_rt.exe0", original);
    ::chmod((x + "/vorn_rt.exe0").c_str(), 0755);
    dir.Write("tool/vorn_rt.vdb1", "database one");
    dir.Write("tool/vorn_rt.vdb2", "database two");
    dir.Write("tool/vorn_rt.vdb", "left from before");
    const struct {
        bool Second;
        const char* Room1;
        const char* Room2;
        const char* DataBase;
    } cases[] = {{false, "Mono One", "Arial", "database one"}, {true, "Arial", "Serif Two", "database two"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Second);
        user.Starts.clear();
        GlyfixTestFont(tool, c.Second, "Mono One", "Serif Two");
        const std::string exe = x + "/vorn_rt.exe";
        EXPECT_EQ(FileModeBits(exe), 0755u);
        EXPECT_EQ(ReadFileBytes(x + "/vorn_rt.vdb"), c.DataBase);
        const std::string patched = ReadFileBytes(exe);
        EXPECT_EQ(patched.substr(kBlockAt + 12, 14), GlyfixRoom(c.Room1, 14));
        EXPECT_EQ(patched.substr(kBlockAt + 36, 10), GlyfixRoom(c.Room2, 10));
        ASSERT_EQ(user.Starts.size(), 1u);
        EXPECT_EQ(user.Starts[0], (std::vector<std::string>{exe, "TestPlay", "ShowTitle", "Window"}));
    }
    EXPECT_TRUE(user.Boxes.empty());
    EXPECT_EQ(ReadFileBytes(x + "/vorn_rt.exe.bak"), original);

    // Without the kit's runtime the copy fails unseen and the patch says so.
    fs::remove(x + "/vorn_rt.exe0");
    GlyfixTestFont(tool, false, "Mono One", "Serif Two");
    ASSERT_EQ(user.Boxes.size(), 1u);
    EXPECT_EQ(user.Boxes[0].Text, "Datei nicht gefunden!");
    EXPECT_FALSE(fs::exists(x + "/vorn_rt.exe"));
}


// What stands at Path + ".bak" before the first patch: a file, or a link to
// one, is the backup and stays as it is; a folder or a dangling link is no
// backup and can never become one, so the tool ends before writing anything.
TEST_F(GlyfixTest, AnExistingBackupIsKeptOrTheToolEnds) {
    const struct {
        const char* What;
        std::function<void(const std::string& bak)> Make;
        int Code;  // 0: kept, the patch goes on
    } cases[] = {
        {"dangling link", [](const std::string& bak) { fs::create_symlink(bak + ".nowhere", bak); }, EEXIST},
        {"folder", [](const std::string& bak) { fs::create_directory(bak); }, EISDIR},
        {"link to a file",
         [](const std::string& bak) {
             std::ofstream(bak + ".old") << "older runtime";
             fs::create_symlink(bak + ".old", bak);
         },
         0},
        {"empty file", [](const std::string& bak) { std::ofstream{bak}; }, 0},
        {"regular file", [](const std::string& bak) { std::ofstream(bak) << "older runtime"; }, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string original = RuntimeImage(kBlockAt);
        const std::string folder = "case" + std::to_string(++n);
        const std::string target = WriteTarget(original, folder + "/VORN_RT");
        c.Make(target + ".bak");
        const std::vector<std::string> before = FolderEntries(dir.Path() + folder);
        const std::string backup = fs::is_regular_file(target + ".bak") ? ReadFileBytes(target + ".bak") : "";
        user.Boxes.clear();
        if (c.Code != 0) {
            try {
                Apply(target);
                ADD_FAILURE() << "patched";
            } catch (const EGlyfixFatal& e) {
                EXPECT_EQ(e.Code, c.Code);
                EXPECT_EQ(e.Message(), target + ".bak: " + std::system_category().message(c.Code));
            }
            EXPECT_TRUE(ReadFileBytes(target) == original);
            EXPECT_TRUE(user.Boxes.empty());
        } else {
            EXPECT_EQ(Apply(target), TGlyfixResult::Patched);
            EXPECT_EQ(ReadFileBytes(target).substr(kBlockAt + 12, 14), GlyfixRoom("IPAMincho", 14));
            EXPECT_EQ(ReadFileBytes(target + ".bak"), backup);
        }
        EXPECT_EQ(FolderEntries(dir.Path() + folder), before);
    }
}

// A target that another writer changes while the tool reads it would be
// backed up and patched cut short or mixed: the tool ends with EIO instead
// and writes nothing.
TEST_F(GlyfixTest, ATargetThatChangesWhileItIsReadIsNotWritten) {
    static std::function<void(const std::string&, bool)> change;
    const struct {
        const char* What;
        bool AfterTheRead;
        long Grow;  // bytes added (negative: cut off)
    } cases[] = {
        {"cut short after its size was taken", false, -4096},
        {"grown after its size was taken", false, 4096},
        {"grown after it was read", true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string target = WriteTarget(RuntimeImage(kBlockAt));
        fs::remove(target + ".bak");
        change = [&](const std::string& file, bool read) {
            if (read != c.AfterTheRead) return;
            EXPECT_EQ(file, target);
            fs::resize_file(file, static_cast<uintmax_t>(static_cast<long>(fs::file_size(file)) + c.Grow));
        };
        GlyfixReadSeam = [](const std::string& file, bool read) { change(file, read); };
        const std::string changed = RuntimeImage(kBlockAt, static_cast<size_t>(600000 + c.Grow));
        try {
            Apply(target);
            ADD_FAILURE() << "patched";
        } catch (const EGlyfixFatal& e) {
            EXPECT_EQ(e.Code, EIO);
            EXPECT_EQ(e.Message(), target + ": " + std::system_category().message(EIO));
        }
        GlyfixReadSeam = nullptr;
        const std::string now = ReadFileBytes(target);
        EXPECT_EQ(now.size(), changed.size());
        EXPECT_TRUE(now.substr(0, 500000) == RuntimeImage(kBlockAt).substr(0, 500000));  // the tool wrote nothing
        EXPECT_EQ(FolderEntries(dir.Path() + "game"), std::vector<std::string>{"VORN_RT"});
    }
}

// The patched runtime and its backup keep the target's owner, group and mode
// where the patching user may give them; where not, they are that user's
// and lose the set-id bits rather than handing them to another owner.
TEST_F(GlyfixTest, ResultAndBackupKeepTheOwnerOrLoseTheSetIdBits) {
    if (!RunningAsRoot()) GTEST_SKIP() << "needs root to make files of another owner";
    const struct {
        const char* What;
        bool AsOther;
        uid_t Uid;
        gid_t Gid;
        mode_t Mode;
        uid_t ResultUid;
        gid_t ResultGid;
        mode_t ResultMode;
    } cases[] = {
        {"root patches a set-user-id runtime of user 1000", false, 1000, 1000, 04750, 1000, 1000, 04750},
        {"root patches a set-group-id runtime of group 1000", false, 0, 1000, 02755, 0, 1000, 02755},
        {"another user patches a set-id runtime of user 1000", true, 1000, 1000, 06777, kOtherUser, kOtherUser,
         0777},
        {"its owner patches it, not being in its group", true, kOtherUser, 1000, 02775, kOtherUser, kOtherUser,
         0775},
    };
    ::chmod(dir.Path().c_str(), 0777);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string original = RuntimeImage(kBlockAt);
        const std::string folder = dir.MakeFolder("case" + std::to_string(++n));
        ::chmod(folder.c_str(), 0777);
        const std::string target = WriteTarget(original, "case" + std::to_string(n) + "/VORN_RT");
        ASSERT_EQ(::chown(target.c_str(), c.Uid, c.Gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.Mode), 0);
        EXPECT_EQ(ChildEnd(RunInChild(
                      [&] {
                          GlyfixGuarded([&] { Apply(target); });
                          return 0;
                      },
                      c.AsOther)),
                  "exit 0");
        EXPECT_FALSE(ReadFileBytes(target) == original);
        EXPECT_TRUE(ReadFileBytes(target + ".bak") == original);
        for (const std::string& file : {target, target + ".bak"}) {
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_uid, c.ResultUid) << file;
            EXPECT_EQ(st.st_gid, c.ResultGid) << file;
            EXPECT_EQ(st.st_mode & 07777, c.ResultMode) << file;
        }
    }
}

// A runtime the user may not write (0444 in a folder the user may write)
// ends the tool as a failed open does: no backup, the file unchanged.
TEST_F(GlyfixTest, AReadOnlyTargetEndsTheToolBeforeAnyWrite) {
    const bool asOther = RunningAsRoot();  // root may write any file
    const std::string original = RuntimeImage(kBlockAt);
    const std::string target = WriteTarget(original);
    ::chmod(dir.Path().c_str(), 0777);
    ::chmod((dir.Path() + "game").c_str(), 0777);
    if (asOther) {
        ASSERT_EQ(::chown(target.c_str(), kOtherUser, kOtherUser), 0);
    }
    ::chmod(target.c_str(), 0444);
    const std::string errors = dir.Path() + "errors.txt";
    EXPECT_EQ(ChildEnd(RunInChild(
                  [&] {
                      GlyfixGuarded([&] { Apply(target); });
                      return 0;
                  },
                  asOther, errors)),
              "exit " + std::to_string(EACCES));
    EXPECT_EQ(ReadFileBytes(errors), "glyfix: " + target + ": " + std::system_category().message(EACCES) + "\n");
    EXPECT_TRUE(ReadFileBytes(target) == original);
    EXPECT_EQ(FileModeBits(target), 0444u);
    EXPECT_EQ(FolderEntries(dir.Path() + "game"), std::vector<std::string>{"VORN_RT"});
    EXPECT_TRUE(user.Boxes.empty());
}

// Under a file-size limit, with the signal's default action as a program
// starts with it, the tool reports the write's failure and ends with EFBIG
// instead of being killed; the target stays whole.
TEST_F(GlyfixTest, AFileSizeLimitEndsTheToolWithItsMessage) {
    const std::string original = RuntimeImage(kBlockAt);
    const std::string target = WriteTarget(original);
    const std::string errors = dir.Path() + "errors.txt";
    const int status = RunInChild(
        [&] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            IgnoreFileSizeSignal();  // what the program does at start
            GlyfixGuarded([&] { Apply(target); });
            return 0;
        },
        false, errors);
    EXPECT_EQ(ChildEnd(status), "exit " + std::to_string(EFBIG));
    EXPECT_NE(ReadFileBytes(errors).find(std::system_category().message(EFBIG)), std::string::npos)
        << ReadFileBytes(errors);
    EXPECT_TRUE(ReadFileBytes(target) == original);
    EXPECT_EQ(FolderEntries(dir.Path() + "game"), std::vector<std::string>{"VORN_RT"});
}

}  // namespace
