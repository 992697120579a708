#pragma once
// The menu's status and party order screens.
#include "VORN_RT/scenes/GameWindows.h"

class TVyrStatusViewWindow : public TVyrWindow {};

class TVyrSortWindow : public TVyrWindow {};
