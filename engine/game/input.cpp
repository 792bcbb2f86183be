/*
 * Answers the game's keyboard, mouse and cursor calls straight from the platform layer, keeping no
 * state of its own. The held, pressed and released variants share one helper per device, which
 * takes the platform function to ask as a parameter.
 */
#include "engine/game/input.hpp"

#include "engine/platform/input.hpp"

namespace gm {
namespace {

using Query = bool (*)(int);

// vk_anykey / vk_nokey ask the whole table, any other code its own key.
bool key_query(int key, Query query) {
    // The scan starts after vk_anykey and stops at the first hit. vk_nokey is the negation of the
    // same query, so with the pressed query it is true in a frame where a key is merely held.
    if (key != vk_anykey && key != vk_nokey)
        return query(key);
    bool any = false;
    for (int k = vk_anykey + 1; k < platform_key_count && !any; ++k) any = query(k);
    return key == vk_anykey ? any : !any;
}

bool button_query(int button, Query query) {
    // Same scheme for buttons, scanning from mb_left.
    if (button != mb_any && button != mb_none)
        return query(button);
    bool any = false;
    for (int b = mb_left; b < platform_mouse_button_count && !any; ++b) any = query(b);
    return button == mb_any ? any : !any;
}

} // namespace

bool keyboard_check(int key) { return key_query(key, platform_key_held); }
bool keyboard_check_pressed(int key) { return key_query(key, platform_key_pressed); }
bool keyboard_check_released(int key) { return key_query(key, platform_key_released); }

bool mouse_check_button(int button) { return button_query(button, platform_mouse_button_held); }
bool mouse_check_button_pressed(int button) { return button_query(button, platform_mouse_button_pressed); }
bool mouse_check_button_released(int button) { return button_query(button, platform_mouse_button_released); }

double mouse_x() { return platform_mouse_x(); }
double mouse_y() { return platform_mouse_y(); }

void window_set_cursor(int shape) { platform_cursor_set(shape); }
int window_get_cursor() { return platform_cursor_get(); }

} // namespace gm
