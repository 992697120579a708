// glyfix: the font changer's dialog. Exit status 0 when the dialog closes; 1
// without a display; a file step that fails ends it with the system's error
// number.
#include <gtk/gtk.h>

#include <cstdio>

#include "VORN_RT/platform/core/AtomicFile.h"
#include "glyfix/GlyfixDialog.h"

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "glyfix: no display to show the dialog on\n");
        return 1;
    }
    GtkWidget* dialog = GlyfixCreateDialog(GlyfixOwnFolder());
    gtk_widget_show_all(dialog);
    gtk_main();
    return 0;
}
