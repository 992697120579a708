#pragma once
// The menu's equipment screen.
#include "VORN_RT/scenes/GameWindows.h"

class TVyrEquipWindow : public TVyrWindow {};
