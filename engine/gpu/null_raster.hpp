#pragma once

// The pixels of the null device. With no GPU it still keeps what clears and
// the engine's pass-through program leave on a target, so that a game that
// reads a surface back (a heightmap drawn onto one) sees what a driver would
// have drawn, and plays the same. Draws with any other program leave the
// pixels as they were: the null device cannot run a game's own shaders.
//
// The pass-through program is run as a driver runs it: position through
// world-view-projection, clipped to the view volume, rasterised at pixel
// centres with the top-left rule, vertex colour times the base texture
// (point or linear, clamped or repeated, level 0 only), the alpha test, fog,
// culling, the depth test and write, blending with the state's factors, and
// the colour write mask. Points and lines are not drawn, and a triangle
// reaching behind the eye (w <= 0 at a corner) is dropped rather than cut.
// The vertex stage runs at the draw; the pixels are filled when first needed
// (null_image.hpp).

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/gpu/device.hpp"
#include "engine/gpu/null_image.hpp"

namespace gm::detail {

class NullRaster {
public:
    NullRaster();
    ~NullRaster();

    void create_buffer(GpuBufferId buffer, const VertexLayoutDesc& layout, std::size_t capacity);
    void update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes, BufferWrite how);
    void destroy_buffer(GpuBufferId buffer);
    void create_texture(GpuTextureId texture, int width, int height);
    void upload_texture(GpuTextureId texture, const std::uint8_t* rgba);
    void destroy_texture(GpuTextureId texture);
    void create_target(GpuTargetId target, GpuTextureId colour, int width, int height);
    void destroy_target(GpuTargetId target);
    void resize_back_buffer(int width, int height);
    // Notes whether the program is the engine's pass-through one.
    void create_program(GpuProgramId program, const std::string& vertex_source, const std::string& fragment_source);
    void destroy_program(GpuProgramId program);
    void apply_state(const GpuState& state);
    void bind(const DrawBindings& bindings);
    void draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count);
    void clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth);
    // Rows from the top; pixels outside the target read as zeros.
    void read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out);

private:
    struct Buffer {
        VertexLayoutDesc layout;
        std::vector<std::uint8_t> bytes;
    };

    // The slot holding the target's or texture's current version; null when
    // there is none.
    std::shared_ptr<NullPixels>* slot_of_target(GpuTargetId target);
    std::shared_ptr<NullPixels>* slot_of_texture(GpuTextureId texture);
    NullVertex fetch(const Buffer& buffer, std::int64_t index) const;
    NullDrawJob job_for_state() const;

    std::unordered_map<std::int64_t, Buffer> buffers_;
    std::unordered_map<std::int64_t, std::shared_ptr<NullPixels>> textures_;
    std::unordered_map<std::int64_t, std::int64_t> target_colours_; // target -> its colour texture
    std::shared_ptr<NullPixels> back_;
    std::unordered_set<std::int64_t> passthrough_programs_;

    GpuState state_;
    GpuTargetId target_;
    int viewport_width_ = 0;
    int viewport_height_ = 0;
    bool passthrough_ = false;
    std::array<float, 80> matrices_{};
    GpuTextureId base_texture_;
};

} // namespace gm::detail
