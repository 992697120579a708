// VORN_RT: plays the game in the folder this executable was started from.
//   VORN_RT [TestPlay|BattleTest] [HideTitle] [Window] [group background condition terrain]
#include "VORN_RT/scenes/GameMain.h"

int main(int argc, char** argv) { return RunGameMain(argc, argv); }
