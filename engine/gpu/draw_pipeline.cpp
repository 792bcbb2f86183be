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
const MatrixFeed& update_matrix_feed(MatrixFeed& feed) {
    // nothing stored since the last look: the same matrices
    const std::uint64_t revision = current_matrices_revision();
    if (feed.version != 0 && feed.source_revision == revision)
        return feed;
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

} // namespace

bool current_draw_setup(GpuTextureId base, DrawSetup& out) {
    const GpuProgramId program = program_for_draw();
    if (program.is_none())
        return false;
    const RenderTarget target = current_render_target();
    DrawBindings& b = out.bindings;
    b.target = target.target;
    b.width = target.width;
    b.height = target.height;
    b.program = program;
    b.matrices = &update_matrix_feed(graphics_state().draw.matrices);
    b.textures = &texture_stage_ids(base, b.textures_key);
    // read in place: this runs per draw
    const GpuStateStore& state = graphics_state().gpu_state;
    out.state_revision = state.revision;
    out.sampler_revision = state.sampler_revision;
    out.matrices_version = b.matrices->version;
    return true;
}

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
    DrawSetup setup;
    if (!current_draw_setup(base, setup))
        return false;
    send_draw_setup(device, setup);
    return true;
}

void warn_once(const std::string& message) {
    if (graphics_state().draw.warned.insert(message).second)
        show_debug_message(message);
}

} // namespace gm::detail
