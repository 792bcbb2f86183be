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
#include "engine/gpu/gpu_scopes.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>

namespace {

// The gizmo's Size, put back at the end of the scope; no gizmo, nothing.
class GizmoSizeScope {
public:
    explicit GizmoSizeScope(QIRNO_Gizmo* gizmo) : gizmo_(gizmo), saved_(gizmo ? gizmo->Size : 0.0) {}
    ~GizmoSizeScope() {
        if (gizmo_ != nullptr)
            gizmo_->Size = saved_;
    }
    double saved() const { return saved_; }
    GizmoSizeScope(const GizmoSizeScope&) = delete;
    GizmoSizeScope& operator=(const GizmoSizeScope&) = delete;

private:
    QIRNO_Gizmo* gizmo_;
    double saved_;
};

// The render pass as the edit pass found it, set again when a throw leaves
// the scope. A normal exit leaves the pass the edit pass set last, as it
// always has: every pass after it sets its own.
class RenderPassRestoreOnThrow {
public:
    RenderPassRestoreOnThrow() : found_(qirno_render_pass_get()), uncaught_(std::uncaught_exceptions()) {}
    ~RenderPassRestoreOnThrow() {
        if (std::uncaught_exceptions() <= uncaught_)
            return;
        // a second fault while unwinding must not end the program; the
        // first one is what the caller gets
        try {
            qirno_render_pass_set(found_);
        } catch (...) {
        }
    }
    RenderPassRestoreOnThrow(const RenderPassRestoreOnThrow&) = delete;
    RenderPassRestoreOnThrow& operator=(const RenderPassRestoreOnThrow&) = delete;

private:
    int found_;
    int uncaught_;
};

// The surface, made or resized to the render size, as the target until the
// end of the scope: cleared, and drawn into through the camera's view and
// projection rather than the 2D view the target gives.
class EditSurfaceTarget {
public:
    EditSurfaceTarget(gm::Surface& surface, const QIRNO_BaseRenderer& renderer, const std::vector<double>& view,
                      const std::vector<double>& projection)
        : target_(surface = qirno_surface_check(surface, renderer.get_render_width(), renderer.get_render_height())) {
        gm::draw_clear_alpha(0.0, 0.0);
        gm::matrix_set(gm::matrix_view, view);
        gm::matrix_set(gm::matrix_projection, projection);
    }

private:
    gm::SurfaceTargetScope target_;
};

// What the pass reads of the mouse and keyboard, once at its start.
struct EditPassInput {
    double mouseX = 0.0;
    double mouseY = 0.0;
    bool mouseOver = false;     // inside the renderer's rectangle
    bool dragPressed = false;   // the gizmo's ButtonDrag went down
    bool selectPressed = false; // ButtonSelect went down
    bool multiSelectHeld = false;
};

// The key or button a real names. NaN, an infinity or a real past the int
// range names none, which is never down; it is not vk_nokey or mb_none,
// which are down while nothing is.
std::optional<int> input_code(double code) {
    if (!(code >= -2147483648.0 && code < 2147483648.0))
        return std::nullopt;
    return static_cast<int>(code);
}

EditPassInput read_edit_pass_input(const QIRNO_BaseRenderer& renderer) {
    EditPassInput input;
    input.mouseX = gm::window_mouse_get_x();
    input.mouseY = gm::window_mouse_get_y();
    input.mouseOver =
        !gm::real_lt(input.mouseX, renderer.X) && gm::real_lt(input.mouseX, renderer.X + renderer.get_width()) &&
        !gm::real_lt(input.mouseY, renderer.Y) && gm::real_lt(input.mouseY, renderer.Y + renderer.get_height());
    input.dragPressed = renderer.Gizmo != nullptr && gm::mouse_check_button_pressed(renderer.Gizmo->ButtonDrag);
    const std::optional<int> select = input_code(renderer.ButtonSelect);
    const std::optional<int> multiSelect = input_code(renderer.KeyMultiSelect);
    input.selectPressed = select && gm::mouse_check_button_pressed(*select);
    input.multiSelectHeld = multiSelect && gm::keyboard_check(*multiSelect);
    return input;
}

} // namespace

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

void QIRNO_BaseRenderer::render_gizmo_and_instance_ids_() {
    const std::shared_ptr<QIRNO_Gizmo> gizmo = Gizmo;
    const bool editMode = EditMode && gizmo != nullptr;
    if (!editMode && !RenderInstanceIDs)
        return;
    // whatever leaves the pass, a draw that throws included, the gizmo's
    // size and then the matrices come back, and after a throw the render
    // pass before them
    const gm::MatrixScope projection(gm::matrix_projection);
    const gm::MatrixScope view(gm::matrix_view);
    const gm::MatrixScope world(gm::matrix_world);
    const GizmoSizeScope size(editMode ? gizmo.get() : nullptr);
    const RenderPassRestoreOnThrow pass;
    const EditPassInput input = read_edit_pass_input(*this);
    bool pickAllowed = EnableMousepick;

    // the gizmo keeps its size on the screen however far the camera is
    const auto scale_to_camera = [&] {
        gizmo->Size = size.saved() * gizmo->Position.Sub(qirno_camera_get_position()).Length() / 100.0;
    };
    if (editMode)
        scale_to_camera();

    if (editMode && pickAllowed && input.mouseOver && input.dragPressed) {
        {
            const EditSurfaceTarget target(surSelect_, *this, view.saved(), projection.saved());
            gizmo->submit(&QIRNO_Gizmo::MaterialsSelect());
        }
        if (select_gizmo(input.mouseX, input.mouseY)) {
            gizmo->IsEditing = true;
            pickAllowed = false;
        }
    }

    const bool pick = editMode && pickAllowed && input.mouseOver && input.selectPressed;
    if (pick || RenderInstanceIDs) {
        {
            const EditSurfaceTarget target(surSelect_, *this, view.saved(), projection.saved());
            qirno_render_pass_set(QIRNO_ERenderPass::Id);
            submit_queues_(false);
        }
        if (pick) {
            if (!input.multiSelectHeld)
                gizmo->clear_selection();
            const double id = get_instance_id(input.mouseX, input.mouseY);
            if (id != 0.0) {
                gizmo->toggle_select(id).update_position();
                scale_to_camera();
            }
        }
    }

    if (editMode && !gizmo->Selected.empty()) {
        {
            const EditSurfaceTarget target(surInstanceHighlight_, *this, view.saved(), projection.saved());
            qirno_render_pass_set(QIRNO_ERenderPass::Id);
            // a copy: a draw that changes the selection must not change the
            // filter under the replay
            const std::vector<double> selected = gizmo->Selected;
            submit_queues_(false, &selected);
        }
        qirno_render_pass_set(QIRNO_ERenderPass::Forward);
        const EditSurfaceTarget target(surGizmo_, *this, view.saved(), projection.saved());
        gizmo->submit();
    }
}
