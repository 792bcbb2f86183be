#include "qirno/renderers/base_renderer.hpp"

#include "qirno/gizmo/gizmo.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/render/renderer_current.hpp"
#include "qirno/scene/camera_state.hpp"
#include "qirno/shaders/global_uniforms.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/game/game_time.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/gpu_scopes.hpp"

#include <algorithm>
#include <cmath>

QIRNO_BaseRenderer::~QIRNO_BaseRenderer() {
    // after shutdown there is no slot to clear, and none is made here
    qirno::detail::qirno_renderer_current_rect_forget(this);
}

namespace {

// -inf is as negative as any size and gives 1; NaN stays NaN, so that the
// surfaces it sizes refuse it rather than make it 1 x 1.
double at_least_one(double size) { return std::isnan(size) ? size : std::max(size, 1.0); }

} // namespace

double QIRNO_BaseRenderer::get_width() const {
    return at_least_one(Width.has_value() ? *Width : static_cast<double>(gm::window_get_width()));
}

double QIRNO_BaseRenderer::get_height() const {
    return at_least_one(Height.has_value() ? *Height : static_cast<double>(gm::window_get_height()));
}

double QIRNO_BaseRenderer::get_render_width() const { return at_least_one(get_width() * RenderScale); }

double QIRNO_BaseRenderer::get_render_height() const { return at_least_one(get_height() * RenderScale); }

QIRNO_BaseRenderer& QIRNO_BaseRenderer::set_position(double x, double y) {
    X = x;
    Y = y;
    return *this;
}

QIRNO_BaseRenderer& QIRNO_BaseRenderer::set_size(std::optional<double> width, std::optional<double> height) {
    Width = width;
    Height = height;
    return *this;
}

QIRNO_BaseRenderer& QIRNO_BaseRenderer::set_rectangle(double x, double y, std::optional<double> width,
                                                      std::optional<double> height) {
    set_position(x, y);
    set_size(width, height);
    return *this;
}

QIRNO_BaseRenderer& QIRNO_BaseRenderer::add(std::shared_ptr<QIRNO_IRenderable> renderable) {
    Renderables.push_back(std::move(renderable));
    return *this;
}

QIRNO_BaseRenderer& QIRNO_BaseRenderer::remove(const std::shared_ptr<QIRNO_IRenderable>& renderable) {
    std::erase(Renderables, renderable);
    return *this;
}

void QIRNO_BaseRenderer::make_current_() { qirno::detail::qirno_renderer_current_rect_set(this); }

QIRNO_BaseRenderer& QIRNO_BaseRenderer::update(double /*deltaTime*/) {
    make_current_();
    if (UseAppSurface) {
        gm::application_surface_enable(true);
        gm::application_surface_draw_enable(false);
        const double width = get_render_width();
        const double height = get_render_height();
        const gm::Surface app = gm::application_surface();
        // compared unrounded on purpose: a fractional size resizes every frame
        if (gm::surface_exists(app) && (gm::surface_get_width(app) != width || gm::surface_get_height(app) != height))
            gm::surface_resize(app, width, height);
    }
    if (Gizmo != nullptr && EditMode)
        Gizmo->update(static_cast<double>(gm::delta_time()));
    return *this;
}

QIRNO_BaseRenderer& QIRNO_BaseRenderer::render(std::optional<bool> clearQueues) {
    const bool clear = clearQueues.value_or(true);
    make_current_();
    // the caller's matrices come back however the frame ends
    const gm::MatrixScope world(gm::matrix_world);
    gm::MatrixScope view(gm::matrix_view);
    gm::MatrixScope projection(gm::matrix_projection);

    record_and_render_prepasses_();

    view.end();
    projection.end();
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    submit_queues_(clear);
    qirno_shader_unset_global("qirno_Shadowmap");
    qirno_material_reset();
    return *this;
}

void QIRNO_BaseRenderer::record_and_render_prepasses_() {
    // a renderable may add or remove renderables; those wait for next frame
    const std::size_t count = Renderables.size();
    for (std::size_t i = 0; i < count && i < Renderables.size(); ++i)
        if (const auto renderable = Renderables[i])
            renderable->render();
    qirno_material_reset();

    render_gizmo_and_instance_ids_();
    render_shadowmap_();
    qirno_shader_set_global_f("qirno_ZFar", qirno_camera_get_zfar());
}

void QIRNO_BaseRenderer::submit_queues_(bool clear, const std::vector<double>* instanceFilter) {
    // Every pass replays the queues through here. A command may make or
    // destroy queues: the replay never walks past the list's end nor beyond
    // the count it started with, and holds each queue while it replays.
    const auto& queues = qirno_render_queues_get();
    const std::size_t count = queues.size();
    for (std::size_t i = 0; i < count && i < queues.size(); ++i) {
        const std::shared_ptr<QIRNO_RenderQueue> queue = queues[i];
        if (queue == nullptr)
            continue;
        queue->submit(instanceFilter);
        if (clear)
            queue->clear();
    }
}

void QIRNO_BaseRenderer::destroy() {
    QIRNO_Class::destroy();
    qirno::detail::qirno_renderer_current_rect_forget(this);
    for (const gm::Surface surface : {surSelect_, surInstanceHighlight_, surGizmo_, surShadowmap_, surFinal_})
        if (gm::surface_exists(surface))
            gm::surface_free(surface);
    if (UseAppSurface) {
        gm::application_surface_enable(false);
        gm::application_surface_draw_enable(true);
    }
}

namespace qirno::detail {

QIRNO_BaseRenderer* qirno_renderer_current() {
    // only renderers are ever put in the slot
    return static_cast<QIRNO_BaseRenderer*>(qirno_renderer_current_rect());
}

} // namespace qirno::detail
