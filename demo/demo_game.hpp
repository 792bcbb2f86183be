#pragma once

// The demo game as the engine's runtime sees it: its objects and rooms.

namespace demo {

// Registers the game's objects (parents before children) and its rooms, adds
// its asset manifests and makes the data folder's parent the working folder,
// so that the game's "Data/..." paths resolve. Resets the game's globals.
// Once per engine start, after qirno_startup().
void demo_register();

} // namespace demo
