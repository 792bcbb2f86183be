/*
 * Starts and stops the graphics layer and passes window-level requests to the device and the
 * platform. gpu_startup picks the device, stores it in the shared graphics state, resets the GPU
 * state and then runs graphics_startup; gpu_shutdown undoes this in reverse. A stored device is
 * what counts as started. Calls that act on the device fetch it through gpu_device first, while
 * the size and mouse getters answer 0 when nothing is started.
 */
#include "engine/gpu/context.hpp"

#include <memory>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/core/image_codec.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/null_device.hpp"
#include "engine/gpu/recording_device.hpp"
#include "engine/gpu/graphics_startup.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"

namespace gm {
namespace {

// Opens the platform's window with its OpenGL 4.5 core context current, and
// the GL device on it.
std::unique_ptr<detail::Device> open_window(const GpuConfig& config, detail::Window& w) {
    platform_window_open(config, "gpu_startup");
    // Set as soon as the window is open, so that close() in the handler below really closes it.
    w.owns_platform_window = true;
    w.headless = platform_is_headless();
    try {
        return std::make_unique<detail::GlDevice>(config.width, config.height);
    } catch (const Error& e) {
        // No device has been stored yet, so after this failure gpu_startup can be called again.
        w.close();
        throw Error(std::string("gpu_startup: no OpenGL 4.5 core context: ") + e.what());
    }
}

} // namespace

namespace detail {

void Window::close() {
    // The flag makes a second close harmless and skips the platform call for the null device,
    // which opened no window.
    if (owns_platform_window)
        platform_window_close();
    owns_platform_window = false;
}

} // namespace detail

void gpu_startup(const GpuConfig& config) {
    auto& state = detail::graphics_state();
    if (state.device)
        throw Error("gpu_startup: the graphics context is already started (one per process)");
    if (config.width <= 0 || config.height <= 0)
        throw Error("gpu_startup: window size " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                    " is not positive");
    detail::Window& w = state.window;
    w.width = config.width;
    w.height = config.height;
    if (config.device == GpuDeviceKind::null) {
        w.headless = true;
        // The null device is always wrapped in a recorder, whereas the GL device is wrapped only
        // for recorded_gl.
        state.device = std::make_unique<detail::RecordingDevice>(std::make_unique<detail::NullDevice>());
    } else {
        auto device = open_window(config, w);
        if (config.device == GpuDeviceKind::recorded_gl)
            device = std::make_unique<detail::RecordingDevice>(std::move(device));
        state.device = std::move(device);
    }
    detail::gpu_reset_state();
    try {
        detail::graphics_startup();
    } catch (...) {
        // gpu_shutdown returns early without a device, so the device has to be stored before
        // graphics_startup for this clean-up to work.
        gpu_shutdown();
        throw;
    }
}

void gpu_shutdown() {
    auto& state = detail::graphics_state();
    if (!state.device)
        return;
    // Graphics objects go first, while the device still exists, and the device goes before the
    // window whose context it uses.
    detail::graphics_shutdown();
    state.device.reset();
    state.window.close();
}

bool gpu_is_started() { return detail::gpu_device_if_started() != nullptr; }
bool gpu_is_headless() { return gpu_is_started() && detail::graphics_state().window.headless; }

int window_get_width() { return gpu_is_started() ? detail::graphics_state().window.width : 0; }
int window_get_height() { return gpu_is_started() ? detail::graphics_state().window.height : 0; }

void window_set_size(int width, int height) {
    detail::Device& device = detail::gpu_device("window_set_size");
    if (width <= 0 || height <= 0)
        throw Error("window_set_size: size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not positive");
    // Pending 2D drawing has to go out before the back buffer changes size.
    detail::flush_2d();
    detail::Window& w = detail::graphics_state().window;
    if (w.owns_platform_window)
        platform_window_set_size(width, height);
    w.width = width;
    w.height = height;
    device.resize_back_buffer(width, height);
}

// The platform keeps the mouse as the last event pump (or window_mouse_set)
// left it; headless, only window_mouse_set moves it.
double window_mouse_get_x() { return gpu_is_started() ? platform_mouse_x() : 0.0; }
double window_mouse_get_y() { return gpu_is_started() ? platform_mouse_y() : 0.0; }

void window_mouse_set(double x, double y) {
    detail::gpu_device("window_mouse_set");
    platform_window_mouse_set(x, y);
}

void gpu_present() {
    detail::Device& device = detail::gpu_device("gpu_present");
    // Comes before the headless return, so pending drawing reaches the back buffer even when
    // nothing is shown.
    detail::flush_2d();
    detail::Window& w = detail::graphics_state().window;
    if (w.headless)
        return;
    device.present();
    platform_window_swap();
}

bool screen_save(const std::string& path) {
    detail::Device& device = detail::gpu_device("screen_save");
    const detail::Window& w = detail::graphics_state().window;
    // Four bytes per pixel, so 640 by 360 takes 921600 bytes. Widening before the multiplication
    // keeps the product out of int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height) * 4);
    // Without this flush the picture would lack 2D drawing still pending.
    detail::flush_2d();
    device.read_pixels(detail::GpuTargetId{}, 0, 0, w.width, w.height, pixels.data());
    return detail::image_write_png(path, w.width, w.height, pixels.data());
}

} // namespace gm
