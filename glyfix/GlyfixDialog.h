#pragma once
// The font changer's dialog over GTK 3: one fixed-size window laid out in
// dialog units (scaled by the font's average character size), its controls
// known by their ids, and DLGPROC, the one function that every signal of the
// window and its controls calls. The dialog reaches the user through the GTK
// implementation of TGlyfixUser unless a test sets another. Main thread only;
// one dialog per process.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glyfix/GlyfixCore.h"

enum TGlyfixControlId : int {
    idGlyfixDialog = 1000,
    idPathGroup = 1001,
    idPath = 1002,
    idBrowse = 1003,
    idFontsGroup = 1004,
    idFont1Label = 1005,
    idFont1 = 1006,
    idFont2Label = 1007,
    idFont2 = 1008,
    idAbout = 1009,
    idTestFont1 = 1010,
    idTestFont2 = 1011,
    idCancel = 1012,
    idApply = 1013,
};

// The messages DLGPROC is called with; for a command, First is the control id.
enum TGlyfixMessage : unsigned {
    msgGlyfixInit = 1,
    msgGlyfixClose = 2,
    msgGlyfixCommand = 3,
};

// Builds the dialog for the tool in Folder (X) and sends it the
// initialisation message; not yet shown.
GtkWidget* GlyfixCreateDialog(const std::string& folder);

// Returns true for the initialisation, close and command messages, false for
// every other one. Close and button 1012 destroy the dialog and leave the main
// loop when one runs.
gboolean DLGPROC(GtkWidget* window, unsigned message, uintptr_t first, intptr_t second);

// The control with Id (the window itself for 1000); nullptr for none or
// after the dialog is gone.
GtkWidget* GlyfixControl(int id);
// The text of an edit, button, label or group box.
std::string GlyfixControlText(int id);

// Replaces the GTK message boxes and starter (nullptr restores them).
void GlyfixSetUser(TGlyfixUser* user);

// The GTK starter: the dialog takes no input while the child runs; the main
// loop goes on, so the window still draws, and a child watch reaps the child
// and makes the dialog sensitive again. Nothing happens when it cannot start.
void GlyfixStartAndWatch(const std::string& program, const std::vector<std::string>& arguments);

// The open-file dialog of button 1003, not yet run: its title, filters and
// initial name. The caller destroys it.
GtkWidget* GlyfixMakeChooser();
// What confirming the chooser does: the name goes into 1002 and 1013 is
// enabled.
void GlyfixAcceptChosen(const std::string& file);
