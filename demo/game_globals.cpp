#include "demo/game_globals.hpp"

#include "demo/effects/particle_presets.hpp"

namespace demo {

namespace {
GameGlobals& state() {
    static GameGlobals globals;
    return globals;
}
} // namespace

GameGlobals& global() { return state(); }

void global_reset() {
    state() = GameGlobals();
    particle_presets_reset();
}

} // namespace demo
