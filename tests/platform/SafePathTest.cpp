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

// The raw bytes of a name, as a folder unpacked without converting names
// keeps them: refused on the same grounds, read character by character.
TEST(SafePath, RawGameNamesKeepTheirBytesAndTheirFolder) {
    const struct {
        std::string name;
        bool candidate;
    } cases[] = {
        {"T\x83\x5Citle", true},      // katakana SO: its trail byte 0x5C is no separator
        {"\x95\x5C", true},           // a kanji with the same trail byte
        {"\x83\x5C\x82\xA0", true},
        {"Title", false},             // the raw form is the converted one
        {"\x83", false},               // not code page 932: taken as it stands already
        {"\x5C" "x", false},           // a lone 0x5C is a separator
        {"\x83\x5C\x5C", false},       // one after a whole character, too
        {"a/\x83\x5C", false},
        {"..\x83\x5C", false},
        {"C:\x83\x5C", false},
        {"\x83\x5C\t", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(GameNameToRawFileName(c.name, out), c.candidate) << c.name;
        EXPECT_EQ(out, c.candidate ? c.name : "unchanged") << c.name;
    }
}

TEST(SafePath, FindsARawNameIgnoringTheCaseOfItsSingleByteLetters) {
    TTestFolder dir;
    const std::string so = "\x83\x5C";  // katakana SO
    dir.Write("Pics/T" + so + "itle.PNG", "x");
    dir.Write("Pics/\x83\x61.png", "x");  // katakana TI, whose trail byte is a lower-case letter
    EXPECT_EQ(FindRawFileInFolder(dir.Path() + "pics", "t" + so + "ITLE.png"), dir.Path() + "Pics/T" + so + "itle.PNG");
    EXPECT_EQ(FindRawFileInFolder(dir.Path() + "Pics", "\x83\x61.png"), dir.Path() + "Pics/\x83\x61.png");
    EXPECT_EQ(FindRawFileInFolder(dir.Path() + "Pics", "\x83\x41.png"), "");  // katakana A is another letter
    EXPECT_EQ(FindRawFileInFolder(dir.Path() + "Pics", "../Pics/T" + so + "itle.PNG"), "");
    EXPECT_EQ(FindRawFileInFolder("", "T" + so + "itle.PNG"), "");
}
