#include "demo/demo_game.hpp"

#include "demo/actors/actors_register.hpp"
#include "demo/effects/particle_emitters.hpp"
#include "demo/flow/game_over.hpp"
#include "demo/flow/init.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/flow/sky.hpp"
#include "engine/gm.hpp"

namespace demo {

void demo_register() {
    gm::object_add<OInit>("OInit");
    gm::object_add<OMain>("OMain");
    gm::object_add<OSky>("OSky");
    gm::object_add<OGameOver>("OGameOver");
    gm::object_add<OParticleEmitter>("OParticleEmitter");
    gm::object_add<ODirtEmitter, OParticleEmitter>("ODirtEmitter");
    gm::object_add<ODissolveEmitter, OParticleEmitter>("ODissolveEmitter");
    gm::object_add<OGunfireEmitter, OParticleEmitter>("OGunfireEmitter");
    actors_register();
}

} // namespace demo
