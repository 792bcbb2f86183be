#pragma once

// The device with no GPU: no context, ids of its own (one counter for every
// kind, from 0), programs that build with no uniforms and no samplers, and
// only the pixels that clears and the engine's pass-through program leave on
// a target, so that a game that reads a surface back (a heightmap drawn onto
// one) sees what a driver would have drawn, and plays the same. Draws with
// any other program leave the pixels as they were: the null device cannot
// run a game's own shaders. The vertex stage runs at the draw
// (null_vertex_stage.hpp); the pixels are filled when first needed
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
#include "engine/gpu/null_vertex_stage.hpp"

namespace gm::detail {

// What the null device allows, the smallest size OpenGL 4.5 guarantees.
inline constexpr int null_texture_size_max = 16384;

class NullDevice final : public Device {
public:
    NullDevice();
    ~NullDevice() override;

    GpuBufferId create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) override;
    void update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                       BufferWrite how) override;
    void destroy_buffer(GpuBufferId buffer) override;
    GpuTextureId create_texture(int width, int height, int levels) override;
    void upload_texture(GpuTextureId texture, const std::uint8_t* rgba) override;
    void destroy_texture(GpuTextureId texture) override;
    GpuTargetId create_target(int width, int height, GpuTextureId& colour) override;
    int max_texture_size() const override { return null_texture_size_max; }
    void destroy_target(GpuTargetId target) override;
    void resize_back_buffer(int width, int height) override;
    // Builds whatever it is given; notes whether it is the pass-through program.
    GpuProgramId create_program(const std::string& vertex_source, const std::string& fragment_source,
                                std::string& log) override;
    void destroy_program(GpuProgramId program) override;
    int find_uniform(GpuProgramId, const std::string&) override { return -1; }
    int sampler_stage(GpuProgramId, const std::string&) override { return -1; }
    // No uniform exists, so nothing is sent.
    void set_uniform(GpuProgramId, int, std::span<const double>, bool, std::vector<double>*, std::string*) override {}
    void apply_state(const GpuState& state, std::uint64_t revision, std::uint64_t sampler_revision) override;
    void bind(const DrawBindings& bindings) override;
    void draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) override;
    void clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) override;
    // Rows from the top; pixels outside the target read as zeros.
    void read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) override;
    // There is no window to show the picture in.
    void present() override {}

    // The bytes the corners of every waiting draw hold, for inspection.
    std::size_t waiting_bytes() const;

private:
    struct Buffer {
        VertexLayoutDesc layout;
        std::vector<std::uint8_t> bytes;
    };

    std::int64_t next_id() { return next_id_++; }
    // The slot holding the target's or texture's current version; null when
    // there is none.
    std::shared_ptr<NullPixels>* slot_of_target(GpuTargetId target);
    std::shared_ptr<NullPixels>* slot_of_texture(GpuTextureId texture);

    std::int64_t next_id_ = 0;
    std::unordered_map<std::int64_t, Buffer> buffers_;
    std::unordered_map<std::int64_t, std::shared_ptr<NullPixels>> textures_;
    std::unordered_map<std::int64_t, std::int64_t> target_colours_; // target -> its colour texture
    std::shared_ptr<NullPixels> back_;
    std::unordered_set<std::int64_t> passthrough_programs_;

    // what apply_state and bind last set
    NullPipeline pipeline_;
    GpuTargetId target_;
    bool passthrough_ = false;
    GpuTextureId base_texture_;
};

} // namespace gm::detail
