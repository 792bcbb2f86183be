#include "engine/gpu/graphics_state.hpp"

#include "engine/core/error.hpp"

namespace gm::detail {
namespace {

// Counts on across engine shutdowns, so that a serial is never seen twice.
std::uint64_t next_serial = 1;

} // namespace

GraphicsState* current_graphics_state = nullptr;

GraphicsState::GraphicsState() : serial(next_serial++) { current_graphics_state = this; }

GraphicsState::~GraphicsState() {
    if (current_graphics_state == this)
        current_graphics_state = nullptr;
}

void throw_no_device(const char* caller) {
    throw Error(std::string(caller) + ": no graphics context (gpu_startup was not called)");
}

} // namespace gm::detail
