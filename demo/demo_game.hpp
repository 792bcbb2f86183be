#pragma once

// The demo game as the engine's runtime sees it: its objects and rooms.

namespace demo {

// Registers the game's objects (in the order of their object indices) and
// its rooms, and adds its asset manifest. Once per engine start.
void demo_register();

} // namespace demo
