#pragma once

// The keyboard, mouse and window builtins of the game. Everything reads the
// platform's input of the current frame (engine/platform/input.hpp), which
// game_frame pumps once at its start: a press or release is seen by every
// event of that frame and by none after it, and scripted input
// (platform_inject_*) arrives the same way as a player's.
//
// Keys are vk_ codes (engine/platform/keys.hpp), vk_anykey and vk_nokey
// included; a code that names no key is never down. Buttons are mb_ codes,
// mb_any and mb_none included.

#include "engine/platform/cursor.hpp"
#include "engine/platform/keys.hpp"

namespace gm {

bool keyboard_check(int key);
// Only in the frame the key went down / up.
bool keyboard_check_pressed(int key);
bool keyboard_check_released(int key);

bool mouse_check_button(int button);
bool mouse_check_button_pressed(int button);
bool mouse_check_button_released(int button);

// The mouse in room coordinates. The room is drawn at one unit a window
// pixel from the window's top-left corner, so these are the window
// position (window_mouse_get_x/y, in engine/gpu/context.hpp).
double mouse_x();
double mouse_y();

// The cursor over the window, a cr_ shape; a value that is none is a
// gm::Error and the cursor stays.
void window_set_cursor(int shape);
int window_get_cursor();

} // namespace gm
