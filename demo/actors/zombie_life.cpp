/*
 * Carries a zombie from fading in to its removal. The Step moves dissolve by the elapsed seconds,
 * down while it lives and up once hp runs out, and sets destroy at the top. The End Step acts on
 * that flag, and the Destroy and Clean Up events then count the kill and free the material.
 */
#include "demo/actors/gun.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/effects/particle_emitters.hpp"
#include "demo/shared/game_globals.hpp"

namespace demo {

void OZombie::on_step() {
    const double seconds = game_delta_seconds();
    if (gm::real_le(hp, 0.0)) {
        if (!emitter)
            emitter = dissolve_create(x, y, layer());
        // Climbs from wherever the fade-in had got to: killed at 0.4, a zombie is gone 0.6 seconds
        // later.
        dissolve += seconds;
        if (gm::real_ge(dissolve, 1.0))
            destroy = true;
    } else if (gm::real_gt(dissolve, 0.0)) {
        dissolve = gm::max(dissolve - seconds, 0.0);
    }
    if (emitter)
        effect_move(*emitter, x, y, z);
}

void OZombie::on_end_step() {
    OCharacter::on_end_step();
    // The collider's position is its centre, so half the height of 36 is added to the feet.
    collider->Position->Set(x, y, z + 18.0);
    if (destroy)
        gm::instance_destroy();
}

void OZombie::on_draw() {
    qirno_set_instance_id(static_cast<double>(id()));
    gm::matrix_set(gm::matrix_world, matrixBody);
    animationPlayer->render(&drawMaterials_);
}

void OZombie::on_destroy() {
    gm::score() += 1;
    if (dropGun)
        gm::instance_create_layer(x, y, gm::layer_get_name(layer()), gm::object_index<OGun>());
}

void OZombie::on_clean_up() {
    OCharacter::on_clean_up();
    if (material)
        material->destroy();
    material = nullptr;
    drawMaterials_.clear();
}

void OZombie::roomCreationCode(gm::Object& instance) {
    auto& zombie = static_cast<OZombie&>(instance);
    zombie.dropGun = true;
    zombie.dissolve = 0.0;
}

} // namespace demo
