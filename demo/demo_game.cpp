#include "demo/demo_game.hpp"

#include "demo/actors/actors_register.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/effects/particle_emitters.hpp"
#include "demo/flow/game_over.hpp"
#include "demo/flow/init.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/flow/sky.hpp"
#include "demo/shared/demo_state.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/gm.hpp"

#include <filesystem>

namespace demo {

namespace {

// Rooms read from data carry no creation code of their instances: the room's
// own gives the zombie it places (the only one when the room starts) its
// creation code.
void demo_room_creation_code() {
    gm::with<OZombie>([](OZombie& zombie) {
        OZombie::roomCreationCode(zombie);
        return false;
    });
}

} // namespace

void demo_startup() {
    demo_state_make();
    // The working folder stays where the program started, so that a data
    // folder named relative to it is the same folder to every reader; the
    // game's own paths name the data folder themselves (gm::data_file).
    const std::filesystem::path data = gm::data_directory();
    gm::asset_manifest_add((data / "demo/assets.json").string());
    gm::asset_manifest_add((data / "demo/rooms.json").string());
    // the zombies' programs
    gm::asset_manifest_add((data / "demo/shaders.json").string());

    gm::object_add<OInit>("OInit");
    gm::object_add<OMain>("OMain");
    gm::object_add<OSky>("OSky");
    gm::object_add<OGameOver>("OGameOver");
    gm::object_add<OParticleEmitter>("OParticleEmitter");
    gm::object_add<ODirtEmitter, OParticleEmitter>("ODirtEmitter");
    gm::object_add<ODissolveEmitter, OParticleEmitter>("ODissolveEmitter");
    gm::object_add<OGunfireEmitter, OParticleEmitter>("OGunfireEmitter");
    actors_register();

    gm::room_add_from_manifest();
    gm::room_set_creation_code(room_demo, demo_room_creation_code);
}

void demo_shutdown() { demo_state_end(); }

} // namespace demo
