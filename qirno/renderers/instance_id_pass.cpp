#include "qirno/renderers/base_renderer.hpp"

#include "qirno/render/render_pass.hpp"
#include "qirno/renderers/surface_check.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"

bool QIRNO_BaseRenderer::select_gizmo(double /*x*/, double /*y*/) {
    // The handles come with the gizmo; without one nothing is ever under the
    // point.
    return false;
}

double QIRNO_BaseRenderer::get_instance_id(double x, double y) const {
    if (!gm::surface_exists(surSelect_))
        return 0.0;
    const double px = gm::clamp(x - X, 0.0, get_width()) * RenderScale;
    const double py = gm::clamp(y - Y, 0.0, get_height()) * RenderScale;
    return static_cast<double>(gm::surface_getpixel_ext(surSelect_, px, py));
}

void QIRNO_BaseRenderer::render_gizmo_and_instance_ids_() {
    // The gizmo's grab, pick, highlight and gizmo passes join here with the
    // gizmo: edit mode without one draws nothing, and a pick needs one.
    if (!RenderInstanceIDs)
        return;
    const std::vector<double> view = gm::matrix_get(gm::matrix_view);
    const std::vector<double> projection = gm::matrix_get(gm::matrix_projection);
    surSelect_ = qirno_surface_check(surSelect_, get_render_width(), get_render_height());
    gm::surface_set_target(surSelect_);
    gm::draw_clear_alpha(0.0, 0.0);
    // the target gives a 2D view of the surface; the ids are drawn through
    // the camera's
    gm::matrix_set(gm::matrix_view, view);
    gm::matrix_set(gm::matrix_projection, projection);
    qirno_render_pass_set(QIRNO_ERenderPass::Id);
    submit_queues_(false);
    gm::surface_reset_target();
}
