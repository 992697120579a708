#include "VORN_RT/platform/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "support/FileRead.h"
#include "support/FileSizeLimit.h"
#include "VORN_RT/platform/Ini.h"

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
