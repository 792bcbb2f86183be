#pragma once

// The renderers folder's global state: the renderer that ran last and what
// the renderers share for the whole run.

namespace qirno::detail {

struct RenderersState {};

// The renderers' state. Made on first use by renderers_startup().
RenderersState& renderers_state();

} // namespace qirno::detail
