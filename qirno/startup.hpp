#pragma once

// Creates the library's global state, folder by folder in the library's
// order. The game runs it once, before its first room; later calls do
// nothing, so the state made by the first stays.
void qirno_startup();

// Undoes qirno_startup(): runs each folder's shutdown in the reverse order,
// releasing the engine resources the library holds (the debug vertex buffer,
// cached vertex formats, buffers of pending loads) and forgetting every
// registration, so the library is as a fresh process finds it. A later
// qirno_startup() starts it again. Library objects still held elsewhere stay
// readable, but the engine resources listed above are gone.
void qirno_shutdown();
