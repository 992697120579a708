/*
 * Writes small INI files into a temporary folder and checks how sections, keys and values are
 * read, converted and stored.
 */
#include "VORN_RT/platform/Ini.h"

#include <gtest/gtest.h>

#include "TestFolder.h"

TEST(Ini, ReadsIgnoringCaseAndTheFirstOfTwoKeysWins) {
    TTestFolder dir;
    dir.Write("Game.INI", "[VORN_RT]\nGameTitle = My Game \nCount=12\nHex=0x1F\nDollar=$10\nBad=12a\n"
                          "Neg=-3\nFlag=1\nOff=0\nCount=99\n[other]\nGameTitle=No\n");
    // The file was written as Game.INI, so its name too is found whatever the case.
    const TIniFile ini(dir.Path() + "game.ini");
    EXPECT_EQ(ini.ReadString("vorn_rt", "gametitle", "Untitled"), "My Game");
    EXPECT_EQ(ini.ReadString("VORN_RT", "Missing", "Untitled"), "Untitled");
    EXPECT_EQ(ini.ReadString("Nowhere", "GameTitle", "Untitled"), "Untitled");
    const struct {
        const char* key;
        int32_t expected;
    } numbers[] = {{"Count", 12}, {"HEX", 31}, {"Dollar", 16}, {"Bad", -7}, {"Neg", -3}, {"GameTitle", -7}};
    // The default -7 appears nowhere in the file, so getting it proves the text was refused: 12a
    // is not read as 12.
    for (const auto& n : numbers) EXPECT_EQ(ini.ReadInteger("VORN_RT", n.key, -7), n.expected) << n.key;
    EXPECT_TRUE(ini.ReadBool("VORN_RT", "flag", false));
    EXPECT_FALSE(ini.ReadBool("VORN_RT", "off", true));
    EXPECT_TRUE(ini.ReadBool("VORN_RT", "absent", true));
    // A file that does not exist opens without raising and simply holds no values.
    EXPECT_FALSE(TIniFile(dir.Path() + "none.ini").ValueExists("VORN_RT", "Count"));
}

TEST(Ini, WritesGoToTheFileAtOnce) {
    TTestFolder dir;
    const std::string name = dir.Path() + "sub/folder/settings.ini";
    {
        TIniFile ini(name);
        ini.WriteString("Software\\Key", "Path", "/games/pack");
        ini.WriteInteger("Other", "N", 5);
        // Same section and key in another case: this replaces the first path instead of adding a
        // second entry, which would lose to the first when read.
        ini.WriteString("software\\KEY", "path", "/games/new");
    }
    // A new object has to read the file, so the values cannot come from the writer's memory.
    const TIniFile back(name);
    EXPECT_EQ(back.ReadString("Software\\Key", "Path", ""), "/games/new");
    EXPECT_EQ(back.ReadInteger("other", "n", 0), 5);
}
