#include "engine/gpu/context.hpp"

#include <cstdlib>
#include <memory>
#include <vector>

#include <SDL.h>

#include "engine/core/error.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/backend/png_write.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"
#include "engine/gpu/graphics_startup.hpp"

namespace gm {
namespace {

bool wants_headless(const GpuConfig& config) {
    if (config.headless)
        return true;
    if (const char* flag = std::getenv("QIRNO_HEADLESS"); flag && std::string(flag) == "1")
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

// Every SDL call of the graphics layer is in the functions below.

void close_window(detail::Window& w) {
    if (w.context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w.context));
    if (w.handle) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(w.handle));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    w.handle = nullptr;
    w.context = nullptr;
}

// Opens the window with an OpenGL 4.5 core context current, and the GL
// device on it.
std::unique_ptr<detail::Device> open_window(const GpuConfig& config, detail::Window& w) {
    if (w.headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw Error(std::string("gpu_startup: SDL video failed: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags = SDL_WINDOW_OPENGL | (w.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          config.width, config.height, flags);
    if (!window) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("gpu_startup: no window: " + why);
    }
    w.handle = window;
    w.context = SDL_GL_CreateContext(window);
    if (!w.context) {
        const std::string why = SDL_GetError();
        close_window(w);
        throw Error("gpu_startup: no OpenGL 4.5 core context: " + why);
    }
    SDL_GL_SetSwapInterval(w.headless ? 0 : 1);
    try {
        return std::make_unique<detail::GlDevice>(config.width, config.height);
    } catch (const Error& e) {
        close_window(w);
        throw Error(std::string("gpu_startup: no OpenGL 4.5 core context: ") + e.what());
    }
}

void resize_window(detail::Window& w, int width, int height) {
    if (w.handle)
        SDL_SetWindowSize(static_cast<SDL_Window*>(w.handle), width, height);
}

void swap_window(detail::Window& w) {
    if (w.handle)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(w.handle));
}

// The mouse brought up to date from a shown window; headless, the position
// is whatever window_mouse_set last made it.
void read_mouse(detail::Window& w) {
    if (w.headless || !w.handle)
        return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    w.mouse_x = x;
    w.mouse_y = y;
}

void warp_mouse(detail::Window& w, double x, double y) {
    if (!w.headless && w.handle)
        SDL_WarpMouseInWindow(static_cast<SDL_Window*>(w.handle), static_cast<int>(x), static_cast<int>(y));
}

} // namespace

namespace detail {

Window::~Window() { close_window(*this); }

} // namespace detail

void gpu_startup(const GpuConfig& config) {
    auto& state = detail::graphics_state();
    if (state.device)
        throw Error("gpu_startup: the graphics context is already started (one per process)");
    if (config.width <= 0 || config.height <= 0)
        throw Error("gpu_startup: window size " + std::to_string(config.width) + "x" +
                    std::to_string(config.height) + " is not positive");
    detail::Window& w = state.window;
    w.width = config.width;
    w.height = config.height;
    if (config.device == GpuDeviceKind::null) {
        w.headless = true;
        state.device = std::make_unique<detail::RecordingDevice>();
    } else {
        w.headless = wants_headless(config);
        auto device = open_window(config, w);
        if (config.device == GpuDeviceKind::recorded_gl)
            device = std::make_unique<detail::RecordingDevice>(std::move(device));
        state.device = std::move(device);
    }
    detail::gpu_reset_state();
    try {
        detail::graphics_startup();
    } catch (...) {
        gpu_shutdown();
        throw;
    }
}

void gpu_shutdown() {
    auto& state = detail::graphics_state();
    if (!state.device)
        return;
    detail::graphics_shutdown();
    state.device.reset();
    close_window(state.window);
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
    detail::flush_2d();
    detail::Window& w = detail::graphics_state().window;
    resize_window(w, width, height);
    w.width = width;
    w.height = height;
    device.resize_back_buffer(width, height);
}

double window_mouse_get_x() {
    if (!gpu_is_started())
        return 0.0;
    detail::Window& w = detail::graphics_state().window;
    read_mouse(w);
    return w.mouse_x;
}

double window_mouse_get_y() {
    if (!gpu_is_started())
        return 0.0;
    detail::Window& w = detail::graphics_state().window;
    read_mouse(w);
    return w.mouse_y;
}

void window_mouse_set(double x, double y) {
    detail::gpu_device("window_mouse_set");
    detail::Window& w = detail::graphics_state().window;
    w.mouse_x = x;
    w.mouse_y = y;
    warp_mouse(w, x, y);
}

void gpu_present() {
    detail::Device& device = detail::gpu_device("gpu_present");
    detail::flush_2d();
    detail::Window& w = detail::graphics_state().window;
    if (w.headless)
        return;
    device.present();
    swap_window(w);
}

bool screen_save(const std::string& path) {
    detail::Device& device = detail::gpu_device("screen_save");
    const detail::Window& w = detail::graphics_state().window;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height) * 4);
    detail::flush_2d();
    device.read_pixels(detail::GpuTargetId{}, 0, 0, w.width, w.height, pixels.data());
    return detail::write_png(path, w.width, w.height, pixels.data());
}

} // namespace gm
