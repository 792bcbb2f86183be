/*
 * Keeps the setting in the shared platform state, from which platform_window_open applies it again
 * once SDL's video has started.
 */
#include "engine/platform/power.hpp"

#include <SDL.h>

#include "engine/platform/platform_state.hpp"

namespace gm {

void os_powersave_enable(bool enable) {
    detail::platform_state().powersave = enable;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (enable)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool os_powersave_is_enabled() { return detail::platform_state().powersave; }

} // namespace gm
