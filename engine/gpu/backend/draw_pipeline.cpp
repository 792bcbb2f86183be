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
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// gm_Matrices: view, projection, world, world-view, world-view-projection,
// recomputed only when an input changed since this program's last draw.
void feed_matrices(GlProgram& p) {
    if (p.engine.matrices < 0)
        return;
    const auto& view = current_matrix(matrix_view);
    const auto& projection = current_matrix(matrix_projection);
    const auto& world = current_matrix(matrix_world);
    std::array<float, 48> inputs;
    std::memcpy(&inputs[0], view.data(), 64);
    std::memcpy(&inputs[16], projection.data(), 64);
    std::memcpy(&inputs[32], world.data(), 64);
    if (p.sent.valid && inputs == p.sent.matrix_inputs)
        return;
    p.sent.matrix_inputs = inputs;
    std::array<float, 80> m;
    std::memcpy(&m[0], inputs.data(), sizeof inputs);
    multiply(world.data(), view.data(), &m[48]);
    multiply(&m[48], projection.data(), &m[64]);
    glProgramUniformMatrix4fv(p.id, p.engine.matrices, 5, GL_FALSE, m.data());
}

void feed_engine_uniforms(GlProgram& p) {
    const EngineUniforms& u = p.engine;
    feed_matrices(p);
    const GpuState& s = gpu_current_state();
    const double range = s.fog_end - s.fog_start;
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
    if (!p.sent.valid || fixed != p.sent.fixed) {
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
    p.sent.valid = true;
}

GlProgram* prepare(GLuint base, Texture base_texture, bool use_handle) {
    GlProgram* program = program_for_draw();
    if (!program)
        return nullptr;
    GpuDevice& device = gpu_device("draw");
    const RenderTarget target = current_render_target();
    device.cache.bind_framebuffer(target.framebuffer);
    device.cache.viewport(0, 0, target.width, target.height);
    device.cache.apply(gpu_current_state());
    device.cache.use_program(program->id);
    feed_engine_uniforms(*program);
    if (use_handle)
        bind_texture_stages(base_texture);
    else
        bind_texture_stages_gl(base);
    return program;
}

} // namespace

GlProgram* prepare_draw(Texture base) { return prepare(0, base, true); }
GlProgram* prepare_draw_gl(GLuint base) { return prepare(base, Texture{}, false); }

} // namespace gm::detail
