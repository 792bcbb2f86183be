#pragma once

// Creates the library's global state, folder by folder in the library's
// order. The game runs it once, before its first room; later calls do
// nothing, so the state made by the first stays.
void qirno_startup();
