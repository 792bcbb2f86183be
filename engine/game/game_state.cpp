#include "engine/game/game_state.hpp"

namespace gm::detail {

void game_release(GameState& state) {
    // the order lists point into the tables, so they go first
    state.order.clear();
    for (auto& list : state.handlers) list.clear();
    state.created.clear();
    state.armed.clear();
    state.instances.clear();
    state.graveyard.clear();
}

} // namespace gm::detail
