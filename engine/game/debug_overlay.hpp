#pragma once

// The engine's debug overlay: a small panel in the window's top-left corner
// with the frame rate, the last frame's length and a bar for each of the
// last frames, drawn by game_frame after Draw GUI, in window pixels, over
// everything the game drew.

namespace gm {

void show_debug_overlay(bool enable);
bool debug_overlay_is_shown();

namespace detail {

struct GuiState;
// Keeps the length of the frame that just began, in microseconds.
void debug_overlay_record(GuiState& gui, double frame_us);
// Draws the overlay when it is shown and the graphics layer is started;
// the draw state, the GPU state and the matrices come back as they were.
void debug_overlay_draw(const GuiState& gui);

} // namespace detail

} // namespace gm
