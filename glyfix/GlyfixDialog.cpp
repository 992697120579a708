/*
 * Lays out the font changer's window and turns its button clicks and close request into DLGPROC
 * calls, which end the dialog, open the file chooser or hand the edits' texts to the patch
 * routines. GlyfixCreateDialog fills the control map first and then sends the initialisation
 * message, which sets the remembered window; EndDialog undoes both. A chosen path reaches the
 * read-only edit through GlyfixAcceptChosen, which also enables the apply button. A test play runs
 * beside the main loop: the window is insensitive from the start of the child until its watch
 * fires.
 */
#include "glyfix/GlyfixDialog.h"

#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The dialog's only state: the remembered window (owner of every message
// box), its controls by id, the tool's folder and who answers for the user.
GtkWidget* g_window = nullptr;
// Borrowed pointers: GTK owns the widgets, so the entries hold only until EndDialog clears the
// map.
std::map<int, GtkWidget*> g_controls;
std::string g_folder;
// Null lets g_gtkUser answer. Not owned, so an object set here must outlive its use by the dialog.
TGlyfixUser* g_testUser = nullptr;

// Edits keep at most this many characters when read.
constexpr long kTextLimit = 259;

class TGtkUser final : public TGlyfixUser {
public:
    bool Message(const std::string& text, TGlyfixIcon icon, TGlyfixButtons buttons) override {
        // The text goes in through "%s", so a percent sign in it is not read as a format.
        GtkWidget* box = gtk_message_dialog_new(
            g_window ? GTK_WINDOW(g_window) : nullptr, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            icon == TGlyfixIcon::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
            buttons == TGlyfixButtons::Ok ? GTK_BUTTONS_OK : GTK_BUTTONS_YES_NO, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(box), kGlyfixCaption);
        const gint answer = gtk_dialog_run(GTK_DIALOG(box));
        gtk_widget_destroy(box);
        // Closing the box without pressing a button gives a different response code and so counts
        // as No.
        return answer == GTK_RESPONSE_YES;
    }

    // Returns as soon as the child is started; the waiting happens in the main loop, where
    // ChildEnded makes the window usable again.
    void StartAndWait(const std::string& program, const std::vector<std::string>& arguments) override {
        GlyfixStartAndWatch(program, arguments);
    }
};

// GLib has already reaped the child when it calls this. The dialog may have been closed while the
// child ran; g_window is then null and there is nothing left to enable.
void ChildEnded(GPid pid, gint, gpointer) {
    g_spawn_close_pid(pid);
    if (g_window) gtk_widget_set_sensitive(g_window, TRUE);
}

TGtkUser g_gtkUser;

TGlyfixUser& User() { return g_testUser ? *g_testUser : static_cast<TGlyfixUser&>(g_gtkUser); }

// Dialog units: a quarter of the average character width across, an eighth
// of the character height down, measured in the window's own font.
struct TDialogUnits {
    // These values stay in force when MeasureUnits gets no usable size from the font.
    double Width = 6, Height = 13;
    // With a width of 7, 188 units give 188 * 7 / 4 = 329 pixels; with a height of 17, 13 units
    // give 27.625, rounded to 28.
    int X(int units) const { return static_cast<int>(std::lround(units * Width / 4)); }
    int Y(int units) const { return static_cast<int>(std::lround(units * Height / 8)); }
};

TDialogUnits MeasureUnits(GtkWidget* window) {
    PangoLayout* layout =
        gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    TDialogUnits units;
    if (w > 0 && h > 0) {
        // The sample has 52 letters, so w / 26 is twice the average width; adding 1 and halving
        // rounds it to a whole pixel. Both divisions are in integers: w = 364 gives 14, then 15 /
        // 2 = 7; w = 390 gives 15, then 16 / 2 = 8.
        units.Width = (w / 26 + 1) / 2;
        units.Height = h;
    }
    return units;
}

// Our icon, drawn here: a white F over a baseline on blue, 32x32.
GdkPixbuf* MakeIcon() {
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
    const int stride = gdk_pixbuf_get_rowstride(icon);
    guchar* pixels = gdk_pixbuf_get_pixels(icon);
    auto inside = [](int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Rows may be padded, so a row's start comes from the stride, not from 32 * 4. A pixel
            // takes 4 bytes because the pixbuf has an alpha channel.
            guchar* p = pixels + y * stride + x * 4;
            // True for the 2 by 2 pixels in each corner, which get alpha 0 so that the square
            // looks rounded.
            const bool round = (x < 2 || x > 29) && (y < 2 || y > 29);
            const bool letter = inside(x, y, 9, 5, 14, 25) || inside(x, y, 9, 5, 24, 10) || inside(x, y, 9, 13, 21, 17);
            const bool line = inside(x, y, 6, 27, 26, 29);
            const guchar rgba[4] = {guchar(letter ? 255 : line ? 250 : 30), guchar(letter ? 255 : line ? 200 : 70),
                                    guchar(letter ? 255 : line ? 40 : 160), guchar(round ? 0 : 255)};
            std::memcpy(p, rgba, 4);
        }
    return icon;
}

void EndDialog() {
    // The globals are cleared before the window is destroyed, so a handler that runs during the
    // destruction finds no dialog rather than a dying one.
    GtkWidget* window = g_window;
    g_window = nullptr;
    g_controls.clear();
    if (window) gtk_widget_destroy(window);
    // gtk_main_quit needs a running loop; a dialog driven by direct DLGPROC calls may have none.
    if (gtk_main_level() > 0) gtk_main_quit();
}

// At most kTextLimit characters of an edit.
std::string EditText(int id) {
    const std::string text = GlyfixControlText(id);
    // Text that is not valid UTF-8 comes back uncut, because the counting functions need valid
    // input. The limit counts characters, not bytes: 300 two-byte letters are cut to 259, which is
    // 518 bytes.
    if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr) ||
        g_utf8_strlen(text.c_str(), -1) <= kTextLimit)
        return text;
    const gchar* end = g_utf8_offset_to_pointer(text.c_str(), kTextLimit);
    return text.substr(0, static_cast<size_t>(end - text.c_str()));
}


void Browse() {
    GtkWidget* chooser = GlyfixMakeChooser();
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            GlyfixAcceptChosen(file);
            // The chooser hands over an allocated string, which must go back through g_free.
            g_free(file);
        }
    }
    gtk_widget_destroy(chooser);
}

const char* BaseName(const GtkFileFilterInfo* info) {
    if (info->filename) {
        const char* slash = std::strrchr(info->filename, '/');
        return slash ? slash + 1 : info->filename;
    }
    return info->display_name ? info->display_name : "";
}

gboolean IsRuntimeName(const GtkFileFilterInfo* info, gpointer) {
    const char* name = BaseName(info);
    return strcasecmp(name, "VORN_RT") == 0 || strcasecmp(name, "VORN_RT.EXE") == 0;
}

// A name ending in ".exe" passes whatever its mode. Anything else needs a path that leads to a
// regular file (stat follows links) with an execute bit for owner, group or others.
gboolean IsApplication(const GtkFileFilterInfo* info, gpointer) {
    const char* name = BaseName(info);
    const size_t n = std::strlen(name);
    if (n >= 4 && strcasecmp(name + n - 4, ".exe") == 0) return TRUE;
    struct stat st;
    return info->filename && ::stat(info->filename, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

GtkFileFilter* CustomFilter(const char* name, GtkFileFilterFunc test) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    // The flags ask GTK for the two fields that BaseName reads; a test that needs another field
    // must add its flag here.
    gtk_file_filter_add_custom(filter, GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME),
                               test, nullptr, nullptr);
    return filter;
}

// DLGPROC answers TRUE to a close, which stops GTK's default handling from destroying the window
// that EndDialog has just destroyed.
gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer) {
    return DLGPROC(window, msgGlyfixClose, 0, 0);
}

void OnClicked(GtkButton* button, gpointer id) {
    DLGPROC(gtk_widget_get_toplevel(GTK_WIDGET(button)), msgGlyfixCommand,
            static_cast<uintptr_t>(GPOINTER_TO_INT(id)), 0);
}

// Controls at their sizes in pixels; the compact style keeps GTK's padding
// from making edits and buttons taller than their dialog-unit height.
void ApplyCompactStyle(GtkWidget* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }"
                                    "button { min-height: 0; padding: 0 4px; }",
                                    -1, nullptr);
    // Added for the whole screen, so the rules also reach this process's message boxes and file
    // chooser. The screen keeps its own reference, which lets ours be dropped.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

}  // namespace

GtkWidget* GlyfixCreateDialog(const std::string& folder) {
    g_folder = folder;
    g_controls.clear();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), kGlyfixCaption);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    ApplyCompactStyle(window);
    g_controls[idGlyfixDialog] = window;
    const TDialogUnits du = MeasureUnits(window);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, du.X(196), du.Y(136));
    gtk_container_add(GTK_CONTAINER(window), fixed);
    // Takes dialog units, records the control under its id and gives a button's click handler that
    // id as its data. A new button therefore needs only a call here and a case in DLGPROC.
    auto place = [&](int id, GtkWidget* control, int x, int y, int w, int h) {
        gtk_widget_set_size_request(control, du.X(w), du.Y(h));
        gtk_fixed_put(GTK_FIXED(fixed), control, du.X(x), du.Y(y));
        g_controls[id] = control;
        if (GTK_IS_BUTTON(control)) g_signal_connect(control, "clicked", G_CALLBACK(OnClicked), GINT_TO_POINTER(id));
    };
    auto edit = [](const char* text, bool editable) {
        GtkWidget* e = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(e), text);
        // An entry asks for a much wider default; one character lets the size request made in
        // place decide.
        gtk_entry_set_width_chars(GTK_ENTRY(e), 1);
        gtk_editable_set_editable(GTK_EDITABLE(e), editable);
        return e;
    };
    auto label = [](const char* text) {
        GtkWidget* l = gtk_label_new(text);
        gtk_label_set_xalign(GTK_LABEL(l), 0);
        gtk_label_set_yalign(GTK_LABEL(l), 0);
        return l;
    };

    // Group boxes first, so that the controls inside them draw over their
    // frames.
    place(idPathGroup, gtk_frame_new("Pfad der VORN_RT.EXE"), 4, 3, 188, 30);
    place(idFontsGroup, gtk_frame_new("Fonts"), 4, 35, 188, 68);
    place(idBrowse, gtk_button_new_with_label("..."), 172, 14, 16, 13);
    // Each default and label names the runtime's own field: the first holds
    // Zandel, the second Zandelg.
    place(idFont1, edit("Zandel", true), 12, 57, 88, 13);
    place(idTestFont1, gtk_button_new_with_label("Test"), 152, 57, 36, 13);
    place(idFont2, edit("Zandelg", true), 12, 86, 68, 13);
    place(idTestFont2, gtk_button_new_with_label("Test"), 152, 86, 36, 13);
    place(idApply, gtk_button_new_with_label("Übernehmen"), 82, 116, 54, 17);
    place(idCancel, gtk_button_new_with_label("Abbrechen"), 138, 116, 54, 17);
    place(idPath, edit("", false), 10, 14, 160, 13);
    place(idFont1Label, label("Font 1 (statt Zandel/MS Gothic), max. 14 Zeichen"), 12, 46, 172, 9);
    place(idFont2Label, label("Font 2 (statt Zandelg/MS Mincho), max. 10 Zeichen"), 12, 75, 172, 9);
    place(idAbout, label("Vorncraft Font Changer\nv1.0\nfür Linux"), 4, 108, 72, 26);
    // There is no path to patch yet. The Test buttons stay usable, since they work on the kit in
    // the tool's folder.
    gtk_widget_set_sensitive(g_controls[idApply], FALSE);

    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), nullptr);
    // Sent last, when the map is complete. It sets g_window, which message boxes and the chooser
    // take as their parent.
    DLGPROC(window, msgGlyfixInit, 0, 0);
    return window;
}

gboolean DLGPROC(GtkWidget* window, unsigned message, uintptr_t first, intptr_t) {
    switch (message) {
    case msgGlyfixInit: {
        g_window = window;
        GdkPixbuf* icon = MakeIcon();
        gtk_window_set_icon(GTK_WINDOW(window), icon);
        // The window holds its own reference to the icon.
        g_object_unref(icon);
        return TRUE;
    }
    case msgGlyfixClose:
        EndDialog();
        return TRUE;
    case msgGlyfixCommand: {
        // Built anew for each command, so a user set by GlyfixSetUser counts from the next click
        // on.
        const TGlyfixTool tool{g_folder, &User()};
        switch (static_cast<int>(first)) {
        case idCancel:
            EndDialog();
            break;
        case idBrowse:
            Browse();
            break;
        case idApply:
            // The path is passed whole; only the font names are cut at kTextLimit. The result is
            // dropped because the patch routine tells the user the outcome itself.
            GlyfixGuarded([&] { GLYFIXS(tool, GlyfixControlText(idPath), EditText(idFont1), EditText(idFont2)); });
            break;
        case idTestFont1:
        case idTestFont2:
            GlyfixGuarded([&] {
                GlyfixTestFont(tool, static_cast<int>(first) == idTestFont2, EditText(idFont1), EditText(idFont2));
            });
            break;
        default:
            break;
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

GtkWidget* GlyfixControl(int id) {
    // Uses find because operator[] would add a null entry for an unknown id.
    const auto found = g_controls.find(id);
    return found == g_controls.end() ? nullptr : found->second;
}

std::string GlyfixControlText(int id) {
    GtkWidget* w = GlyfixControl(id);
    // Stays null for an unknown id and for a frame or window without a text; the return turns that
    // into an empty string, as std::string cannot be built from null.
    const char* text = nullptr;
    if (!w)
        text = nullptr;
    else if (GTK_IS_ENTRY(w))
        text = gtk_entry_get_text(GTK_ENTRY(w));
    else if (GTK_IS_BUTTON(w))
        text = gtk_button_get_label(GTK_BUTTON(w));
    else if (GTK_IS_LABEL(w))
        text = gtk_label_get_text(GTK_LABEL(w));
    else if (GTK_IS_FRAME(w))
        text = gtk_frame_get_label(GTK_FRAME(w));
    else if (GTK_IS_WINDOW(w))
        text = gtk_window_get_title(GTK_WINDOW(w));
    return text ? text : "";
}

void GlyfixSetUser(TGlyfixUser* user) { g_testUser = user; }

void GlyfixStartAndWatch(const std::string& program, const std::vector<std::string>& arguments) {
    const int pid = GlyfixSpawn(program, arguments);
    // Must come before the window is disabled: without a child no watch would ever enable it
    // again.
    if (pid < 0) return;
    if (g_window) gtk_widget_set_sensitive(g_window, FALSE);
    // A child that has already ended is still reported, as it stays unreaped until the watch
    // collects it. Nothing else may wait for this pid.
    g_child_watch_add(pid, &ChildEnded, nullptr);
}

GtkWidget* GlyfixMakeChooser() {
    GtkWidget* chooser = gtk_file_chooser_dialog_new("VORN_RT.EXE öffnen", g_window ? GTK_WINDOW(g_window) : nullptr,
                                                     GTK_FILE_CHOOSER_ACTION_OPEN, "_Abbrechen", GTK_RESPONSE_CANCEL,
                                                     "_Öffnen", GTK_RESPONSE_ACCEPT, nullptr);
    // Restricts the choice to local files, for which Browse can get a file name.
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), CustomFilter("VORN_RT.EXE", IsRuntimeName));
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), CustomFilter("Anwendungen (*.exe)", IsApplication));
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "Alle Dateien (*.*)");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), all);
    const std::string initial = GlyfixControlText(idPath);
    if (!initial.empty()) gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), initial.c_str());
    return chooser;
}

void GlyfixAcceptChosen(const std::string& file) {
    // Setting the text from code works although the edit is closed to typing. Both lookups give
    // null once the dialog is gone, and the call then does nothing.
    if (GtkWidget* path = GlyfixControl(idPath)) gtk_entry_set_text(GTK_ENTRY(path), file.c_str());
    if (GtkWidget* apply = GlyfixControl(idApply)) gtk_widget_set_sensitive(apply, TRUE);
}
