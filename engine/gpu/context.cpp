#include "engine/gpu/context.hpp"

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include <SDL.h>

#include "engine/core/debug.hpp"
#include "engine/core/error.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/backend/png_write.hpp"

namespace gm {
namespace {

// Never destroyed, so that resources freed during static teardown can still
// ask whether a context is up.
std::unique_ptr<detail::GpuDevice>& device_slot() {
    static auto* instance = new std::unique_ptr<detail::GpuDevice>;
    return *instance;
}

bool wants_headless(const GpuConfig& config) {
    if (config.headless)
        return true;
    if (const char* flag = std::getenv("QIRNO_HEADLESS"); flag && std::string(flag) == "1")
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

void make_samplers(detail::GpuDevice& device) {
    glCreateSamplers(gpu_texture_stages, device.samplers.data());
    device.samplers_valid.fill(false);
}

void set_default_vertex_inputs() {
    // Inputs a format does not feed read these constants: colours white,
    // everything else zero with w = 1.
    GLint count = 16;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    for (GLint i = 0; i < count; ++i)
        glVertexAttrib4f(static_cast<GLuint>(i), 0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

namespace detail {

GpuDevice* gpu_device_if_started() { return device_slot().get(); }

GpuDevice& gpu_device(const char* caller) {
    if (!device_slot())
        throw Error(std::string(caller) + ": no graphics context (gpu_startup was not called)");
    return *device_slot();
}

void make_colour_depth_target(int width, int height, GLuint& framebuffer, GLuint& colour, GLuint& depth) {
    if (colour)
        glDeleteTextures(1, &colour);
    if (depth)
        glDeleteRenderbuffers(1, &depth);
    glCreateTextures(GL_TEXTURE_2D, 1, &colour);
    glTextureStorage2D(colour, 1, GL_RGBA8, width, height);
    glTextureParameteri(colour, GL_TEXTURE_MAX_LEVEL, 0);
    glCreateRenderbuffers(1, &depth);
    glNamedRenderbufferStorage(depth, GL_DEPTH24_STENCIL8, width, height);
    if (!framebuffer)
        glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colour, 0);
    glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw Error("render target " + std::to_string(width) + "x" + std::to_string(height) +
                    " is incomplete (status " + std::to_string(status) + ")");
}

void delete_colour_depth_target(GLuint& framebuffer, GLuint& colour, GLuint& depth) {
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    if (colour)
        glDeleteTextures(1, &colour);
    if (depth)
        glDeleteRenderbuffers(1, &depth);
    framebuffer = colour = depth = 0;
}

void read_target_pixels(GLuint framebuffer, int x, int y, int width, int height, unsigned char* out) {
    // Row 0 in memory is the top row of the picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    GpuDevice& device = gpu_device("read pixels");
    device.cache.bind_framebuffer(framebuffer);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void flush_samplers(GpuDevice& device) {
    if (device.samplers_revision == gpu_sampler_revision())
        return;
    device.samplers_revision = gpu_sampler_revision();
    const auto& wanted = gpu_current_state().samplers;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (device.samplers_valid[i] && device.samplers_sent[i] == wanted[i])
            continue;
        const GpuSamplerState& s = wanted[i];
        const GLuint sampler = device.samplers[i];
        const bool mips = s.mip_enable == mip_on;
        const bool linear_mips = s.mip_filter != tf_point;
        GLenum min = s.filter ? GL_LINEAR : GL_NEAREST;
        if (mips)
            min = s.filter ? (linear_mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                           : (linear_mips ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, s.filter ? GL_LINEAR : GL_NEAREST);
        const GLint wrap = s.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, static_cast<float>(s.mip_bias));
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s.min_mip));
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, static_cast<float>(s.max_mip));
        if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
            epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
            const float aniso = (mips && s.mip_filter == tf_anisotropic) ? static_cast<float>(s.max_aniso) : 1.0f;
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
        }
        device.samplers_sent[i] = s;
        device.samplers_valid[i] = true;
    }
}

void warn_once(const std::string& message) {
    static std::set<std::string> said;
    if (said.insert(message).second)
        show_debug_message(message);
}

} // namespace detail

void gpu_startup(const GpuConfig& config) {
    if (device_slot())
        throw Error("gpu_startup: the graphics context is already started (one per process)");
    if (config.width <= 0 || config.height <= 0)
        throw Error("gpu_startup: window size " + std::to_string(config.width) + "x" +
                    std::to_string(config.height) + " is not positive");
    auto device = std::make_unique<detail::GpuDevice>();
    device->headless = wants_headless(config);
    if (device->headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw Error(std::string("gpu_startup: SDL video failed: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags = SDL_WINDOW_OPENGL | (device->headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    device->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      config.width, config.height, flags);
    if (!device->window) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("gpu_startup: no window: " + why);
    }
    device->context = SDL_GL_CreateContext(device->window);
    if (!device->context || epoxy_gl_version() < 45) {
        const std::string why = device->context ? "the driver gives OpenGL " + std::to_string(epoxy_gl_version())
                                                : std::string(SDL_GetError());
        if (device->context)
            SDL_GL_DeleteContext(device->context);
        SDL_DestroyWindow(device->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("gpu_startup: no OpenGL 4.5 core context: " + why);
    }
    SDL_GL_SetSwapInterval(device->headless ? 0 : 1);
    device->width = config.width;
    device->height = config.height;

    // Depth runs 0 to 1 as in Direct3D. Row 0 of every target (the first row
    // in memory, texture v = 0) is the top of the picture, and clip y = -1
    // lands on it: the engine's 2D views and the library's cameras (which
    // negate the vertical scale) rely on that.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_DITHER);
    glDisable(GL_FRAMEBUFFER_SRGB);
    set_default_vertex_inputs();
    detail::make_colour_depth_target(device->width, device->height, device->back_framebuffer, device->back_colour,
                                     device->back_depth);
    const unsigned char white[4] = {255, 255, 255, 255};
    glCreateTextures(GL_TEXTURE_2D, 1, &device->white_texture);
    glTextureStorage2D(device->white_texture, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(device->white_texture, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    make_samplers(*device);
    device_slot() = std::move(device);

    detail::gpu_reset_state();
    try {
        detail::shaders_startup();
        detail::surfaces_startup();
        detail::draw_startup();
    } catch (...) {
        gpu_shutdown();
        throw;
    }
}

void gpu_shutdown() {
    auto& slot = device_slot();
    if (!slot)
        return;
    detail::draw_shutdown();
    detail::fonts_shutdown();
    detail::textures_shutdown();
    detail::surfaces_shutdown();
    detail::vertex_submit_shutdown();
    detail::shaders_shutdown();
    detail::GpuDevice& d = *slot;
    glDeleteSamplers(gpu_texture_stages, d.samplers.data());
    glDeleteTextures(1, &d.white_texture);
    detail::delete_colour_depth_target(d.back_framebuffer, d.back_colour, d.back_depth);
    SDL_GL_DeleteContext(d.context);
    SDL_DestroyWindow(d.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    slot.reset();
}

bool gpu_is_started() { return device_slot() != nullptr; }
bool gpu_is_headless() { return device_slot() && device_slot()->headless; }

int window_get_width() { return device_slot() ? device_slot()->width : 0; }
int window_get_height() { return device_slot() ? device_slot()->height : 0; }

void window_set_size(int width, int height) {
    auto& d = detail::gpu_device("window_set_size");
    if (width <= 0 || height <= 0)
        throw Error("window_set_size: size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not positive");
    SDL_SetWindowSize(d.window, width, height);
    d.width = width;
    d.height = height;
    detail::make_colour_depth_target(width, height, d.back_framebuffer, d.back_colour, d.back_depth);
}

namespace {

// The device with its mouse position brought up to date from the window;
// headless, the position is whatever window_mouse_set last made it.
detail::GpuDevice* device_with_mouse() {
    auto* d = detail::gpu_device_if_started();
    if (d && !d->headless) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        d->mouse_x = x;
        d->mouse_y = y;
    }
    return d;
}

} // namespace

double window_mouse_get_x() {
    const auto* d = device_with_mouse();
    return d ? d->mouse_x : 0.0;
}

double window_mouse_get_y() {
    const auto* d = device_with_mouse();
    return d ? d->mouse_y : 0.0;
}

void window_mouse_set(double x, double y) {
    auto& d = detail::gpu_device("window_mouse_set");
    d.mouse_x = x;
    d.mouse_y = y;
    if (!d.headless)
        SDL_WarpMouseInWindow(d.window, static_cast<int>(x), static_cast<int>(y));
}

void gpu_present() {
    auto& d = detail::gpu_device("gpu_present");
    if (d.headless)
        return;
    d.cache.bind_framebuffer(0);
    // row 0 of the back buffer is the top: flip it into GL's bottom-up window
    glBlitNamedFramebuffer(d.back_framebuffer, 0, 0, 0, d.width, d.height, 0, d.height, d.width, 0,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(d.window);
}

bool screen_save(const std::string& path) {
    auto& d = detail::gpu_device("screen_save");
    std::vector<unsigned char> pixels(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 4);
    detail::read_target_pixels(d.back_framebuffer, 0, 0, d.width, d.height, pixels.data());
    return detail::write_png(path, d.width, d.height, pixels.data());
}

} // namespace gm
