#pragma once

// The frame loop. One game_frame is, in this order:
//
//   1. the platform pump (input of the frame, the frame clock);
//   2. Async Save/Load: every finished buffer load or save, one event per
//      request to every instance that handles it; then Async Image Loaded,
//      the same for every image posted as loaded;
//   3. Begin Step; 4. alarms (each instance's alarms in number order);
//   5. the global mouse events of the buttons that went down or up since
//      the last frame: Left Pressed, Left Released, Right Pressed, Right
//      Released (a tap within one frame is held for that frame, so its
//      Released comes in the next);
//   6. Step; 7. End Step;
//   8. Draw Begin, Draw, Draw End, Post-Draw, Draw GUI, for visible
//      instances; Draw GUI in GUI pixels (engine/game/gui.hpp);
//   9. the debug overlay, when shown (engine/game/debug_overlay.hpp).
//
// Within each phase instances run in instance order: depth from high to low
// (the layer's depth at creation, or the depth set since, re-read once a
// frame with the alarms, so the order from Step on follows it), then
// creation order. A room_goto takes effect at the
// end of the phase it was called in; the phases after it run in the new
// room. Destroyed instances are freed at the end of the frame.
//
// The runtime never draws or presents: whoever runs the frame presents it.

namespace gm {

// Starts the game in `room`, as a room_goto from outside any frame.
void game_start(int room);
// Runs one frame.
void game_frame();
// Ends the room: every instance gets Clean Up and is gone; the room is -1.
void game_end();

} // namespace gm
