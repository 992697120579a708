#pragma once
// The user's folders on Linux: the XDG config folder (where the values a
// Windows program keeps under its user registry key live), documents,
// desktop and the temporary folder. Every result ends in '/'.
#include <string>

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string GetConfigFolder();
// XDG_DOCUMENTS_DIR of the user-dirs file; raises EVornError when the user
// has none or it does not exist.
std::string GetDocumentsFolder();
// XDG_DESKTOP_DIR, else $HOME/Desktop when it exists, else $HOME.
std::string GetDesktopFolder();
// $TMPDIR when it names a folder, else /tmp.
std::string GetTempDirectory();
