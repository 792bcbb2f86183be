/*
 * Brings the GL state into line before a draw. Each prepare_draw form picks the program and goes
 * through prepare, which sets the target, viewport, GPU state, program, uniforms and textures in
 * turn. Uploads are skipped by comparing version numbers kept per program with those of the
 * matrices and the GPU state, so code that writes these uniforms elsewhere would leave the records
 * wrong. With no program to draw with, the result is null and prepare does not run.
 */
#include "engine/gpu/backend/draw_pipeline.hpp"

#include <cmath>
#include <cstring>

#include "engine/core/matrix.hpp"
#include "engine/gpu/backend/colour_bits.hpp"
#include "engine/gpu/backend/draw_program.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/backend/texture_store.hpp"

namespace gm::detail {
namespace {

// a * b for the engine's row-vector matrices (a applies first).
void multiply(const float* a, const float* b, float* out) {
    // `out` must not overlap `a` or `b`, because its entries are written while both are still
    // being read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// The device's copy of the current matrices, with the products formed again
// only when one of them changed. Compared bitwise, so that a change to -0 or
// to a NaN counts like any other.
const MatrixFeed& update_matrix_feed(GpuDevice& device) {
    MatrixFeed& feed = device.matrix_feed;
    const auto& view = current_matrix(matrix_view);
    const auto& projection = current_matrix(matrix_projection);
    const auto& world = current_matrix(matrix_world);
    // Five matrices of 16 floats lie one after another, starting at 0, 16, 32, 48 and 64; each is
    // 64 bytes.
    float* m = feed.matrices.data();
    // Version 0 means the feed was never filled, so the first call computes the products whatever
    // the stored floats hold.
    if (feed.version != 0 && std::memcmp(m, view.data(), 64) == 0 && std::memcmp(m + 16, projection.data(), 64) == 0 &&
        std::memcmp(m + 32, world.data(), 64) == 0)
        return feed;
    std::memcpy(m, view.data(), 64);
    std::memcpy(m + 16, projection.data(), 64);
    std::memcpy(m + 32, world.data(), 64);
    multiply(world.data(), view.data(), m + 48);
    // Uses the world-view product from the step before, so the two must stay in this order.
    multiply(m + 48, projection.data(), m + 64);
    ++feed.version;
    return feed;
}

// gm_Matrices: view, projection, world, world-view, world-view-projection,
// uploaded only when they changed since this program's last upload.
void feed_matrices(GpuDevice& device, GlProgram& p) {
    // A negative location means the program has no such uniform.
    if (p.engine.matrices < 0)
        return;
    const MatrixFeed& feed = update_matrix_feed(device);
    // A program last sent version 5 uploads once when the feed is at 7, then skips until the
    // version moves again.
    if (p.sent.matrices_version == feed.version)
        return;
    // Without a transpose GL reads the stored rows as columns, which turns the engine's row-vector
    // matrices into ones the shader multiplies with a column vector on the right.
    glProgramUniformMatrix4fv(p.id, p.engine.matrices, 5, GL_FALSE, feed.matrices.data());
    p.sent.matrices_version = feed.version;
}

// Alpha test and fog, looked at again only when the GPU state changed since
// this program's last draw.
void feed_state_uniforms(GlProgram& p) {
    const std::uint64_t revision = gpu_state_revision();
    if (p.sent.state_revision == revision)
        return;
    // Must be read before the next line overwrites it; 0 marks a program that has not been fed
    // yet.
    const bool first = p.sent.state_revision == 0;
    p.sent.state_revision = revision;
    const EngineUniforms& u = p.engine;
    const GpuState& s = gpu_current_state();
    const double range = s.fog_end - s.fog_start;
    // The uploads below pick values by position, so the order here is fixed. Fog from 100 to 300
    // gives a reciprocal of 0.005, and equal ends give infinity without a division by zero. The
    // colour is split from its lowest byte upward.
    const std::array<float, 8> fixed{
        float(s.alphatest_enable),
        float(s.alphatest_ref / 255.0),
        float(s.fog_enable),
        float(s.fog_start),
        range == 0.0 ? INFINITY : float(1.0 / range),
        float(colour_bits(s.fog_colour) & 0xFF) / 255.0f,
        float((colour_bits(s.fog_colour) >> 8) & 0xFF) / 255.0f,
        float((colour_bits(s.fog_colour) >> 16) & 0xFF) / 255.0f,
    };
    // A new revision may concern other state, such as blending, and then these eight values are
    // equal and nothing is sent. The first feed skips this test because the stored values were not
    // uploaded yet.
    if (!first && fixed == p.sent.fixed)
        return;
    if (u.alpha_test_enabled >= 0)
        glProgramUniform1i(p.id, u.alpha_test_enabled, int(fixed[0]));
    if (u.alpha_ref >= 0)
        glProgramUniform1f(p.id, u.alpha_ref, fixed[1]);
    if (u.fog_vs_enabled >= 0)
        glProgramUniform1i(p.id, u.fog_vs_enabled, int(fixed[2]));
    if (u.fog_ps_enabled >= 0)
        glProgramUniform1i(p.id, u.fog_ps_enabled, int(fixed[2]));
    if (u.fog_start >= 0)
        glProgramUniform1f(p.id, u.fog_start, fixed[3]);
    if (u.fog_rcp_range >= 0)
        glProgramUniform1f(p.id, u.fog_rcp_range, fixed[4]);
    if (u.fog_colour >= 0)
        glProgramUniform4f(p.id, u.fog_colour, fixed[5], fixed[6], fixed[7], 1.0f);
    p.sent.fixed = fixed;
}

// `use_handle` decides which base counts: the Texture when true, the raw GL name when false; the
// other one is ignored.
GlProgram* prepare(GpuDevice& device, GlProgram* program, GLuint base, Texture base_texture, bool use_handle) {
    const RenderTarget target = current_render_target(device);
    device.cache.bind_framebuffer(target.framebuffer);
    device.cache.viewport(0, 0, target.width, target.height);
    device.cache.apply(gpu_current_state(), gpu_state_revision());
    device.cache.use_program(program->id);
    // Both feeds write to the program by its id, so they do not depend on which program is bound.
    feed_matrices(device, *program);
    feed_state_uniforms(*program);
    if (use_handle)
        bind_texture_stages(device, base_texture);
    else
        bind_texture_stages_gl(device, base);
    return program;
}

} // namespace

GlProgram* prepare_draw(Texture base) {
    GlProgram* program = program_for_draw();
    // The device is asked for only once a program was found.
    return program ? prepare(gpu_device("draw"), program, 0, base, true) : nullptr;
}

GlProgram* prepare_draw(GpuDevice& device, Texture base) {
    GlProgram* program = program_for_draw();
    return program ? prepare(device, program, 0, base, true) : nullptr;
}

GlProgram* prepare_draw_gl(GLuint base) {
    GlProgram* program = program_for_draw();
    return program ? prepare(gpu_device("draw"), program, base, Texture{}, false) : nullptr;
}

} // namespace gm::detail
