/*
 * Resets the platform in place, so references to its state stay valid.
 */
#include "engine/platform/platform_state.hpp"

namespace gm::detail {

void platform_reset() {
    PlatformState& state = platform_state();
    close_window(state);
    state = PlatformState();
}

} // namespace gm::detail
