/*
 * Draws one frame as a chain of passes, each feeding the next. After the prepasses the queues are
 * replayed into a depth surface, the occlusion pass reads that surface, and the forward pass reads
 * both through global samplers. The queues must survive until the forward pass, the last to replay
 * them, and the camera's matrices saved at the start are reused along the way.
 */
#include "qirno/renderers/default_renderer.hpp"

#include "qirno/materials/material.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/renderers/ssao.hpp"
#include "qirno/renderers/surface_check.hpp"
#include "qirno/scene/camera_state.hpp"
#include "qirno/shaders/global_uniforms.hpp"
#include "qirno/shaders/shaders_assets.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/texture.hpp"

namespace {

// What the samplers hold while the pass that fills them is off.
gm::Texture white_texture() {
    return gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(qirno::detail::sprite_white), 0);
}

} // namespace

QIRNO_BaseRenderer& QIRNO_DefaultRenderer::render(std::optional<bool> clearQueues) {
    const bool clear = clearQueues.value_or(true);
    make_current_();
    // the caller's matrices come back however the frame ends
    const gm::MatrixScope world(gm::matrix_world);
    // These two scopes are not const because they end early, before the forward pass; view and
    // projection refer to what they saved.
    gm::MatrixScope viewScope(gm::matrix_view);
    gm::MatrixScope projectionScope(gm::matrix_projection);
    const std::vector<double>& view = viewScope.saved();
    const std::vector<double>& projection = projectionScope.saved();
    const double renderWidth = get_render_width();
    const double renderHeight = get_render_height();

    record_and_render_prepasses_();

    if (EnableGBuffer) {
        surDepthBuffer_ = qirno_surface_check(surDepthBuffer_, renderWidth * GBufferScale, renderHeight * GBufferScale);
        {
            const gm::SurfaceTargetScope target(surDepthBuffer_);
            // Pixels that no geometry covers stay white, which is also what the sampler reads when
            // this pass is off.
            gm::draw_clear(gm::c_white);
            // The surface target brings its own 2D view, so the camera's matrices are loaded again
            // after it is set.
            gm::matrix_set(gm::matrix_view, view);
            gm::matrix_set(gm::matrix_projection, projection);
            qirno_render_pass_set(QIRNO_ERenderPass::DepthOnly);
            // False keeps the queues filled, since the forward pass still has to replay them.
            submit_queues_(false);
        }
        // the occlusion quads must not draw under the last depth material's
        // blending, culling and depth test
        qirno_material_reset();
    }

    // Occlusion is computed from the depth surface, so EnableSSAO without EnableGBuffer leaves the
    // sampler white.
    if (EnableGBuffer && EnableSSAO) {
        const double width = renderWidth * SSAOScale;
        const double height = renderHeight * SSAOScale;
        surSSAO_ = qirno_surface_check(surSSAO_, width, height);
        surWork_ = qirno_surface_check(surWork_, width, height);
        // The radius shrinks with the surface so that it covers the same part of the picture: 16
        // at scale 0.5 is passed as 8.
        qirno_ssao_draw(SSAORadius * SSAOScale, SSAOPower, SSAOAngleBias, SSAODepthRange, surSSAO_, surWork_,
                        surDepthBuffer_, projection, qirno_camera_get_zfar());
        qirno_shader_set_global_sampler("qirno_SSAO", gm::surface_get_texture(surSSAO_));
    } else {
        qirno_shader_set_global_sampler("qirno_SSAO", white_texture());
    }
    qirno_shader_set_global_sampler("qirno_GBuffer",
                                    EnableGBuffer ? gm::surface_get_texture(surDepthBuffer_) : white_texture());

    // Ending the scopes here gives the forward pass the caller's view and projection, whatever the
    // earlier passes loaded.
    viewScope.end();
    projectionScope.end();
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    submit_queues_(clear);
    qirno_shader_unset_global("qirno_Shadowmap");
    qirno_shader_unset_global("qirno_SSAO");
    qirno_shader_unset_global("qirno_GBuffer");
    qirno_material_reset();
    return *this;
}

void QIRNO_DefaultRenderer::destroy() {
    BaseRenderer_destroy();
    for (const gm::Surface surface : {surDepthBuffer_, surSSAO_, surWork_})
        if (gm::surface_exists(surface))
            gm::surface_free(surface);
}
