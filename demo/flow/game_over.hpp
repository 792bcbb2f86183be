#pragma once

#include "engine/gm.hpp"

namespace demo {

// The game-over room's one object: the result of the game just ended, and a
// left click after half a second starts the next one.
class OGameOver : public gm::Object {
public:
    void on_create() override;
    void on_global_left_pressed() override;
    void on_draw_gui() override;

    // current_time when the room started, in milliseconds.
    double time = 0;
};

} // namespace demo
