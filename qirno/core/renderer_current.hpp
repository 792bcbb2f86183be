#pragma once

#include <memory>

class QIRNO_BaseRenderer;

namespace qirno::detail {

// The renderer that is current; empty means none ("undefined"). Empty from
// start-up until a renderer's update, render or present runs: each of these
// stores the renderer itself here before doing its own work. A renderer's
// destroy empties the slot only when that renderer is the one in it. Read by
// the renderers and by the gizmo's per-frame update.
extern std::shared_ptr<QIRNO_BaseRenderer> qirnoRendererCurrent;

} // namespace qirno::detail
