#include "demo/game_globals.hpp"

namespace demo {

namespace {
GameGlobals& state() {
    static GameGlobals globals;
    return globals;
}
} // namespace

GameGlobals& global() { return state(); }

void global_reset() { state() = GameGlobals(); }

} // namespace demo
