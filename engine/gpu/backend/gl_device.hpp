#pragma once

// The device on OpenGL 4.5. It needs the context current on this thread for
// its whole life, and frees every GL object it made when destroyed.

#include <array>
#include <cstdint>

#include <epoxy/gl.h>

#include "engine/core/pool.hpp"
#include "engine/gpu/backend/gl_cache.hpp"
#include "engine/gpu/backend/gl_program.hpp"
#include "engine/gpu/device.hpp"

namespace gm::detail {

class GlDevice final : public Device {
public:
    // Sets up the context the engine's way (depth 0 to 1, row 0 on top, no
    // dithering) with a back buffer of the size. A gm::Error when the
    // driver gives less than OpenGL 4.5.
    GlDevice(int width, int height);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    GpuBufferId create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) override;
    void update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                       BufferWrite how) override;
    void destroy_buffer(GpuBufferId buffer) override;
    GpuTextureId create_texture(int width, int height, int levels) override;
    void upload_texture(GpuTextureId texture, const std::uint8_t* rgba) override;
    void destroy_texture(GpuTextureId texture) override;
    GpuTargetId create_target(int width, int height, GpuTextureId& colour) override;
    int max_texture_size() const override { return max_texture_size_; }
    void destroy_target(GpuTargetId target) override;
    void resize_back_buffer(int width, int height) override;
    GpuProgramId create_program(const std::string& vertex_source, const std::string& fragment_source,
                                std::string& log) override;
    void destroy_program(GpuProgramId program) override;
    int find_uniform(GpuProgramId program, const std::string& name) override;
    int sampler_stage(GpuProgramId program, const std::string& name) override;
    void set_uniform(GpuProgramId program, int location, std::span<const double> values, bool as_array,
                     std::vector<double>* sent, std::string* name) override;
    void set_uniform_element(GpuProgramId program, int location, const double* values, std::size_t count) override;
    void apply_state(const GpuState& state, std::uint64_t revision, std::uint64_t sampler_revision) override;
    void bind(const DrawBindings& bindings) override;
    void draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) override;
    void clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) override;
    void read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) override;
    void present() override;

    // For code that calls GL behind the device's back (benchmarks, tests):
    // the program's GL name, and the cache to invalidate afterwards.
    GLuint program_name(GpuProgramId program) const;
    GlCache& cache() { return cache_; }

private:
    struct Buffer {
        GLuint vbo = 0;
        GLuint vao = 0;
        std::size_t capacity = 0;
    };
    struct Target {
        GLuint framebuffer = 0;
        GLuint colour = 0;
        GLuint depth = 0;
        GpuTextureId colour_id; // none for the back buffer
    };

    void make_target(int width, int height, Target& target);
    void delete_target(Target& target);
    GLuint framebuffer_of(GpuTargetId target) const;
    GlProgram* program_of(GpuProgramId program);
    void flush_samplers(std::uint32_t stages);
    void feed_matrices(GlProgram& program, const MatrixFeed& feed);
    void feed_state_uniforms(GlProgram& program);
    // `sampled`: bit k when the program samples stage k
    void bind_textures(const DrawBindings& bindings, std::uint32_t sampled);

    Pool<Buffer> buffers_{"GPU buffer"};
    struct Texture {
        GLuint gl = 0;
        int width = 0;
        int height = 0;
        int levels = 1;
    };

    Pool<Texture> textures_{"GPU texture"};
    Pool<Target> targets_{"render target"};
    Pool<GlProgram> programs_{"GPU program"};

    // Draws with no surface target land here, top row first like a surface;
    // present flips it into the window.
    Target back_;
    int max_texture_size_ = 0;
    bool anisotropic_filtering_ = false;
    int back_width_ = 0;
    int back_height_ = 0;
    // Bound wherever a draw has no valid texture: opaque white.
    GLuint white_ = 0;

    // One sampler object per texture stage, holding that stage's state.
    std::array<GLuint, gpu_texture_stages> samplers_{};
    std::array<GpuSamplerState, gpu_texture_stages> samplers_sent_{};
    std::array<bool, gpu_texture_stages> samplers_valid_{};
    std::uint64_t samplers_revision_ = 0; // of the state last sent
    // The stages sent for that revision: a stage no program drawn since
    // samples keeps its old parameters until one does.
    std::uint32_t samplers_current_ = 0;

    // The settings of apply_state, for the uniforms that follow them.
    const GpuState* state_ = nullptr;
    std::uint64_t state_revision_ = 0;
    std::uint64_t sampler_revision_ = 0;

    // The program of the last bind and where it lives (items of a pool
    // never move), and the target the last bind made current with its
    // framebuffer: a loop of draws to one target with one program looks
    // neither up again while that framebuffer stays bound.
    GpuProgramId bound_program_id_;
    GlProgram* bound_program_ = nullptr;
    GpuTargetId bound_target_;
    GLuint bound_framebuffer_ = ~0u;
    // Likewise the buffer of the last draw with its vertex array.
    GpuBufferId drawn_buffer_;
    GLuint drawn_vao_ = ~0u;

    // What the texture stages hold: the caller's key and the cache's
    // generation at that time.
    std::uint64_t textures_key_ = 0;
    std::uint64_t textures_generation_ = ~0ull;

    GlCache cache_;
};

// The GL device under the current device (itself, or the one a recording
// device passes calls on to); null when there is none.
GlDevice* gl_device_if_started();

} // namespace gm::detail
