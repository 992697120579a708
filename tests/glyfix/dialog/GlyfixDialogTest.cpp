// The font changer's dialog on a real X server (the test runs under
// xvfb-run): its controls, the chooser's accept path and filters, an apply
// through DLGPROC with a fake user, and the labels' widths.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "glyfix/GlyfixDialog.h"
#include "support/FileRead.h"
#include "tests/glyfix/GlyfixTestSupport.h"

namespace {

// Handles waiting GTK events without blocking for new ones. The inner loop ends once the queue is
// empty, so it is repeated twenty times to pick up events that arrive between two polls, such as
// the X server's answers.
void Settle() {
    for (int i = 0; i < 20; ++i)
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Controls are looked up by id with no window argument, so each test closes its dialog before the
// next one creates another.
class GlyfixDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        x = dir.MakeFolder("tool");
        x.pop_back();
        dir.Write("tool/header.dat", FontSignature());
        GlyfixSetUser(&user);
        window = GlyfixCreateDialog(x);
    }
    void TearDown() override {
        // A test may have closed the dialog itself, as the label test does; window then points at
        // a destroyed widget. The lookup by id tells the two cases apart.
        if (GlyfixControl(idGlyfixDialog)) DLGPROC(window, msgGlyfixClose, 0, 0);
        // The fake user is a member and dies with the fixture, so its address is withdrawn here.
        GlyfixSetUser(nullptr);
        Settle();
    }

    TTestFolder dir;
    std::string x;
    TFakeUser user;
    GtkWidget* window = nullptr;
};

TEST_F(GlyfixDialogTest, ControlsByIdWithTheirTexts) {
    const struct {
        int Id;
        GType Kind;
        const char* Text;
    } cases[] = {
        {idGlyfixDialog, GTK_TYPE_WINDOW, "Vorncraft Font Changer"},
        {idPathGroup, GTK_TYPE_FRAME, "Pfad der VORN_RT.EXE"},
        {idPath, GTK_TYPE_ENTRY, ""},
        {idBrowse, GTK_TYPE_BUTTON, "..."},
        {idFontsGroup, GTK_TYPE_FRAME, "Fonts"},
        {idFont1Label, GTK_TYPE_LABEL, "Font 1 (statt Zandel/MS Gothic), max. 14 Zeichen"},
        {idFont1, GTK_TYPE_ENTRY, "Zandel"},
        {idFont2Label, GTK_TYPE_LABEL, "Font 2 (statt Zandelg/MS Mincho), max. 10 Zeichen"},
        {idFont2, GTK_TYPE_ENTRY, "Zandelg"},
        {idAbout, GTK_TYPE_LABEL, "Vorncraft Font Changer\nv1.0\nfür Linux"},
        {idTestFont1, GTK_TYPE_BUTTON, "Test"},
        {idTestFont2, GTK_TYPE_BUTTON, "Test"},
        {idCancel, GTK_TYPE_BUTTON, "Abbrechen"},
        {idApply, GTK_TYPE_BUTTON, "Übernehmen"},
    };
    for (const auto& c : cases) {
        GtkWidget* w = GlyfixControl(c.Id);
        ASSERT_NE(w, nullptr) << c.Id;
        EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(w, c.Kind)) << c.Id;
        EXPECT_EQ(GlyfixControlText(c.Id), c.Text) << c.Id;
    }
    // The path cannot be typed; it reaches the entry through GlyfixAcceptChosen, which also
    // enables Apply.
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(GlyfixControl(idPath))));
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window)));
    EXPECT_NE(gtk_window_get_icon(GTK_WINDOW(window)), nullptr);
    EXPECT_FALSE(DLGPROC(window, 0x0200, 0, 0));  // any other message is not ours
}

TEST_F(GlyfixDialogTest, ApplyStaysInsensitiveUntilTheChooserAccepts) {
    EXPECT_FALSE(gtk_widget_get_sensitive(GlyfixControl(idApply)));

    GtkWidget* chooser = GlyfixMakeChooser();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "VORN_RT.EXE öffnen");
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_OPEN);
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(chooser));
    std::vector<GtkFileFilter*> list;
    for (GSList* f = filters; f; f = f->next) list.push_back(GTK_FILE_FILTER(f->data));
    // GTK gives the caller the list but keeps the filters, so only the list nodes are freed. The
    // pointers in the vector stay good until the chooser is destroyed below.
    g_slist_free(filters);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(gtk_file_filter_get_name(list[0]), "VORN_RT.EXE");
    EXPECT_STREQ(gtk_file_filter_get_name(list[1]), "Anwendungen (*.exe)");
    EXPECT_STREQ(gtk_file_filter_get_name(list[2]), "Alle Dateien (*.*)");

    const std::string program = dir.Write("bin/runner", "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    const std::string text = dir.Write("bin/notes.txt", "notes");
    // The application filter takes a file for its .exe ending in either case or for its execute
    // permission: runner passes through the mode set above, notes.txt has neither. The other files
    // are not created, so their names alone decide.
    const struct {
        std::string File;
        bool Runtime, Application;
    } cases[] = {
        {dir.Path() + "VORN_RT", true, false},  {dir.Path() + "vorn_rt.exe", true, true},
        {dir.Path() + "Vorn_Rt.Exe", true, true}, {dir.Path() + "VORN_RT2", false, false},
        {program, false, true},                  {text, false, false},
        {dir.Path() + "GAME.EXE", false, true},
    };
    for (const auto& c : cases) {
        const std::string name = c.File.substr(c.File.rfind('/') + 1);
        GtkFileFilterInfo info{};
        info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
        info.filename = c.File.c_str();
        info.display_name = name.c_str();
        EXPECT_EQ(gtk_file_filter_filter(list[0], &info) != FALSE, c.Runtime) << c.File;
        EXPECT_EQ(gtk_file_filter_filter(list[1], &info) != FALSE, c.Application) << c.File;
        EXPECT_TRUE(gtk_file_filter_filter(list[2], &info)) << c.File;
    }
    gtk_widget_destroy(chooser);

    // No file exists at this path: accepting a choice fills the entry and enables Apply all the
    // same.
    GlyfixAcceptChosen(dir.Path() + "game/VORN_RT");
    EXPECT_EQ(GlyfixControlText(idPath), dir.Path() + "game/VORN_RT");
    EXPECT_TRUE(gtk_widget_get_sensitive(GlyfixControl(idApply)));
}

TEST_F(GlyfixDialogTest, ApplyThroughDlgprocPatchesTheChosenFile) {
    const std::string original = RuntimeImage(400000);
    const std::string target = dir.Write("game/VORN_RT", original);
    GlyfixAcceptChosen(target);
    gtk_entry_set_text(GTK_ENTRY(GlyfixControl(idFont1)), "IPAMincho");
    gtk_entry_set_text(GTK_ENTRY(GlyfixControl(idFont2)), "IPAGothic");
    EXPECT_TRUE(DLGPROC(window, msgGlyfixCommand, idApply, 0));
    const std::string patched = ReadFileBytes(target);
    // The names lie 12 and 36 bytes after the 400000 given to RuntimeImage, in rooms of 14 and 10
    // bytes. Both have 9 characters, so the comparisons also cover the 5 bytes and the 1 byte left
    // over.
    EXPECT_EQ(patched.substr(400012, 14), GlyfixRoom("IPAMincho", 14));
    EXPECT_EQ(patched.substr(400036, 10), GlyfixRoom("IPAGothic", 10));
    EXPECT_EQ(ReadFileBytes(target + ".bak"), original);
    ASSERT_EQ(user.Boxes.size(), 1u);
    EXPECT_EQ(user.Boxes[0].Buttons, TGlyfixButtons::YesNo);

    // The button's own signal takes the same way.
    gtk_button_clicked(GTK_BUTTON(GlyfixControl(idApply)));
    EXPECT_EQ(user.Boxes.size(), 2u);
}

TEST_F(GlyfixDialogTest, LabelsGetTheirNaturalWidthAndCloseEndsTheDialog) {
    gtk_widget_show_all(window);
    // Widths are allocated during layout, which needs the event loop after the window is shown.
    Settle();
    for (int id : {idFont1Label, idFont2Label}) {
        GtkWidget* label = GlyfixControl(id);
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(label, &minimum, &natural);
        EXPECT_GT(natural, 0) << id;
        EXPECT_GE(gtk_widget_get_allocated_width(label), natural) << id;
    }
    // Enter and Escape neither apply nor close.
    GlyfixAcceptChosen(dir.Write("game/VORN_RT", RuntimeImage(400000)));
    gtk_widget_grab_focus(GlyfixControl(idFont1));
    for (guint key : {GDK_KEY_Return, GDK_KEY_Escape}) gtk_test_widget_send_key(GlyfixControl(idFont1), key, GdkModifierType(0));
    Settle();
    // Apply is enabled by now and would have asked the user, so an empty list means that no apply
    // ran.
    EXPECT_TRUE(user.Boxes.empty());
    EXPECT_EQ(GlyfixControl(idGlyfixDialog), window);

    EXPECT_TRUE(DLGPROC(window, msgGlyfixCommand, idCancel, 0));
    EXPECT_EQ(GlyfixControl(idGlyfixDialog), nullptr);
}

// While a started program runs the dialog takes no input; its end makes the
// dialog usable again.
TEST_F(GlyfixDialogTest, DialogIsInsensitiveWhileTheStartedProgramRuns) {
    const std::string marker = dir.Path() + "ran";
    // The shell takes the argument after the script as $0, so the marker's path needs no quoting
    // inside the script. The sleep keeps the program alive for the next check.
    GlyfixStartAndWatch("/bin/sh", {"-c", "sleep 0.2; : > \"$0\"", marker});
    EXPECT_FALSE(gtk_widget_get_sensitive(window));
    while (!gtk_widget_get_sensitive(window)) gtk_main_iteration_do(TRUE);
    EXPECT_TRUE(std::filesystem::exists(marker));

    // A failed start must not leave the dialog locked; it is usable here without a turn of the
    // event loop.
    GlyfixStartAndWatch(dir.Path() + "no such program", {});
    EXPECT_TRUE(gtk_widget_get_sensitive(window));
}

}  // namespace

// GTK must be initialised before the first dialog is built, hence a main of its own.
// gtk_init_check reports a missing display instead of ending the process, and returning 1 makes
// the run count as failed.
int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no X display: run this under xvfb-run\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
