#include "VORN_RT/platform/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "support/ChildProcess.h"
#include "support/FileRead.h"
#include "support/FileSizeLimit.h"
#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/core/Files.h"

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheContentAndKeepsTheModeBits) {
    TTestFolder dir;
    for (mode_t mode : {0640u, 0755u, 0600u}) {
        const std::string name = dir.Write("file.bin", std::string(5000, 'o'));
        ::chmod(name.c_str(), mode);
        ReplaceFileAtomically(name, "new content");
        EXPECT_EQ(ReadFileBytes(name), "new content");
        EXPECT_EQ(FileModeBits(name), mode);
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"file.bin"});
    }
}

TEST(AtomicFile, NewFileGetsTheUmaskMode) {
    TTestFolder dir;
    const mode_t old = ::umask(027);
    ReplaceFileAtomically(dir.Path() + "fresh.ini", std::string("a\0b", 3));
    ::umask(old);
    EXPECT_EQ(ReadFileBytes(dir.Path() + "fresh.ini"), std::string("a\0b", 3));
    EXPECT_EQ(FileModeBits(dir.Path() + "fresh.ini"), 0640u);
}

// A name written in another case, and a link, both replace the file that is
// already there instead of putting a second one beside it.
TEST(AtomicFile, ReplacesTheCaseVariantAndTheFileBehindALink) {
    TTestFolder dir;
    dir.Write("Game/Settings.INI", "old");
    ReplaceFileAtomically(dir.Path() + "game/settings.ini", "by case");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "Game/Settings.INI"), "by case");
    EXPECT_EQ(FolderEntries(dir.Path() + "Game"), std::vector<std::string>{"Settings.INI"});

    fs::create_symlink(dir.Path() + "Game/Settings.INI", dir.Path() + "link.ini");
    ReplaceFileAtomically(dir.Path() + "link.ini", "through the link");
    EXPECT_TRUE(fs::is_symlink(dir.Path() + "link.ini"));
    EXPECT_EQ(ReadFileBytes(dir.Path() + "Game/Settings.INI"), "through the link");
    EXPECT_EQ(ReplaceTarget(dir.Path() + "link.ini"), dir.Path() + "Game/Settings.INI");
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TTestFolder dir;
    const std::string old(3000, 'x');
    const std::string name = dir.Write("save.dat", old);
    try {
        TFileSizeLimit limit(1024);
        ReplaceFileAtomically(name, std::string(4096, 'y'));
        FAIL() << "no error";
    } catch (const EFReplaceError& e) {
        EXPECT_EQ(e.ErrorCode(), EFBIG);
        EXPECT_NE(e.Message().find(name), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(std::system_category().message(EFBIG)), std::string::npos) << e.Message();
    }
    EXPECT_EQ(ReadFileBytes(name), old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"save.dat"});

    EXPECT_THROW(ReplaceFileAtomically(dir.Path() + "missing/file", "x"), EFReplaceError);
}

TEST(AtomicFile, CreateOnceNeverReplacesAnExistingName) {
    TTestFolder dir;
    const std::string name = dir.Path() + "game.bak";
    EXPECT_TRUE(CreateFileOnce(name, "first", 0751));
    EXPECT_EQ(FileModeBits(name), 0751u);
    EXPECT_FALSE(CreateFileOnce(name, "second", 0644));
    EXPECT_EQ(ReadFileBytes(name), "first");
    fs::create_symlink(dir.Path() + "nowhere", dir.Path() + "dangling.bak");
    EXPECT_FALSE(CreateFileOnce(dir.Path() + "dangling.bak", "x", 0644));
    EXPECT_FALSE(fs::exists(dir.Path() + "nowhere"));
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"dangling.bak", "game.bak"}));

    {
        TFileSizeLimit limit(100);
        EXPECT_THROW(CreateFileOnce(dir.Path() + "big.bak", std::string(1000, 'z'), 0644), EFReplaceError);
    }
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"dangling.bak", "game.bak"}));
}

namespace {

// The stage at which the writing child kills itself.
bool g_killWhenNamed = false;
void KillHere(const std::string&, bool named) {
    if (named == g_killWhenNamed) ::raise(SIGKILL);
}

// The folder's names other than Keep.
std::vector<std::string> Others(const std::string& folder, const std::string& keep) {
    std::vector<std::string> names = FolderEntries(folder);
    std::erase(names, keep);
    return names;
}

}  // namespace

// A writer killed after writing the content but before it has its name
// leaves the old file and, where the content was written unnamed, nothing
// else; what a named temporary file leaves, the next write of the same
// target removes.
TEST(AtomicFile, AKilledWriterLeavesNoFullCopyBehind) {
    const struct {
        const char* What;
        bool CreateOnce;
        bool NamedOnly;
        bool KillWhenNamed;
        size_t Left;  // names beside the target after the kill
    } cases[] = {
        {"replace, killed while unnamed", false, false, false, 0},
        {"replace, killed under the temporary name", false, false, true, 1},
        {"replace through a named file", false, true, false, 1},
        {"backup, killed while unnamed", true, false, false, 0},
        {"backup through a named file", true, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTestFolder dir;
        const std::string old(3000, 'o'), fresh(200000, 'n');
        const std::string name = c.CreateOnce ? dir.Path() + "VORN_RT.bak" : dir.Write("Save01.vsd", old);
        AtomicFileSeams.NamedOnly = c.NamedOnly;
        g_killWhenNamed = c.KillWhenNamed;
        const int status = RunInChild([&] {
            AtomicFileSeams.Reached = KillHere;
            c.CreateOnce ? (void)CreateFileOnce(name, fresh, 0644) : ReplaceFileAtomically(name, fresh);
            return 0;
        });
        EXPECT_EQ(ChildEnd(status), "signal " + std::to_string(SIGKILL));
        const std::string file = ExtractFileName(name);
        if (c.CreateOnce)
            EXPECT_FALSE(fs::exists(name));
        else
            EXPECT_TRUE(ReadFileBytes(name) == old);
        EXPECT_EQ(Others(dir.Path(), file).size(), c.Left);

        if (c.CreateOnce)
            EXPECT_TRUE(CreateFileOnce(name, "next", 0644));
        else
            ReplaceFileAtomically(name, "next");
        AtomicFileSeams.NamedOnly = false;
        EXPECT_EQ(ReadFileBytes(name), "next");
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{file});
    }
}

// Where no unnamed file can be made, the named temporary file of a write that
// fails half-way is removed as well.
TEST(AtomicFile, AFailedWriteThroughANamedFileLeavesNothing) {
    TTestFolder dir;
    const std::string old(3000, 'x');
    const std::string name = dir.Write("save.dat", old);
    AtomicFileSeams.NamedOnly = true;
    {
        TFileSizeLimit limit(1024);
        EXPECT_THROW(ReplaceFileAtomically(name, std::string(4096, 'y')), EFReplaceError);
        EXPECT_THROW(CreateFileOnce(dir.Path() + "save.bak", std::string(4096, 'y'), 0644), EFReplaceError);
    }
    AtomicFileSeams.NamedOnly = false;
    EXPECT_TRUE(ReadFileBytes(name) == old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"save.dat"});
}

// The next write removes the temporary files of its target that a writer
// which is gone left; those of a running writer, and anything that is not
// a temporary file of this target, stay.
TEST(AtomicFile, TheNextWriteRemovesWhatAGoneWriterLeft) {
    // A child that has been waited for is gone; its id is free until reused.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadId = std::to_string(dead), self = std::to_string(::getpid());
    const struct {
        std::string Name;
        bool Stays;
    } cases[] = {
        {".save.dat." + deadId + ".123.tmp", false},
        {".save.dat." + self + ".7.tmp", false},  // an earlier process with this id
        {".save.dat.1.123.tmp", true},            // a writer still running
        {".save.dat." + deadId + ".x.tmp", true},
        {".other.dat." + deadId + ".1.tmp", true},
        {"save.dat." + deadId + ".1.tmp", true},
    };
    TTestFolder dir;
    dir.Write("save.dat", "old");
    for (const auto& c : cases) dir.Write(c.Name, "left");
    ReplaceFileAtomically(dir.Path() + "save.dat", "new");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "save.dat"), "new");
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.Path() + c.Name), c.Stays) << c.Name;
}

TEST(Ini, FailedWriteKeepsTheOldFile) {
    TTestFolder dir;
    const std::string old = "[VORN_RT]\nFullPackageFlag=1\nGameTitle=" + std::string(2000, 'T') + "\n";
    const std::string name = dir.Write("VORN_RT.ini", old);
    TIniFile ini(name);
    {
        TFileSizeLimit limit(512);
        EXPECT_THROW(ini.WriteString("VORN_RT", "GameTitle", std::string(3000, 'N')), EFCreateError);
    }
    EXPECT_EQ(ReadFileBytes(name), old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"VORN_RT.ini"});
}
