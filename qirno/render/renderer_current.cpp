/*
 * Reads, sets and clears one pointer in the shared render state; clearing compares first, so a
 * renderer that goes away does not wipe out another that became current since.
 */
#include "qirno/render/renderer_current.hpp"

#include "qirno/render/render_startup.hpp"
#include "qirno/render/render_state.hpp"

namespace qirno::detail {

QIRNO_IScreenRect* qirno_renderer_current_rect() { return render_state().qirnoRendererCurrent; }

void qirno_renderer_current_rect_set(QIRNO_IScreenRect* renderer) { render_state().qirnoRendererCurrent = renderer; }

void qirno_renderer_current_rect_forget(const QIRNO_IScreenRect* renderer) {
    if (!render_started())
        return;
    auto& current = render_state().qirnoRendererCurrent;
    if (current == renderer)
        current = nullptr;
}

} // namespace qirno::detail
