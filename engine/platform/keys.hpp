#pragma once

// Key and mouse button codes in the engine's numbering: keys are the engine's
// virtual keys (letters and digits by their upper-case ASCII code), mouse
// buttons the engine's mb_ values, so the keyboard and mouse builtins can
// pass their argument straight through.

namespace gm {

// Codes 0 and 1 are queries ("no key", "any key") that the builtins answer
// from the whole table; they are never a key of their own.
inline constexpr int vk_nokey = 0;
inline constexpr int vk_anykey = 1;
inline constexpr int vk_backspace = 8;
inline constexpr int vk_tab = 9;
inline constexpr int vk_enter = 13;
inline constexpr int vk_shift = 16;
inline constexpr int vk_control = 17;
inline constexpr int vk_alt = 18;
inline constexpr int vk_pause = 19;
inline constexpr int vk_escape = 27;
inline constexpr int vk_space = 32;
inline constexpr int vk_pageup = 33;
inline constexpr int vk_pagedown = 34;
inline constexpr int vk_end = 35;
inline constexpr int vk_home = 36;
inline constexpr int vk_left = 37;
inline constexpr int vk_up = 38;
inline constexpr int vk_right = 39;
inline constexpr int vk_down = 40;
inline constexpr int vk_printscreen = 44;
inline constexpr int vk_insert = 45;
inline constexpr int vk_delete = 46;
inline constexpr int vk_numpad0 = 96; // vk_numpad1 ... vk_numpad9 follow
inline constexpr int vk_multiply = 106;
inline constexpr int vk_add = 107;
inline constexpr int vk_subtract = 109;
inline constexpr int vk_decimal = 110;
inline constexpr int vk_divide = 111;
inline constexpr int vk_f1 = 112; // vk_f2 ... vk_f12 follow
inline constexpr int vk_lshift = 160;
inline constexpr int vk_rshift = 161;
inline constexpr int vk_lcontrol = 162;
inline constexpr int vk_rcontrol = 163;
inline constexpr int vk_lalt = 164;
inline constexpr int vk_ralt = 165;

// Key codes run 0 to platform_key_count - 1.
inline constexpr int platform_key_count = 256;

inline constexpr int mb_any = -1;
inline constexpr int mb_none = 0;
inline constexpr int mb_left = 1;
inline constexpr int mb_right = 2;
inline constexpr int mb_middle = 3;
inline constexpr int mb_side1 = 4;
inline constexpr int mb_side2 = 5;

// Button codes run mb_left to mb_side2.
inline constexpr int platform_mouse_button_count = 6;

} // namespace gm
