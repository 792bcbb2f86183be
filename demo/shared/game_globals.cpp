/*
 * Scales the engine's frame length by the game speed. Every scaled unit is derived from the
 * microsecond reading, so a speed of 0 stops them all together, while the real-time readings
 * bypass it.
 */
#include "demo/shared/game_globals.hpp"

#include "demo/shared/demo_state.hpp"
#include "engine/gm.hpp"

namespace demo {

GameGlobals& global() { return demo_state().globals; }

double game_delta_microseconds() { return gm::delta_time() * global().gameSpeed; }
double game_delta_milliseconds() { return game_delta_microseconds() * 0.001; }
double game_delta_seconds() { return game_delta_microseconds() * 0.000001; }
double game_delta_frames() { return game_delta_microseconds() / gm::game_get_speed(gm::gamespeed_microseconds); }

double real_delta_microseconds() { return gm::delta_time(); }
double real_time_milliseconds() { return static_cast<double>(gm::current_time()); }

} // namespace demo
