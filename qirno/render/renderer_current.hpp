#pragma once

// The renderer that ran last, published to the folders below the renderers
// as the one thing they need of it: the rectangle of the window its frame is
// shown in. The renderers set it; the gizmo reads it to turn the mouse into
// rays. The renderers read it back as their own class through
// qirno_renderer_current().

class QIRNO_IScreenRect;

namespace qirno::detail {

// The renderer that last ran update, render or present; null at start-up
// and after that renderer's destroy. Not owning.
QIRNO_IScreenRect* qirno_renderer_current_rect();
void qirno_renderer_current_rect_set(QIRNO_IScreenRect* renderer);
// Empties the slot when it holds `renderer`. Makes no state: after shutdown
// there is no slot to empty.
void qirno_renderer_current_rect_forget(const QIRNO_IScreenRect* renderer);

} // namespace qirno::detail
