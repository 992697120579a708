/*
 * Defines the start-up flags with the values they hold until set.
 */
#include "VORN_RT/data/RunFlags.h"

std::string GameFolderName;
bool BattleTestMode = false;
bool TestPlayMode = false;
bool ShowLogo = false;
bool ShowTitleScreen = true;
bool ExeReadOnly = false;
