/*
 * Checks how asset names become file paths, and that names pointing elsewhere are not opened.
 * FindAssetFile looks in the game folder, then in the runtime package, and returns the bare name
 * when it finds nothing; the sheet and sound loaders must then refuse that name instead of opening
 * it relative to the current folder. Further tests cover finding and storing the package folder,
 * the flag in the game's ini, and the user folders. Paths and environment variables are shared by
 * the whole process, so the fixture saves and restores the environment for each test.
 */
#include "VORN_RT/media/NimbraFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "TestFolder.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/media/Sonvel.h"
#include "media/ImageFixtures.h"
#include "support/AudioFixtures.h"
#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/core/Streams.h"

namespace {

// A game folder, a runtime package and a config folder of their own, all
// inside one fresh test folder.
class NimbraFolders : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kEnv) {
            const char* v = std::getenv(name);
            // The flag keeps an unset variable apart from an empty one, so that TearDown can unset
            // it again.
            saved.emplace_back(v ? v : "", v != nullptr);
        }
        game = dir.MakeFolder("game");
        package = dir.MakeFolder("package");
        exe = dir.MakeFolder("exe");
        // The configuration and home folders point into the test folder, so the user's own
        // settings are neither read nor changed.
        setenv("XDG_CONFIG_HOME", dir.MakeFolder("config").c_str(), 1);
        setenv("HOME", dir.MakeFolder("home").c_str(), 1);
        SetGamePath(game);
        SetExeFolder(exe);
    }
    void TearDown() override {
        // The game path is held outside the fixture and would carry over into the next test.
        SetGamePath("");
        for (size_t i = 0; i < std::size(kEnv); ++i) {
            if (saved[i].second) setenv(kEnv[i], saved[i].first.c_str(), 1);
            else unsetenv(kEnv[i]);
        }
    }

    // SetUp leaves TMPDIR alone, but UserFolders changes it, so it has to be saved with the
    // others.
    static constexpr const char* kEnv[] = {"XDG_CONFIG_HOME", "HOME", "TMPDIR"};
    std::vector<std::pair<std::string, bool>> saved;

    TTestFolder dir;
    std::string game, package, exe;
};

}  // namespace

TEST_F(NimbraFolders, LookupOrderGameFirstThenPackageInExtensionOrder) {
    SetRuntimePackagePath(package);
    dir.Write("game/CharSet/Hero.png", "png");
    dir.Write("package/CharSet/Hero.bmp", "bmp");
    dir.Write("package/CharSet/Only.xyz", "xyz");
    dir.Write("game/Picture/Both.png", "png");
    dir.Write("game/Picture/Both.bmp", "bmp");
    dir.Write("game/facESet/MIXED.Png", "png");
    dir.Write("game/Sound/Song.mid", "mid");
    // Hero shows that the folder order counts before the extension order: the game's png wins
    // although the package has a bmp. Within one folder bmp comes before png, and letter case is
    // ignored in folder, name and extension.
    const struct {
        const char* name;
        const char* folder;
        std::string expected;
    } cases[] = {
        {"Hero", "CharSet", game + "CharSet/Hero.png"},
        {"Only", "CharSet", package + "CharSet/Only.xyz"},
        {"Both", "Picture", game + "Picture/Both.bmp"},
        {"mixed", "FaceSet", game + "facESet/MIXED.Png"},
        {"Nobody", "CharSet", "Nobody"},
        {"Song", "Sound", "Song"},  // not a sound extension
        {"", "CharSet", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FindAssetFile(c.name, c.folder, ImageExtensions), c.expected) << c.name;
    EXPECT_EQ(FindAssetFile("Song", "Sound", MusicExtensions), game + "Sound/Song.mid");
}

TEST_F(NimbraFolders, UnsafeNamesCountAsMissing) {
    SetRuntimePackagePath(package);
    dir.Write("game/secret.png", "x");       // reachable by "../secret" from Picture
    dir.Write("game/Picture/a/b.png", "x");  // reachable by "a/b"
    dir.Write("outside.png", "x");
    const std::string absolute = dir.Path() + "outside";
    // The literal is split after \x01 because a hex escape would swallow the c that follows, and
    // the name with a zero byte needs its length given or it would end there. "c:secret" is
    // refused like a path, although here a colon could be part of a file name.
    const std::string names[] = {"../secret", "..",     "a/b",        "a\\b",  "C:secret", "c:secret",
                                 "se\x01" "cret", std::string("a\0b", 3), "\x7f", absolute, "\\", "\x5C" "secret"};
    for (const std::string& name : names) EXPECT_EQ(FindAssetFile(name, "Picture", ImageExtensions), name);
    // A lead byte followed by 0x5C is one character, not a separator.
    const std::string so = "\x83\x5C";  // katakana SO in code page 932
    // The name arrives as code page 932 bytes while the file on disk is named in UTF-8, so the
    // lookup has to convert it before comparing.
    dir.Write("game/Picture/\xE3\x82\xBD" "1.png", "x");
    EXPECT_EQ(FindAssetFile(so + "1", "Picture", ImageExtensions), game + "Picture/\xE3\x82\xBD" "1.png");
}

// A folder unpacked without converting names keeps their code page 932
// bytes: such a file is found when the converted name is not there, in the
// game before the package; the converted name wins where both are.
TEST_F(NimbraFolders, RawCodePage932NamesAreTheSecondCandidate) {
    SetRuntimePackagePath(package);
    const std::string so = "\x83\x5C", soUtf8 = "\xE3\x82\xBD";
    // A real picture, since this file is also loaded at the end to show that a path with raw bytes
    // can be opened.
    dir.Write("game/Picture/T" + so + "itle.png", PngBytes(IndexedBitmap(4, 4)));
    dir.Write("package/Picture/T" + soUtf8 + "itle.png", "x");
    dir.Write("game/Picture/" + soUtf8 + "2.png", "x");
    dir.Write("game/Picture/" + so + "2.png", "x");
    dir.Write("package/System/\x95\x5C.png", "x");
    // This file does exist under that very name, so the miss expected below comes from the
    // separator rule and not from a missing file.
    dir.Write("game/Picture/\\secret.png", "x");
    const struct {
        std::string name, folder, expected;
    } cases[] = {
        {"T" + so + "itle", "Picture", game + "Picture/T" + so + "itle.png"},
        {so + "2", "Picture", game + "Picture/" + soUtf8 + "2.png"},
        {"\x95\x5C", "System", package + "System/\x95\x5C.png"},
        {"\x5C" "secret", "Picture", "\x5C" "secret"},  // a lone 0x5C is still a separator
    };
    for (const auto& c : cases) EXPECT_EQ(FindAssetFile(c.name, c.folder, ImageExtensions), c.expected) << c.name;
    TNimbraSheet sheet;
    EXPECT_NO_THROW(sheet.LoadFromFile(FindAssetFile("T" + so + "itle", "Picture", ImageExtensions), true));
}

namespace {

// The message of the error that loading Name (as a sheet) raises; "" when it loads.
std::string SheetLoadError(const std::string& name) {
    TNimbraSheet sheet;
    try {
        // For a missing or refused name FindAssetFile hands back the name itself, which is how it
        // ends up in the error message.
        sheet.LoadFromFile(FindAssetFile(name, "Picture", ImageExtensions), true);
    } catch (const EVornError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

TEST_F(NimbraFolders, NamesReachingOutsideTheGameFailToOpenUnderTheirOwnName) {
    SetRuntimePackagePath(package);
    // The file outside is a valid picture too, so a failure to load it can come only from its
    // path.
    const TBytes png = PngBytes(IndexedBitmap(4, 4));
    const std::string secret = dir.Write("outside/secret.png", png);
    dir.Write("game/Picture/Hero.png", png);
    dir.Write("package/Picture/Tree.png", png);
    EXPECT_EQ(SheetLoadError("Hero"), "");
    EXPECT_EQ(SheetLoadError("Tree"), "");
    const std::string names[] = {
        secret,
        game + "Picture/../../outside/secret.png",
        package + "Picture/../../outside/secret.png",
        "../../outside/secret.png",
    };
    for (const std::string& name : names) EXPECT_EQ(SheetLoadError(name), "The file " + name + " cannot be opened.");

    // An asset path must lie below the game or package folder and contain no dot steps.
    // Picture/../Hero.png is refused although it would still end inside the game folder, and the
    // folder itself does not count either.
    const struct {
        std::string path;
        bool asset;
    } paths[] = {
        {game + "Picture/Hero.png", true},   {package + "Picture/Tree.png", true},
        {secret, false},                     {game + "Picture/../Hero.png", false},
        {game + "./Picture/Hero.png", false}, {game, false},
        {"Hero", false},                     {"", false},
    };
    for (const auto& p : paths) EXPECT_EQ(IsAssetPath(p.path), p.asset) << p.path;
    // No game folder, no game data: a tool opens what it names.
    SetGamePath("");
    EXPECT_TRUE(IsAssetPath(secret));
    // Without a game folder an absolute path is accepted, but a bare name is still refused.
    EXPECT_FALSE(IsAssetPath("Hero"));
}

TEST_F(NimbraFolders, MissingMusicAndSoundsStaySilentWhateverTheCurrentFolderHolds) {
    const fixtures::Bytes tune = fixtures::TMidiBuilder().Track({{0, {0x90, 60, 100}}, {480, {0x80, 60, 0}}}).Build();
    const fixtures::Bytes beep = fixtures::Wave16(1, 22050, fixtures::Sine(1, 22050, 2205, 440));
    const std::string here = dir.MakeFolder("cwd");
    // These carry the bare names without an extension, exactly what FindAssetFile returns on a
    // miss, so a loader that opened the name relative to the current folder would play them.
    dir.Write("cwd/Theme", tune);
    dir.Write("cwd/Beep", beep);
    dir.Write("outside.wav", beep);
    fixtures::TRecordingMidi midi;
    ASSERT_EQ(SonvelInitialize(), -1);
    SonvelInitMidi();
    SonvelInitWave();
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The current folder belongs to the whole process. Results are therefore collected first and
    // checked after changing back, so a failed check cannot leave later tests in this folder.
    ASSERT_EQ(chdir(here.c_str()), 0);
    auto music = [] { return SonvelPlayMusic(FindAssetFile("Theme", "Music", MusicExtensions).c_str()); };
    auto sound = [](const std::string& name) {
        const std::string path = FindAssetFile(name, "Sound", SoundExtensions);
        // The braces guarantee the order: the sound is played first and preloaded second.
        return std::vector<int32_t>{SonvelPlaySound(path.c_str(), 100, 100, 50), SonvelPreloadSound(path.c_str())};
    };
    const int32_t missingMusic = music();
    const std::vector<int32_t> missingSound = sound("Beep"), outsideSound = sound(dir.Path() + "outside");
    // The same names are asked for again once the files exist, which also shows that an earlier
    // miss is not remembered.
    dir.Write("game/Music/Theme.mid", tune);
    dir.Write("game/Sound/Beep.wav", beep);
    const int32_t foundMusic = music();
    const std::vector<int32_t> foundSound = sound("Beep");
    ASSERT_EQ(chdir(old), 0);
    SonvelFinalize();
    EXPECT_EQ(missingMusic, 0);
    EXPECT_EQ(missingSound, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(outsideSound, (std::vector<int32_t>{0, 0}));
    // These calls answer -1 for success and 0 for failure.
    EXPECT_EQ(foundMusic, -1);
    EXPECT_EQ(foundSound, (std::vector<int32_t>{-1, -1}));
}

TEST_F(NimbraFolders, BareNamesAreNeverOpenedInTheCurrentFolder) {
    // No package setting and no package beside the executable.
    const std::string here = dir.MakeFolder("cwd");
    // Two decoys: one where a search relative to the current folder would look, and one under the
    // bare name that a miss returns.
    dir.Write("cwd/Picture/Hero.png", "x");
    dir.Write("cwd/Hero", "x");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(here.c_str()), 0);
    const std::string found = FindAssetFile("Hero", "Picture", ImageExtensions);
    TNimbraSheet sheet;
    std::string message;
    try {
        sheet.LoadFromFile(found, true);
    } catch (const EFOpenError& e) {
        message = e.Message();
    }
    const bool riff = IsRiffFile("Hero");
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(found, "Hero");
    EXPECT_EQ(message, "The file Hero cannot be opened.");
    EXPECT_FALSE(riff);
    // With neither a stored setting nor a folder beside the executable, the path is empty.
    EXPECT_EQ(GetRuntimePackagePath(), "");
}

TEST_F(NimbraFolders, PackageBesideTheExecutableIsFoundAndStored) {
    dir.MakeFolder("exe/RTP/Music");
    EXPECT_EQ(GetRuntimePackagePath(), exe + "RTP/");
    // Opened after the lookup above, because it is the lookup that writes the setting. The stored
    // value has no final slash, while the returned path has one.
    TIniFile registry(RegistryFileName());
    EXPECT_EQ(registry.ReadString("software\\valdren\\vorncraft", "runtimepackagepath", ""), exe + "RTP");
    dir.Write("exe/RTP/Music/Theme.mid", "MThd");
    EXPECT_EQ(FindAssetFile("theme", "Music", MusicExtensions), exe + "RTP/Music/Theme.mid");
    // A stored setting wins over the folder beside the executable.
    SetRuntimePackagePath(package);
    EXPECT_EQ(GetRuntimePackagePath(), package);
}

TEST_F(NimbraFolders, FullPackageFlagFromTheGamesIni) {
    EXPECT_FALSE(ReadFullPackageFlag());
    dir.Write("game/vorn_rt.INI", "[vorn_rt]\nfullpackageflag=1\n");
    EXPECT_TRUE(ReadFullPackageFlag());
    // Writing over the file changes the answer, so the ini is read again on each call. File name,
    // section and key are matched without regard to letter case.
    dir.Write("game/vorn_rt.INI", "[VORN_RT]\nFullPackageFlag=0\n");
    EXPECT_FALSE(ReadFullPackageFlag());
}

TEST_F(NimbraFolders, RiffTest) {
    const struct {
        const char* file;
        std::string bytes;
        bool riff;
    } cases[] = {{"a.wav", "RIFF\x10\0\0\0WAVE", true}, {"b.wav", "RIF", false}, {"c.mid", "MThd", false}};
    for (const auto& c : cases) EXPECT_EQ(IsRiffFile(dir.Write(c.file, c.bytes)), c.riff) << c.file;
    // A file that cannot be opened and an empty name both answer false instead of raising an
    // error.
    EXPECT_FALSE(IsRiffFile(dir.Path() + "missing.wav"));
    EXPECT_FALSE(IsRiffFile(""));
}

TEST_F(NimbraFolders, UserFolders) {
    EXPECT_EQ(IncludeBackslash(""), "/");
    EXPECT_EQ(IncludeBackslash("a"), "a/");
    EXPECT_EQ(IncludeBackslash("a/"), "a/");
    // No documents folder: the desktop, which falls back to the home folder.
    EXPECT_EQ(GetPersonalFolder(), dir.Path() + "home/");
    const std::string docs = dir.MakeFolder("home/Docs");
    // The entry uses $HOME as the desktop's own file does, and it must be expanded to the test's
    // home folder for the paths to match.
    dir.Write("config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(GetPersonalFolder(), docs);
    EXPECT_EQ(GetSpecialFolder(FolderPersonal), docs);
    EXPECT_THROW(GetSpecialFolder(12345), EVornError);
    setenv("TMPDIR", dir.Path().c_str(), 1);
    EXPECT_EQ(GetTempFolder(), dir.Path());
    // A TMPDIR that names no existing folder is passed over in favour of /tmp.
    setenv("TMPDIR", (dir.Path() + "nothing").c_str(), 1);
    EXPECT_EQ(GetTempFolder(), "/tmp/");
}

TEST(NimbraFolderHelpers, ClampAndIsLetter) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    // With the bounds the wrong way round the lower one wins: 2 between 3 and 1 gives 3.
    EXPECT_EQ(Clamp(2, 3, 1), 3);
    EXPECT_EQ(Clamp(2, 0, 3), 2);
    int letters = 0;
    for (int c = 0; c < 256; ++c) letters += IsLetter(static_cast<uint8_t>(c));
    // Just the 26 capital and 26 small ASCII letters count; bytes from 128 up do not, whatever the
    // locale. '[' comes directly after 'Z', so it tests the upper edge of the capitals.
    EXPECT_EQ(letters, 52);
    EXPECT_TRUE(IsLetter('z'));
    EXPECT_FALSE(IsLetter('['));
}
