/*
 * Adds a random handful of rounds to the player who picks it up, and until then draws the shared
 * gun model hovering over its resting point.
 */
#include "demo/actors/gun.hpp"

#include "demo/actors/player.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OGun::OnPickUp(OPlayer& character) { character.ammo += ammo; }

void OGun::on_create() {
    OItem::on_create();
    ammo = gm::irandom_range(3, 6);
}

void OGun::on_draw() {
    // bobbing and turning follow real time, so a paused game shows them too
    const double time = real_time_milliseconds();
    qirno_set_instance_id(static_cast<double>(id()));
    // The sine part runs from 0 to 1, so the gun floats 2 to 3 units above z.
    const double height = z + 2.0 + gm::dsin(time * 0.25) * 0.5 + 0.5;
    const double turn = time * 0.1;
    gm::matrix_set(gm::matrix_world, gm::matrix_build(x, y, height, 0, 0, turn, 10, 10, 10));
    if (const std::shared_ptr<QIRNO_Model> model = run_objects().gunModel.lock())
        model->render();
}

} // namespace demo
