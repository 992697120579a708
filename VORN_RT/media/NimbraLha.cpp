/*
 * Fixed answers for callers: no library loaded, and a null entry.
 */
#include "VORN_RT/media/NimbraLha.h"

bool LhaLibraryLoaded() { return false; }

void* LhaEntry() { return nullptr; }
