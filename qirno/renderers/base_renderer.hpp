#pragma once

// The base of the renderers: where a frame is shown, at what scale it is
// drawn, what records itself into the queues every frame, the shadow switch,
// the edit mode and picking, and the surfaces the renderer owns. A game calls
// update() in End Step, render() in Draw after applying its camera, and
// present() in Post-Draw (with the application surface) or Draw GUI.

#include "qirno/core/class.hpp"
#include "qirno/math/color.hpp"
#include "qirno/model/renderable.hpp"
#include "qirno/scene/screen_rect.hpp"

#include "engine/gpu/surface.hpp"
#include "engine/platform/keys.hpp"

#include <memory>
#include <optional>
#include <vector>

class QIRNO_Gizmo;
class QIRNO_PostProcessor;

class QIRNO_BaseRenderer : public QIRNO_Class, public QIRNO_IScreenRect {
public:
    static constexpr const char* ClassName_ = "QIRNO_BaseRenderer";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // Creates no surface and touches neither the application surface nor the
    // current renderer.
    QIRNO_BaseRenderer() { inherit_(ClassRecord_); }
    // Forgets being the current renderer; frees nothing (destroy() does).
    ~QIRNO_BaseRenderer() override;

    // The rectangle of the window the frame is shown in, in window pixels.
    double X = 0.0;
    double Y = 0.0;
    // Empty follows the window's size, resolved at every call.
    std::optional<double> Width;
    std::optional<double> Height;
    // Draw the instance ids every frame, in or out of edit mode, so that
    // get_instance_id answers hover queries.
    bool RenderInstanceIDs = false;
    // Engine colour 4235519: orange.
    QIRNO_Color InstanceHighlightColor{255.0, 160.0, 64.0, 1.0};
    bool EditMode = false;
    bool EnableMousepick = true;
    // Left mouse button and Shift. A value that names no button or key (NaN,
    // an infinity, past the int range) is never down.
    double ButtonSelect = gm::mb_left;
    double KeyMultiSelect = gm::vk_shift;
    // Edit mode does nothing without a gizmo.
    std::shared_ptr<QIRNO_Gizmo> Gizmo;
    // Each records its draws at the start of every render, in list order.
    std::vector<std::shared_ptr<QIRNO_IRenderable>> Renderables;
    // The scene goes into the engine's application surface at the render
    // size and present() draws it into the rectangle.
    bool UseAppSurface = false;
    // Render pixels per window pixel.
    double RenderScale = 1.0;
    // One light casts a shadow map every frame.
    bool EnableShadows = false;
    // Kept for older games; the shadow map's size and area come from the
    // casting light.
    double ShadowmapArea = 1024.0;
    double ShadowmapResolution = 4096.0;
    // Offset along the normal against shadow acne, for the shaders.
    double ShadowmapNormalOffset = 1.0;
    // Kept for older games; PostProcessor and its Enabled decide.
    bool EnablePostProcessing = false;
    // Draws the composed frame in present() when set and enabled, and only
    // with the application surface.
    std::shared_ptr<QIRNO_PostProcessor> PostProcessor;

    // The rectangle's size: Width (Height), or the window's, at least 1, so
    // -inf gives 1. NaN and +inf come back as they are, for the surfaces they
    // would size to refuse.
    double get_width() const override;
    double get_height() const override;
    double get_x() const override { return X; }
    double get_y() const override { return Y; }
    // The rectangle's size times RenderScale, at least 1, not rounded; NaN
    // and +inf as above.
    virtual double get_render_width() const;
    virtual double get_render_height() const;

    // Nothing is checked.
    virtual QIRNO_BaseRenderer& set_position(double x, double y);
    virtual QIRNO_BaseRenderer& set_size(std::optional<double> width, std::optional<double> height);
    // set_position, then set_size, through the overrides.
    QIRNO_BaseRenderer& set_rectangle(double x, double y, std::optional<double> width, std::optional<double> height);

    // Reads the gizmo's handle under the window point from the select
    // surface: sets the gizmo's EditAxis (None first, then the axes of the
    // pixel's non-zero channels) and, on a handle, its EditType (largest
    // channel 255 move, 128 rotate, else scale). False without a gizmo, with
    // no select surface yet, or over a pixel of alpha 0.
    bool select_gizmo(double x, double y);
    // The instance id drawn under the window point, 0 for none and before
    // any id pass; an unsigned 32-bit value. A point at or past the right or
    // bottom edge reads one past the last pixel, which is 0.
    double get_instance_id(double x, double y) const;

    // Lists the renderable, also when it is listed already.
    QIRNO_BaseRenderer& add(std::shared_ptr<QIRNO_IRenderable> renderable);
    // Removes every entry that is this very object.
    QIRNO_BaseRenderer& remove(const std::shared_ptr<QIRNO_IRenderable>& renderable);

    // End Step. The argument is not read: a gizmo runs on the engine's own
    // frame time.
    QIRNO_BaseRenderer& update(double deltaTime = 0.0);
    // Draw: the renderables record, then the id, shadow and forward passes
    // replay every queue; the queues are cleared after the forward pass
    // unless clearQueues is false. Draws into the current target with the
    // current view and projection.
    virtual QIRNO_BaseRenderer& render(std::optional<bool> clearQueues = {});
    // Post-Draw or Draw GUI: the frame at the rectangle.
    QIRNO_BaseRenderer& present();
    // Frees the surfaces that exist and gives the screen back to the engine
    // when the renderer drew the application surface.
    void destroy() override;

    // The owned surfaces, for whoever needs to look (noone when absent).
    gm::Surface select_surface() const { return surSelect_; }
    gm::Surface instance_highlight_surface() const { return surInstanceHighlight_; }
    gm::Surface gizmo_surface() const { return surGizmo_; }
    gm::Surface shadowmap_surface() const { return surShadowmap_; }
    gm::Surface final_surface() const { return surFinal_; }

protected:
    // The shadow pass: chooses the caster, draws the queues into the shadow
    // map from it and publishes the map; frees it when nothing casts.
    void render_shadowmap_();
    // The edit-mode pre-pass: in edit mode with a gizmo, a press of its drag
    // button over a handle starts a drag, a press of ButtonSelect picks the
    // instance under the mouse, and the highlight and gizmo surfaces are
    // drawn while something is selected; the instance ids go into the select
    // surface on a pick or every frame with RenderInstanceIDs. The mouse and
    // keys are read once at its start. The gizmo is drawn at its Size times
    // the camera's distance / 100; its Size, the matrices and the target are
    // put back after, also when a draw throws.
    void render_gizmo_and_instance_ids_();
    // In edit mode with a gizmo and a selection: the highlight surface
    // through the highlight program in InstanceHighlightColor, then the gizmo
    // surface, stretched over the rectangle at (x, y); a surface that does
    // not exist is skipped.
    void draw_edit_overlay_(double x, double y, double width, double height) const;
    // Marks this renderer as the one that ran last.
    void make_current_();
    // The start of every frame: the renderables record, then the edit-mode
    // and shadow passes replay, and the camera's far plane is published.
    void record_and_render_prepasses_();
    // Replays every queue in priority order under the current pass, clearing
    // each after its replay when `clear` is set. The one replay of the id,
    // shadow and forward passes.
    // With a filter only the draws of the listed instance ids replay.
    static void submit_queues_(bool clear, const std::vector<double>* instanceFilter = nullptr);

    gm::Surface surInstanceHighlight_{gm::noone};
    gm::Surface surGizmo_{gm::noone};
    gm::Surface surSelect_{gm::noone};
    gm::Surface surShadowmap_{gm::noone};
    gm::Surface surFinal_{gm::noone};
};

namespace qirno::detail {

// The renderer that last ran update, render or present; null at start-up
// and after its destroy. Not owning. The same slot as
// qirno_renderer_current_rect(), read as the renderer class.
QIRNO_BaseRenderer* qirno_renderer_current();

} // namespace qirno::detail
