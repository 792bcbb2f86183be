#include "engine/gpu/draw_pipeline.hpp"

#include <cstring>

#include "engine/core/debug.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/graphics_state.hpp"

namespace gm::detail {
namespace {

// a * b for the engine's row-vector matrices (a applies first). Each row of
// the product is built as a sum of b's rows, so the four columns go
// through the vector lanes together; every element still sums its four
// products in order from 0, so the results are the textbook loop's.
void multiply(const float* a, const float* b, float* out) {
    for (int r = 0; r < 4; ++r) {
        float row[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const float scale = a[r * 4 + k];
            for (int c = 0; c < 4; ++c) row[c] += scale * b[k * 4 + c];
        }
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = row[c];
    }
}

// The current matrices, with the products formed again only when one of
// them changed. Compared bitwise, so that a change to -0 or to a NaN counts
// like any other, and a store of the same values changes nothing.
[[gnu::noinline]] const MatrixFeed& refresh_matrix_feed(MatrixFeed& feed, std::uint64_t revision) {
    feed.source_revision = revision;
    const auto& view = current_matrix(matrix_view);
    const auto& projection = current_matrix(matrix_projection);
    const auto& world = current_matrix(matrix_world);
    float* m = feed.matrices.data();
    if (feed.version != 0 && std::memcmp(m, view.data(), 64) == 0 && std::memcmp(m + 16, projection.data(), 64) == 0 &&
        std::memcmp(m + 32, world.data(), 64) == 0)
        return feed;
    std::memcpy(m, view.data(), 64);
    std::memcpy(m + 16, projection.data(), 64);
    std::memcpy(m + 32, world.data(), 64);
    multiply(world.data(), view.data(), m + 48);
    multiply(m + 48, projection.data(), m + 64);
    ++feed.version;
    return feed;
}

const MatrixFeed& update_matrix_feed(MatrixFeed& feed) {
    // nothing stored since the last look: the same matrices
    const std::uint64_t revision = current_matrices_revision();
    if (feed.version != 0 && feed.source_revision == revision)
        return feed;
    return refresh_matrix_feed(feed, revision);
}

// The usual case of each part of a draw's setup read in place (this runs per
// draw, and each would otherwise be a call into its own file); anything
// else goes through the part's own function.
GpuProgramId draw_program(const ShaderRegistry& shaders) {
    const ShaderAsset* asset = shaders.current_asset;
    if (shaders.current >= 0 && asset && !asset->program.is_none())
        return asset->program;
    return program_for_draw();
}

RenderTarget draw_target(const SurfaceRegistry& surfaces) {
    if (!surfaces.stack.empty() && !surfaces.stack.back().lost) {
        const TargetEntry& entry = surfaces.stack.back();
        return {entry.target, entry.width, entry.height};
    }
    return current_render_target();
}

const std::array<GpuTextureId, gpu_texture_stages>& draw_textures(const TextureRegistry& textures, GpuTextureId base,
                                                                  std::uint64_t& key) {
    if (textures.built_revision == textures.revision && textures.built_base == base) {
        key = textures.key;
        return textures.built;
    }
    return texture_stage_ids(base, key);
}

[[gnu::always_inline]] inline bool setup_from(GraphicsState& state, GpuTextureId base, DrawSetup& out) {
    const GpuProgramId program = draw_program(state.shaders);
    if (program.is_none())
        return false;
    const RenderTarget target = draw_target(state.surfaces);
    DrawBindings& b = out.bindings;
    b.target = target.target;
    b.width = target.width;
    b.height = target.height;
    b.program = program;
    b.matrices = &update_matrix_feed(state.draw.matrices);
    b.textures = &draw_textures(state.textures, base, b.textures_key);
    const GpuStateStore& gpu = state.gpu_state;
    out.state_revision = gpu.revision;
    out.sampler_revision = gpu.sampler_revision;
    out.matrices_version = b.matrices->version;
    return true;
}

} // namespace

bool current_draw_setup(GpuTextureId base, DrawSetup& out) { return setup_from(graphics_state(), base, out); }

bool same_draw_setup(const DrawSetup& a, const DrawSetup& b) {
    return a.bindings.target == b.bindings.target && a.bindings.width == b.bindings.width &&
           a.bindings.height == b.bindings.height && a.bindings.program == b.bindings.program &&
           a.bindings.textures_key == b.bindings.textures_key && a.state_revision == b.state_revision &&
           a.sampler_revision == b.sampler_revision && a.matrices_version == b.matrices_version;
}

void send_draw_setup(Device& device, const DrawSetup& setup) {
    device.apply_state(graphics_state().gpu_state.current, setup.state_revision, setup.sampler_revision);
    device.bind(setup.bindings);
}

bool prepare_draw(Device& device, GpuTextureId base) {
    GraphicsState& state = graphics_state();
    DrawSetup setup;
    if (!setup_from(state, base, setup))
        return false;
    device.apply_state(state.gpu_state.current, setup.state_revision, setup.sampler_revision);
    device.bind(setup.bindings);
    return true;
}

void warn_once(const std::string& message) {
    if (graphics_state().draw.warned.insert(message).second)
        show_debug_message(message);
}

} // namespace gm::detail
