#pragma once
// How this run of the runtime was started: written once by the main form
// while it is created, read by every layer afterwards (save folder, test-play
// keys, logo and title, battle test). GamePath itself is kept by the asset
// lookup.
#include <string>

extern std::string GameFolderName;
extern bool BattleTestMode;
extern bool TestPlayMode;
extern bool ShowLogo;
extern bool ShowTitleScreen;
extern bool ExeReadOnly;
