#include "engine/gpu/graphics_state.hpp"

#include <optional>

#include "engine/core/error.hpp"
#include "engine/gpu/context.hpp"

namespace gm::detail {
namespace {

std::uint64_t next_serial = 1;
// Plain flags, so that they can still be read after the state is gone.
bool torn_down = false;

std::optional<GraphicsState>& slot() {
    static std::optional<GraphicsState> instance;
    return instance;
}

} // namespace

GraphicsState* current_graphics_state = nullptr;

GraphicsState::GraphicsState() : serial(next_serial++) {}

GraphicsState::~GraphicsState() {
    torn_down = true;
    current_graphics_state = nullptr;
}

GraphicsState& make_graphics_state() {
    auto& s = slot();
    if (!s) {
        s.emplace();
        current_graphics_state = &*s;
    }
    return *s;
}

GraphicsState* graphics_state_if_alive() {
    if (torn_down)
        return nullptr;
    return &graphics_state();
}

void graphics_state_reset() {
    gpu_shutdown();
    auto& s = slot();
    s.reset();
    torn_down = false;
    make_graphics_state();
}

void throw_no_device(const char* caller) {
    throw Error(std::string(caller) + ": no graphics context (gpu_startup was not called)");
}

} // namespace gm::detail
