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

GraphicsState::GraphicsState() : serial(next_serial++) {}

GraphicsState::~GraphicsState() { torn_down = true; }

GraphicsState& graphics_state() {
    auto& s = slot();
    if (!s)
        s.emplace();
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
    s.emplace();
}

Device& gpu_device(const char* caller) {
    Device* device = graphics_state().device.get();
    if (!device)
        throw Error(std::string(caller) + ": no graphics context (gpu_startup was not called)");
    return *device;
}

Device* gpu_device_if_started() { return graphics_state().device.get(); }

} // namespace gm::detail
