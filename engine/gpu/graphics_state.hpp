#pragma once

// Everything the graphics layer keeps between calls, in one place. Members
// are made top to bottom and torn down bottom to top: the device, made last
// by gpu_startup, goes first and takes every GPU object with it; the
// CPU-side objects (vertex buffers, formats, sprites' texture records,
// surfaces' sizes) follow. The window and its context belong to the
// platform, which the engine state tears down after this.

#include <cstdint>
#include <memory>

#include "engine/gpu/device.hpp"
#include "engine/gpu/graphics_registries.hpp"

namespace gm::detail {

// The back buffer's size and the platform window it is shown in, when the
// device has one (the null device has none).
struct Window {
    bool owns_platform_window = false;
    bool headless = false;
    int width = 0; // pixels
    int height = 0;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Closes the platform window if this state opened it. A process that
    // never called gpu_shutdown leaves it to the platform's own teardown.
    void close();
};

struct GraphicsState {
    GraphicsState();
    ~GraphicsState();
    GraphicsState(const GraphicsState&) = delete;
    GraphicsState& operator=(const GraphicsState&) = delete;

    // Differs from every earlier graphics state of the run, so that a
    // sprite's texture slot made under one is not taken for one of another.
    std::uint64_t serial = 0;

    RecorderLog recorder;
    GpuStateStore gpu_state;
    VertexFormatRegistry formats;
    Pool<VertexBufferRecord> vertex_buffers{"vertex buffer"};
    // The buffer last looked up by id, as a loop of draws submits one buffer
    // again and again; cleared when that buffer is deleted.
    std::int64_t last_vertex_buffer_id = -1;
    VertexBufferRecord* last_vertex_buffer = nullptr;
    CameraRegistry cameras;
    TextureRegistry textures;
    SurfaceRegistry surfaces;
    FontRegistry fonts;
    ShaderRegistry shaders;
    DrawState draw;
    Window window;
    // Null while no context is up.
    std::unique_ptr<Device> device;
};

// The graphics state, part of the engine state, made at the first call.
// `current_graphics_state` points at it while it exists, so that the dozen
// look-ups of every draw cost a load each rather than a call and a guard.
extern GraphicsState* current_graphics_state;
GraphicsState& make_graphics_state();
inline GraphicsState& graphics_state() {
    GraphicsState* state = current_graphics_state;
    return state ? *state : make_graphics_state();
}
// Null while no graphics state exists, and from the start of its teardown
// on, for destructors of objects that outlive it (sprites free their
// textures from the engine core's teardown, which comes after it).
inline GraphicsState* graphics_state_if_alive() { return current_graphics_state; }

// Null when no context is up.
inline Device* gpu_device_if_started() { return graphics_state().device.get(); }
// The device; a gm::Error naming `caller` when no context is up.
[[noreturn]] void throw_no_device(const char* caller);
inline Device& gpu_device(const char* caller) {
    Device* device = gpu_device_if_started();
    if (!device)
        throw_no_device(caller);
    return *device;
}

// Sends the 2D draws batched so far, before anything that would see or
// change what they draw.
void flush_2d_batch();
inline void flush_2d() {
    if (graphics_state().draw.batch.open)
        flush_2d_batch();
}

} // namespace gm::detail
