/*
 * Moves an actor, settles it on the terrain, then publishes z for readers that look it up by name.
 */
#include "demo/actors/object3d.hpp"

#include "demo/shared/game_globals.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OObject3D::on_create() {
    speedCurrent = 0.0;
    z = 0.0;
    zspeed = 0.0;
    onGround = false;
    publish_z_();
}

void OObject3D::on_end_step() {
    const double speed = global().gameSpeed;
    const QIRNO_Terrain& ground = *run_terrain();

    // position first, then velocity: z uses the last step's zspeed
    x += gm::lengthdir_x(speedCurrent * speed, direction);
    y += gm::lengthdir_y(speedCurrent * speed, direction);
    z += zspeed * speed;
    zspeed -= gravity * speed;

    const std::optional<double> height = ground.get_height(x, y);
    if (!height) {
        onGround = false;
    } else {
        // A rising actor is released before the landing test, so a jump can leave the ground.
        if (gm::real_gt(zspeed, 0.0))
            onGround = false;
        if (gm::real_lt(z, *height))
            onGround = true;
        // onGround persists when the ground drops away, so a walker is pulled down a slope instead
        // of falling.
        if (onGround) {
            z = *height;
            zspeed = 0.0;
        }
    }
    publish_z_();
}

} // namespace demo
