#include "engine/platform/platform_state.hpp"

#include "engine/platform/window.hpp"

namespace gm::detail {
namespace {

PlatformState fresh_state() {
    PlatformState state;
    state.frame_real = std::chrono::steady_clock::now();
    return state;
}

} // namespace

PlatformState& platform_state() {
    static PlatformState state = fresh_state();
    return state;
}

void platform_reset() {
    platform_window_close();
    platform_state() = fresh_state();
}

} // namespace gm::detail
