#include "demo/effects/particle_emitters.hpp"

#include "demo/effects/particle_presets.hpp"
#include "demo/game_globals.hpp"

namespace demo {

void OParticleEmitter::on_create() {
    z = 0;
    emitter = nullptr;
}

void OParticleEmitter::on_step() {
    if (!emitter)
        return;
    emitter->Position->Set(x, y, z);
    const double dt = gm::delta_time() * global().gameSpeed;
    if (gm::real_gt(dt, 0.0))
        emitter->update(dt);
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
    light = std::make_shared<QIRNO_PointLight>(std::make_shared<QIRNO_Color>(0, 255, 127, 0), position, 40);
    qirno_light_punctual_add(light);
}

void ODissolveEmitter::on_step() {
    // the place the previous Step set: the base Step that moves it runs last
    light->Position = std::make_shared<QIRNO_Vec3>(position->Add(QIRNO_Vec3(0, 0, 18)));
    if (gm::real_gt(gm::delta_time() * global().gameSpeed, 0.0))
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

} // namespace demo
