#pragma once

#include "engine/platform/platform_state.hpp"

namespace gm::detail {

// The farthest a mouse position lies from the window's corner either way, in
// pixels: past every display, yet near enough that the offset of one
// position from another, scaled by any turn rate a game gives it, stays a
// finite whole number of pixels. Every position the platform takes is held
// to it, so a scripted pointer far outside the window rests on its edge.
inline constexpr double mouse_position_limit = 16777216.0; // 2^24
double mouse_position_held(double position);

// Starts a frame: clears what holds for one frame only (pressed, released,
// wheel, resized) and lets go of a tap latched through the last frame, which
// reads as released in this one; held keys and buttons stay held.
void begin_input_frame(PlatformState& state);
// Applies one event. A down on a key that is held, or an up on one that is
// not, changes nothing; codes outside the tables are ignored. A left or
// right modifier also drives its two-sided code (vk_lshift drives
// vk_shift, which stays held while either side is).
void apply_input_event(PlatformState& state, const InputEvent& event);
// Applies one event queued by platform_inject_*; a move also hands the
// pointer to the script for good (PlatformState::pointer_scripted).
void apply_injected_event(PlatformState& state, const InputEvent& event);
// Applies one event reported by the window's system; its motion is dropped
// once the pointer is scripted, the rest applies as apply_input_event does.
void apply_system_event(PlatformState& state, const InputEvent& event);
// Moves the frame clock on by one frame; run by the pump.
void advance_frame_clock(PlatformState& state);

} // namespace gm::detail
