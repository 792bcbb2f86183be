#include "qirno/renderers/base_renderer.hpp"

#include "qirno/gizmo/gizmo.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/renderers/surface_check.hpp"
#include "qirno/scene/camera_state.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/game/input.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/draw.hpp"

#include <algorithm>
#include <cstdint>

bool QIRNO_BaseRenderer::select_gizmo(double x, double y) {
    if (Gizmo == nullptr)
        return false;
    const double px = gm::clamp(x - X, 0.0, get_width()) * RenderScale;
    const double py = gm::clamp(y - Y, 0.0, get_height()) * RenderScale;
    Gizmo->EditAxis = QIRNO_EEditAxis::None;
    // before any grab there is nothing to read, which is no handle
    if (!gm::surface_exists(surSelect_))
        return false;
    const std::int64_t pixel = gm::surface_getpixel_ext(surSelect_, px, py);
    if (((pixel >> 24) & 0xFF) == 0)
        return false;
    const std::int64_t red = pixel & 0xFF;
    const std::int64_t green = (pixel >> 8) & 0xFF;
    const std::int64_t blue = (pixel >> 16) & 0xFF;
    const std::int64_t largest = std::max({red, green, blue});
    Gizmo->EditAxis =
        (red > 0 ? QIRNO_EEditAxis::X : 0) | (green > 0 ? QIRNO_EEditAxis::Y : 0) | (blue > 0 ? QIRNO_EEditAxis::Z : 0);
    Gizmo->EditType = largest == 255   ? QIRNO_EEditType::Position
                      : largest == 128 ? QIRNO_EEditType::Rotation
                                       : QIRNO_EEditType::Scale;
    return true;
}

double QIRNO_BaseRenderer::get_instance_id(double x, double y) const {
    if (!gm::surface_exists(surSelect_))
        return 0.0;
    const double px = gm::clamp(x - X, 0.0, get_width()) * RenderScale;
    const double py = gm::clamp(y - Y, 0.0, get_height()) * RenderScale;
    return static_cast<double>(gm::surface_getpixel_ext(surSelect_, px, py));
}

void QIRNO_BaseRenderer::begin_edit_surface_(gm::Surface& surface, const std::vector<double>& view,
                                             const std::vector<double>& projection) {
    surface = qirno_surface_check(surface, get_render_width(), get_render_height());
    gm::surface_set_target(surface);
    gm::draw_clear_alpha(0.0, 0.0);
    // the target gives a 2D view of the surface; these draw through the
    // camera's
    gm::matrix_set(gm::matrix_view, view);
    gm::matrix_set(gm::matrix_projection, projection);
}

void QIRNO_BaseRenderer::render_gizmo_and_instance_ids_() {
    const std::vector<double> view = gm::matrix_get(gm::matrix_view);
    const std::vector<double> projection = gm::matrix_get(gm::matrix_projection);
    const std::shared_ptr<QIRNO_Gizmo> gizmo = Gizmo;
    const bool editMode = EditMode && gizmo != nullptr;
    if (!editMode && !RenderInstanceIDs)
        return;
    const std::vector<double> world = gm::matrix_get(gm::matrix_world);

    const double mouseX = gm::window_mouse_get_x();
    const double mouseY = gm::window_mouse_get_y();
    const bool mouseOver = !gm::real_lt(mouseX, X) && gm::real_lt(mouseX, X + get_width()) && !gm::real_lt(mouseY, Y) &&
                           gm::real_lt(mouseY, Y + get_height());
    bool pickAllowed = EnableMousepick;

    // the gizmo keeps its size on the screen however far the camera is
    double baseSize = 0.0;
    const auto scale_to_camera = [&] {
        gizmo->Size = baseSize * gizmo->Position.Sub(qirno_camera_get_position()).Length() / 100.0;
    };
    if (editMode) {
        baseSize = gizmo->Size;
        scale_to_camera();
    }

    if (editMode && pickAllowed && mouseOver && gm::mouse_check_button_pressed(gizmo->ButtonDrag)) {
        begin_edit_surface_(surSelect_, view, projection);
        gizmo->submit(&QIRNO_Gizmo::MaterialsSelect());
        gm::surface_reset_target();
        if (select_gizmo(mouseX, mouseY)) {
            gizmo->IsEditing = true;
            pickAllowed = false;
        }
    }

    const bool pick =
        editMode && pickAllowed && mouseOver && gm::mouse_check_button_pressed(static_cast<int>(ButtonSelect));
    if (pick || RenderInstanceIDs) {
        begin_edit_surface_(surSelect_, view, projection);
        qirno_render_pass_set(QIRNO_ERenderPass::Id);
        submit_queues_(false);
        gm::surface_reset_target();
        if (pick) {
            if (!gm::keyboard_check(static_cast<int>(KeyMultiSelect)))
                gizmo->clear_selection();
            const double id = get_instance_id(mouseX, mouseY);
            if (id != 0.0) {
                gizmo->toggle_select(id).update_position();
                scale_to_camera();
            }
        }
    }

    if (editMode && !gizmo->Selected.empty()) {
        begin_edit_surface_(surInstanceHighlight_, view, projection);
        qirno_render_pass_set(QIRNO_ERenderPass::Id);
        // a copy: a draw that changes the selection must not change the
        // filter under the replay
        const std::vector<double> selected = gizmo->Selected;
        submit_queues_(false, &selected);
        gm::surface_reset_target();
        qirno_render_pass_set(QIRNO_ERenderPass::Forward);
        begin_edit_surface_(surGizmo_, view, projection);
        gizmo->submit();
        gm::surface_reset_target();
    }

    if (editMode)
        gizmo->Size = baseSize;
    gm::matrix_set(gm::matrix_world, world);
    gm::matrix_set(gm::matrix_view, view);
    gm::matrix_set(gm::matrix_projection, projection);
}
