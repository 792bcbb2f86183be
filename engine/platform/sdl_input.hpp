#pragma once

#include <cstdint>

#include "engine/platform/platform_state.hpp"

namespace gm::detail {

// The engine's key code for an SDL keycode (SDL_Keycode, the layout's key,
// so letters follow the user's keyboard layout); 0 for keys the engine has
// no code for. Both Enter keys give vk_enter.
int vk_from_sdl_keycode(std::int32_t keycode);
// The engine's mb_ code for an SDL button number; mb_none for others.
int mb_from_sdl_button(int button);

// Applies every event SDL has queued to the state. Needs the window open.
void drain_sdl_events(PlatformState& state);

} // namespace gm::detail
