#pragma once

#include <functional>

#include "engine/gpu/surface.hpp"

// The game on the real clock, in its window: frames one after another,
// each presented, until the window is closed or a quit signal came
// (engine/platform/quit_signals.hpp). The room must have been started
// (game_start); game_play ends it (game_end) before it returns.

namespace gm {

// Work around each frame, for a caller that scripts or watches the game:
// `before_frame` runs before the frame's pump (input it posts is read by
// that frame), `after_frame` once the frame is presented.
struct PlayHooks {
    std::function<void()> before_frame;
    std::function<void()> after_frame;
};

void game_play(const PlayHooks& hooks = {});

// One frame of the game drawn onto the application surface, cleared to
// `clear_colour` first, with every target the frame left set put back.
// Returns the surface; presenting it is the caller's.
Surface game_frame_on_application_surface(double clear_colour);

} // namespace gm
