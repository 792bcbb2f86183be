/*
 * Runs one particle emitter per effect object. Each derived Create calls the base Create first,
 * since that one nulls the emitter, and then builds its own. The base Step copies the instance's
 * place into the emitter, advances it and destroys the instance once the emitter reports that it
 * has finished; Clean Up then frees the emitter, and the derived ones take their light off the
 * list. The free functions at the end let callers start and move effects, and they put up with an
 * object that is gone.
 */
#include "demo/effects/particle_emitters.hpp"

#include "demo/effects/particle_presets.hpp"
#include "demo/shared/game_globals.hpp"

namespace demo {

void OParticleEmitter::on_create() {
    z = 0;
    emitter = nullptr;
}

void OParticleEmitter::on_step() {
    if (!emitter)
        return;
    // Written in place, so a derived class that kept this same vector as its position sees the
    // move too.
    emitter->Position->Set(x, y, z);
    const double dt = game_delta_microseconds();
    if (gm::real_gt(dt, 0.0))
        emitter->update(dt);
    // Asked even in a Step where no game time has passed; only the update needs a positive dt.
    if (emitter->finished(true))
        gm::instance_destroy();
}

void OParticleEmitter::on_draw() {
    if (emitter)
        emitter->render();
}

void OParticleEmitter::on_clean_up() {
    if (emitter) {
        emitter->destroy();
        emitter = nullptr;
    }
}

void ODirtEmitter::on_create() {
    OParticleEmitter::on_create();
    emitter = std::make_shared<QIRNO_ParticleEmitter>(std::make_shared<QIRNO_Vec3>(x, y, z), DirtParticleSystem());
}

void ODissolveEmitter::on_create() {
    OParticleEmitter::on_create();
    position = std::make_shared<QIRNO_Vec3>(x, y, z);
    emitter = std::make_shared<QIRNO_ParticleEmitter>(position, DissolveParticleSystem());
    // Alpha starts at 0 and gets its first real value in a Step where game time has passed.
    light = std::make_shared<QIRNO_PointLight>(std::make_shared<QIRNO_Color>(0, 255, 127, 0), position, 40);
    qirno_light_punctual_add(light);
}

// The light sits 18 above the emitter, half the 36-unit height of the box the dissolve preset
// emits from. Its alpha flickers and fades with the particles: 50 alive of 100 gives 0.1 to 0.15.
// While no game time passes, it keeps its last alpha.
void ODissolveEmitter::on_step() {
    // the place the previous Step set: the base Step that moves it runs last
    light->Position = std::make_shared<QIRNO_Vec3>(position->Add(QIRNO_Vec3(0, 0, 18)));
    if (gm::real_gt(game_delta_microseconds(), 0.0))
        light->Color->Alpha = gm::random_range(0.2, 0.3) * (static_cast<double>(emitter->ParticlesAlive) /
                                                            static_cast<double>(emitter->System->ParticleCount));
    OParticleEmitter::on_step();
}

void ODissolveEmitter::on_clean_up() {
    OParticleEmitter::on_clean_up();
    qirno_light_punctual_remove(light);
}

void OGunfireEmitter::on_create() {
    OParticleEmitter::on_create();
    position = std::make_shared<QIRNO_Vec3>(x, y, z);
    emitter = std::make_shared<QIRNO_ParticleEmitter>(position, GunfireParticleSystem());
    auto color = std::make_shared<QIRNO_Color>();
    color->FromConstant(4235519);
    light = std::make_shared<QIRNO_PointLight>(color, position, gm::random_range(70, 80));
    light->Color->Alpha = gm::random_range(2.5, 3);
    qirno_light_punctual_add(light);
}

void OGunfireEmitter::on_clean_up() {
    OParticleEmitter::on_clean_up();
    qirno_light_punctual_remove(light);
}

void dirt_spawn(const QIRNO_Vec3& position) {
    const ODirtEmitter* dirt = gm::first<ODirtEmitter>();
    if (dirt != nullptr && dirt->emitter)
        dirt->emitter->spawn_particle(position);
}

void gunfire_create(double x, double y, double z, int layer) {
    const gm::InstanceId flash =
        gm::instance_create_layer(x, y, gm::layer_get_name(layer), gm::object_index<OGunfireEmitter>());
    // Create has already run with z at 0; the next Step carries this height into the emitter.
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

} // namespace demo
