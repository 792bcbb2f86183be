/*
 * Hands out the score in the game state by reference, so callers can assign through it.
 */
#include "engine/game/score.hpp"

#include "engine/game/game_state.hpp"

namespace gm {

double& score() { return detail::game_state().score; }

} // namespace gm
