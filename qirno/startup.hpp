#pragma once

// Creates the library's global state, folder by folder in the library's
// order (core, resources, model; math has no state), and makes each folder's
// registrations. The game runs it once, before its first room; later calls
// do nothing until qirno_shutdown(), so the state made by the first stays.
//
// A folder's state is also made on its first use (a test or a tool that
// never starts the library finds it empty), but registrations one folder
// makes with another (the model folder's ".qirno" with the resource manager)
// exist only once the registering folder has started: code that relies on
// them runs after qirno_startup().
void qirno_startup();

// Undoes qirno_startup(): runs each folder's shutdown in the reverse order,
// releasing the engine resources the library holds (the debug vertex buffer,
// cached vertex formats, buffers of pending loads) and forgetting every
// registration, so the library is as a fresh process finds it. A later
// qirno_startup() starts it again. Library objects still held elsewhere stay
// readable, but the engine resources listed above are gone.
void qirno_shutdown();
