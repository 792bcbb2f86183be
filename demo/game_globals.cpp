/*
 * Hands out the globals held in the run's one DemoState.
 */
#include "demo/game_globals.hpp"

#include "demo/demo_state.hpp"

namespace demo {

GameGlobals& global() { return demo_state().globals; }

} // namespace demo
