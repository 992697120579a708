#include "VORN_RT/platform/SafePath.h"

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "VORN_RT/platform/TextCodec.h"

TEST(TextCodec, ConvertsCodePage932BothWays) {
    std::string utf8, back;
    ASSERT_TRUE(Cp932ToUtf8("A\x83\x5C\x82\xA0", utf8));  // A, katakana SO, hiragana A
    EXPECT_EQ(utf8, "A\xE3\x82\xBD\xE3\x81\x82");
    ASSERT_TRUE(Utf8ToCp932(utf8, back));
    EXPECT_EQ(back, "A\x83\x5C\x82\xA0");
    std::string untouched = "keep";
    EXPECT_FALSE(Cp932ToUtf8("\x83", untouched));  // a lead byte without its trail
    EXPECT_EQ(untouched, "keep");
}

TEST(SafePath, GameNamesThatLeaveTheirFolderAreRefused) {
    const struct {
        std::string name;
        bool safe;
        std::string fileName;
    } cases[] = {
        {"Hero", true, "Hero"},
        {"Hero 2.old", true, "Hero 2.old"},
        {"\x83\x5C", true, "\xE3\x82\xBD"},  // trail byte 0x5C is not a separator
        {"\x81\x5F", true, "\xEF\xBC\xBC"},  // the full-width backslash character
        {"", false, ""},
        {"a/b", false, ""},
        {"a\\b", false, ""},
        {"..", false, ""},
        {"..\\System", false, ""},
        {"x..y", false, ""},
        {"C:", false, ""},
        {"z:pic", false, ""},
        {std::string("a\0b", 3), false, ""},
        {"tab\there", false, ""},
        {"del\x7f", false, ""},
        {"/etc/passwd", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(GameNameToFileName(c.name, out), c.safe) << c.name;
        if (c.safe) {
            EXPECT_EQ(out, c.fileName) << c.name;
        }
    }
}

TEST(SafePath, FindsOneComponentIgnoringCase) {
    TTestFolder dir;
    dir.Write("Pics/Hero.PNG", "x");
    dir.MakeFolder("Pics/Folder.png");
    EXPECT_EQ(FindFileInFolder(dir.Path() + "pics", "hero.png"), dir.Path() + "Pics/Hero.PNG");
    EXPECT_EQ(FindFileInFolder(dir.Path() + "pics/", "Folder.png"), "");  // not a regular file
    EXPECT_EQ(FindFileInFolder(dir.Path() + "pics", "../Pics/Hero.PNG"), "");
    EXPECT_EQ(FindFileInFolder("", "Hero.PNG"), "");
}
