#pragma once

// The mouse cursor over the window, by the engine's cr_ shapes. The shape is
// kept whether or not a window is open and shown once one opens with a
// display; headless it is only remembered, so scripts read back what they
// set.

namespace gm {

inline constexpr int cr_default = 0;
inline constexpr int cr_none = -1;
inline constexpr int cr_arrow = -2;
inline constexpr int cr_cross = -3;
inline constexpr int cr_beam = -4;
inline constexpr int cr_size_nesw = -6;
inline constexpr int cr_size_ns = -7;
inline constexpr int cr_size_nwse = -8;
inline constexpr int cr_size_we = -9;
inline constexpr int cr_uparrow = -10;
inline constexpr int cr_hourglass = -11;
inline constexpr int cr_drag = -12;
inline constexpr int cr_appstart = -19;
inline constexpr int cr_handpoint = -21;
inline constexpr int cr_size_all = -22;

// A value that is none of the cr_ shapes is a gm::Error naming it, and the
// cursor stays as it was.
void platform_cursor_set(int shape);
int platform_cursor_get();

namespace detail {

struct PlatformState;
// Shows the state's shape on its window (open with a display), or does
// nothing.
void apply_cursor(PlatformState& state);
// Frees the system cursor the state holds; the shape stays.
void release_cursor(PlatformState& state);

} // namespace detail

} // namespace gm
