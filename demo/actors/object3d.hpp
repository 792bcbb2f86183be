#pragma once

// The root of the game's actors: a height above the room's ground plane, a
// horizontal speed along the built-in `direction`, a vertical speed under
// gravity, and contact with the level's terrain.

#include "qirno.hpp"

namespace demo {

class OObject3D : public gm::Object {
public:
    // Gravity in world units per step per step, at game speed 1.
    static constexpr double gravity = 0.1;

    // Horizontal speed along `direction`, world units per step at game speed 1.
    double speedCurrent = 0.0;
    // Height of the actor's origin (world Z, up).
    double z = 0.0;
    // Vertical speed in world units per step, up positive.
    double zspeed = 0.0;
    // True while the actor rests on the terrain.
    bool onGround = false;

    void on_create() override;
    // Moves the actor, applies gravity and lands it on the terrain.
    void on_end_step() override;

protected:
    // Makes `z` readable by name as well (variable_instance_get), as the
    // camera that follows an instance reads it.
    void publish_z_() { variable_set("z", z); }
};

} // namespace demo
