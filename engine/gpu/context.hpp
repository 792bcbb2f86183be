#pragma once

#include "engine/platform/window.hpp"

namespace gm {

// Where the graphics layer's calls go. `null` opens no window and needs no
// context: read-backs give only what clears and the engine's pass-through
// program drew (engine/gpu/null_device.hpp), and the calls are recorded
// (engine/gpu/recording_device.hpp). `recorded_gl` records and draws.
enum class GpuDeviceKind { gl, recorded_gl, null };

// The window's size, title and headless choice, and the device.
struct GpuConfig : WindowConfig {
    GpuDeviceKind device = GpuDeviceKind::gl;
};

// Opens the window and its OpenGL 4.5 core context, compiles the programs of
// the asset manifest and sets the start-up GPU state. One context per
// process: a second call while started is a gm::Error, and so is a driver
// that cannot give a 4.5 core context.
void gpu_startup(const GpuConfig& config = {});
// Frees every GPU object and closes the window. Harmless when not started.
// CPU-side objects (vertex buffers, formats, sprites) stay, and get GPU
// copies again under a later context.
void gpu_shutdown();
bool gpu_is_started();
bool gpu_is_headless();

// The size of the window's drawing area in pixels.
int window_get_width();
int window_get_height();
// Resizes the window and the back buffer the draws go to.
void window_set_size(int width, int height);
// The mouse in window pixels. Headless, the last position set.
double window_mouse_get_x();
double window_mouse_get_y();
void window_mouse_set(double x, double y);

// Shows the back buffer in the window, flipped so that row 0 is on top.
// Headless, nothing is shown and the back buffer is kept for screen_save.
void gpu_present();
// Writes the back buffer (row 0 on top) to a PNG; false on failure.
bool screen_save(const std::string& path);

} // namespace gm
