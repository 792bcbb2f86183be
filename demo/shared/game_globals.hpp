#pragma once

// The game's globals, which the controller resets at the start of every
// game, and the game's clock that the game speed drives. The kills of a game
// are the engine's own global score (gm::score()); what the run makes once
// is in demo/shared/run_objects.hpp.

namespace demo {

struct GameGlobals {
    // True by day. OInit picks it at random; every OSky Create inverts it.
    bool day = false;
    // 1 while the game runs, 0 while it is paused. Only the player's Step
    // writes it; what moves with the game reads it or the game time below.
    double gameSpeed = 1.0;
    // The time bonus of the current game, in whole seconds.
    double scoreBonus = 0.0;
};

// The globals of the running demo (demo/shared/demo_state.hpp).
GameGlobals& global();

// ---- game time: this frame's length scaled by the game speed -------------
// What pauses with the game advances by these, so all are 0 while paused.
double game_delta_microseconds();
double game_delta_milliseconds();
double game_delta_seconds();
// In frames of the game's target speed (gm::game_get_speed): 1 for a frame
// of the nominal length.
double game_delta_frames();

// ---- real time: what goes on while the game is paused --------------------
// This frame's length, unscaled (the eye adapting to the light).
double real_delta_microseconds();
// The engine's clock since start (gm::current_time()), in milliseconds: a
// dropped gun's bobbing, the blinking texts. Alarms count frames, paused or
// not, of their own accord.
double real_time_milliseconds();

} // namespace demo
