#pragma once
// The outside archive library that the runtime loaded at start-up and never
// called. No such library exists on Linux, so nothing is loaded; the handle
// and entry stay empty, which changes nothing for any caller.
bool LhaLibraryLoaded();
void* LhaEntry();
