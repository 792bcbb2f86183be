/*
 * Shows the finished frame in the renderer's rectangle, with the edit-mode overlay on top. With an
 * enabled post-processor and the application surface, scene and overlay are first composed in
 * surFinal_ at the origin, and the post-processor then draws that at X and Y. Otherwise both go
 * straight to the current target at X and Y. Both paths use one cached GPU state, and scopes put
 * the caller's state back.
 */
#include "qirno/renderers/base_renderer.hpp"

#include "qirno/gizmo/gizmo.hpp"
#include "qirno/render/gpu_default_state.hpp"
#include "qirno/renderers/post_processor.hpp"
#include "qirno/renderers/renderers_state.hpp"
#include "qirno/renderers/surface_check.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"

namespace {

// The default GPU state with filtering, no repeat and blending: built once
// for every renderer of the run.
const gm::GpuState& present_state() {
    auto& state = qirno::detail::renderers_state().presentState;
    if (!state.has_value()) {
        // The state is built by setting it for real and reading it back, so the scope restores the
        // caller's settings afterwards.
        const gm::GpuStateScope saved;
        gm::gpu_set_state(qirno_gpu_get_default_state());
        gm::gpu_set_tex_filter(true);
        gm::gpu_set_tex_repeat(false);
        gm::gpu_set_blendenable(true);
        state = gm::gpu_get_state();
    }
    return *state;
}

// The selection highlight's program (asset 25): "u_vTexel" and "u_vColor".
constexpr int highlight_program = 25;

} // namespace

void QIRNO_BaseRenderer::draw_edit_overlay_(double x, double y, double width, double height) const {
    if (!EditMode || Gizmo == nullptr || Gizmo->Selected.empty())
        return;
    if (gm::surface_exists(surInstanceHighlight_)) {
        const gm::Shader program(highlight_program);
        const gm::ShaderScope highlight(program);
        // The size of one pixel in texture coordinates: 1 / 800 = 0.00125 for a width of 800.
        // present() passes sizes that are never 0.
        gm::shader_set_uniform_f(gm::shader_get_uniform(program, "u_vTexel"), 1.0 / width, 1.0 / height);
        const QIRNO_Color& colour = InstanceHighlightColor;
        // Red, green and blue are stored up to 255 and alpha up to 1, so only the first three are
        // divided: 255, 160, 64 become about 1, 0.63, 0.25.
        gm::shader_set_uniform_f(gm::shader_get_uniform(program, "u_vColor"), colour.Red / 255.0, colour.Green / 255.0,
                                 colour.Blue / 255.0, colour.Alpha);
        gm::draw_surface_stretched(surInstanceHighlight_, x, y, width, height);
    }
    // Drawn after the highlight's shader scope has closed, so the gizmo keeps its own colours and
    // lies on top.
    if (gm::surface_exists(surGizmo_))
        gm::draw_surface_stretched(surGizmo_, x, y, width, height);
}

QIRNO_BaseRenderer& QIRNO_BaseRenderer::present() {
    make_current_();
    const gm::GpuState& state = present_state();
    const double width = get_width();
    const double height = get_height();

    if (UseAppSurface && PostProcessor != nullptr && PostProcessor->Enabled) {
        // The returned handle is kept in the member, because destroy() frees the surface through
        // it.
        surFinal_ = qirno_surface_check(surFinal_, width, height);
        {
            // The inner block ends before the post-processor draws: surFinal_ must no longer be
            // the target when it is read as a source.
            const gm::GpuStateScope saved;
            gm::gpu_set_state(state);
            const gm::MatrixScope world(gm::matrix_world);
            const gm::SurfaceTargetScope target(surFinal_);
            // A world matrix left by the caller would shift or scale the copy inside the surface.
            gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
            // The surface still holds the previous frame: cleared, and the
            // scene copied over it unblended as on the direct path, so that
            // where the scene is not opaque the last frame does not show
            // through.
            gm::draw_clear_alpha(0.0, 0.0);
            gm::gpu_set_blendenable(false);
            gm::draw_surface_stretched(gm::application_surface(), 0.0, 0.0, width, height);
            gm::gpu_set_blendenable(true);
            draw_edit_overlay_(0.0, 0.0, width, height);
        }
        PostProcessor->draw(surFinal_, X, Y);
        return *this;
    }

    const gm::GpuStateScope saved;
    gm::gpu_set_state(state);
    // Without the application surface there is no scene to copy here, so only the overlay is
    // drawn.
    if (UseAppSurface) {
        gm::gpu_set_blendenable(false);
        gm::draw_surface_stretched(gm::application_surface(), X, Y, width, height);
        // The overlay needs blending again, or its transparent parts would overwrite the scene.
        gm::gpu_set_blendenable(true);
    }
    draw_edit_overlay_(X, Y, width, height);
    return *this;
}
