/*
 * Forwards the actors' requests to the rest of the game. Speed, the day flag and the score go
 * straight to shared state, while the model, the shell batch and the dirt emitter are looked up
 * from the first matching instance on each call, so nothing is cached here. Effects are handed out
 * as instance ids, which are resolved again whenever one is moved.
 */
#include "demo/actors/actor_links.hpp"

#include "demo/effects/particle_emitters.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/game_globals.hpp"
#include "demo/rooms.hpp"
#include "demo/run_objects.hpp"

namespace demo::actor_links {

double game_speed() { return global().gameSpeed; }
void set_game_speed(double speed) { global().gameSpeed = speed; }
QIRNO_Terrain& terrain() { return *run_terrain(); }
QIRNO_ResourceManager& resource_manager() { return run_resource_manager(); }
const QIRNO_DefaultMaterial& default_material() { return run_default_material(); }
bool day() { return global().day; }
void score_add(double amount) { gm::score() += amount; }

std::shared_ptr<QIRNO_Model> gun_model() {
    const OMain* main = gm::first<OMain>();
    return main != nullptr ? main->modGun : nullptr;
}

// The pointer is borrowed from the controller, which keeps ownership, so callers should fetch it
// again rather than store it.
QIRNO_DynamicBatch* shell_batch() {
    const OMain* main = gm::first<OMain>();
    return main != nullptr ? main->batchShell.get() : nullptr;
}

void dirt_spawn(const QIRNO_Vec3& position) {
    const ODirtEmitter* dirt = gm::first<ODirtEmitter>();
    if (dirt != nullptr && dirt->emitter)
        dirt->emitter->spawn_particle(position);
}

void gunfire_create(double x, double y, double z, int layer) {
    const gm::InstanceId flash =
        gm::instance_create_layer(x, y, gm::layer_get_name(layer), gm::object_index<OGunfireEmitter>());
    // Creation takes only x and y, so the height is set afterwards through the returned id.
    if (auto* emitter = gm::instance_find<OGunfireEmitter>(flash))
        emitter->z = z;
}

gm::InstanceId dissolve_create(double x, double y, int layer) {
    return gm::instance_create_layer(x, y, gm::layer_get_name(layer), gm::object_index<ODissolveEmitter>());
}

bool effect_move(gm::InstanceId effect, double x, double y, double z) {
    auto* emitter = gm::instance_find<OParticleEmitter>(effect);
    if (emitter == nullptr)
        return false;
    emitter->x = x;
    emitter->y = y;
    emitter->z = z;
    return true;
}

int room_game_over() { return demo::room_game_over; }

gm::Texture sprite_texture(int sprite, int frame) { return gm::sprite_get_texture(gm::sprite_asset(sprite), frame); }
int sprite_id(int sprite) { return static_cast<int>(gm::sprite_asset(sprite).id); }

} // namespace demo::actor_links
