#pragma once

#include <array>
#include <string>

#include <epoxy/gl.h>

#include "engine/gpu/backend/gl_cache.hpp"
#include "engine/gpu/gpu_state.hpp"

struct SDL_Window;

namespace gm::detail {

// Where draws go: a framebuffer and its size in pixels.
struct RenderTarget {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

// The current matrices as the last draw found them, with the products the
// programs are fed, so that the products are formed once per change and not
// once per draw or per program.
struct MatrixFeed {
    std::array<float, 80> matrices{}; // view, projection, world, world-view, world-view-projection
    std::uint64_t version = 0;        // bumped at every change; 0 before the first draw
};

// The context and the objects every draw shares. There is one per process,
// alive between gpu_startup and gpu_shutdown.
struct GpuDevice {
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool headless = false;
    int width = 0;
    int height = 0;
    double mouse_x = 0.0;
    double mouse_y = 0.0;

    // The back buffer: draws with no surface target land here, top row first
    // like a surface, and gpu_present flips it into the window.
    GLuint back_framebuffer = 0;
    GLuint back_colour = 0;
    GLuint back_depth = 0;

    // Bound wherever a draw has no valid texture: opaque white.
    GLuint white_texture = 0;

    // One sampler object per texture stage, holding that stage's state.
    std::array<GLuint, gpu_texture_stages> samplers{};
    std::array<GpuSamplerState, gpu_texture_stages> samplers_sent{};
    std::array<bool, gpu_texture_stages> samplers_valid{};
    std::uint64_t samplers_revision = 0; // of the state last sent

    MatrixFeed matrix_feed;

    GlCache cache;
};

// Null when no context is up.
GpuDevice* gpu_device_if_started();
// The device; a gm::Error naming `caller` when no context is up.
GpuDevice& gpu_device(const char* caller);

// Makes (or resizes) a colour texture with a depth-stencil renderbuffer and
// a framebuffer holding both. Existing names are reused.
void make_colour_depth_target(int width, int height, GLuint& framebuffer, GLuint& colour, GLuint& depth);
void delete_colour_depth_target(GLuint& framebuffer, GLuint& colour, GLuint& depth);

// Reads a target's pixels, top row first, RGBA8.
void read_target_pixels(GLuint framebuffer, int x, int y, int width, int height, unsigned char* out);

// Sends the sampler state of every stage that changed since the last draw.
void flush_samplers(GpuDevice& device);

// Module lifetimes, run by gpu_startup and gpu_shutdown in this order.
void shaders_startup();
void surfaces_startup();
void draw_startup();
void draw_shutdown();
void fonts_shutdown();
void textures_shutdown();
void surfaces_shutdown();
void vertex_submit_shutdown();
void shaders_shutdown();

// The framebuffer and size that draws go to now.
RenderTarget current_render_target();
RenderTarget current_render_target(const GpuDevice& device);

// Reports a message once per distinct text, for draws that are skipped.
void warn_once(const std::string& message);

} // namespace gm::detail
