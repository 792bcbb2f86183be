/*
 * Builds three particle systems and keeps each in the run objects, so that emitters of one kind
 * share a system. Each builder clones a built-in material, lists the modules that set a particle
 * up or change it as it ages, and then sets either a duration or looping.
 */
#include "demo/effects/particle_presets.hpp"

#include "demo/shared/assets.hpp"
#include "demo/shared/library_helpers.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

namespace {

std::shared_ptr<QIRNO_Vec3> vec3(double x, double y, double z) { return std::make_shared<QIRNO_Vec3>(x, y, z); }
std::shared_ptr<QIRNO_Vec3> vec3(double all) { return std::make_shared<QIRNO_Vec3>(all); }
std::shared_ptr<QIRNO_Color> color_of(double constant) {
    return std::make_shared<QIRNO_Color>(color_from_constant(constant));
}

std::shared_ptr<QIRNO_ParticleSystem> build_dissolve() {
    auto material = clone_of(*qirno_builtin_material_particle_unlit());
    auto system = std::make_shared<QIRNO_ParticleSystem>(qirno_builtin_model_particle(), material, 100);
    // Particles start in a box 10 by 10 units wide and 36 tall that stands on the emitter's
    // position. They shrink from scale 1 to 0 as their health runs out, so they vanish without any
    // fade of alpha.
    system->add_modules(
        std::make_shared<QIRNO_EmissionOverTimeModule>(20, 0.05),
        std::make_shared<QIRNO_AABBEmissionModule>(vec3(-5, -5, 0), vec3(5, 5, 36)),
        std::make_shared<QIRNO_MixRealModule>(QIRNO_EParticle::VelocityX, -1, 1),
        std::make_shared<QIRNO_MixRealModule>(QIRNO_EParticle::VelocityY, -1, 1),
        std::make_shared<QIRNO_MixRealModule>(QIRNO_EParticle::VelocityZ, -1, 1),
        std::make_shared<QIRNO_MixSpeedModule>(10),
        std::make_shared<QIRNO_SetColorModule>(QIRNO_EParticle::ColorR, std::make_shared<QIRNO_Color>(0, 255, 127)),
        std::make_shared<QIRNO_AddRealOverTimeModule>(QIRNO_EParticle::HealthLeft, -1, 1),
        std::make_shared<QIRNO_MixVec3FromHealthModule>(QIRNO_EParticle::ScaleX, vec3(1), vec3(0)),
        std::make_shared<QIRNO_GravityModule>(vec3(10, 10, 20)));
    // Loop is not set here, unlike for the dirt, so the emitter can finish and its object can
    // remove itself.
    system->Duration = 0.5;
    return system;
}

std::shared_ptr<QIRNO_ParticleSystem> build_dirt() {
    // Cloned because the lines below change it, and the built-in material is shared with other
    // users of the library.
    auto material = clone_of(*qirno_builtin_material_particle_lit());
    // One sprite carries both maps: frame 0 the colour and opacity, frame 1 the normals and
    // smoothness. Swapping the frames would swap the maps.
    material->BaseOpacity = sprite_texture(sprite_dirt, 0);
    material->NormalSmoothness = sprite_texture(sprite_dirt, 1);
    material->SoftDistance = 2;
    material->AlphaBlend = true;
    auto system = std::make_shared<QIRNO_ParticleSystem>(qirno_builtin_model_particle(), material, 500);
    // no emission: the footsteps spawn every particle
    system->add_modules(
        std::make_shared<QIRNO_SetColorModule>(QIRNO_EParticle::ColorR, std::make_shared<QIRNO_Color>(153, 140, 127)),
        std::make_shared<QIRNO_RandomRotationModule>(),
        std::make_shared<QIRNO_MixRealModule>(QIRNO_EParticle::VelocityZ, 4),
        std::make_shared<QIRNO_MixVec3Module>(QIRNO_EParticle::ScaleX, vec3(20), vec3(30)),
        std::make_shared<QIRNO_AddRealOverTimeModule>(QIRNO_EParticle::HealthLeft, -1, 1),
        std::make_shared<QIRNO_AddVec3OverTimeModule>(QIRNO_EParticle::ScaleX, vec3(2)),
        std::make_shared<QIRNO_MixRealFromHealthModule>(QIRNO_EParticle::ColorA, 1, 0),
        std::make_shared<QIRNO_GravityModule>());
    // Keeps the emitter from finishing while nobody walks; a finished one would have its object
    // destroyed, and dirt_spawn() would then find no emitter.
    system->Loop = true;
    // Alpha-blended particles look right only when the far ones are drawn before the near ones.
    system->Sort = true;
    return system;
}

std::shared_ptr<QIRNO_ParticleSystem> build_gunfire() {
    auto material = clone_of(*qirno_builtin_material_particle_unlit());
    material->BaseOpacity = sprite_texture(sprite_gunfire, 0);
    // Additive blending gives the same sum in any order, so this system needs no Sort.
    material->BlendMode = gm::bm_add;
    auto system = std::make_shared<QIRNO_ParticleSystem>(qirno_builtin_model_particle(), material, 10);
    // The burst of 10 fills the system's capacity of 10 exactly; raise both together. Health falls
    // by 1 in 0.1 seconds, the same as Duration, and alpha follows it from 1 to 0.
    system->add_modules(std::make_shared<QIRNO_EmissionModule>(10),
                        std::make_shared<QIRNO_MixColorModule>(QIRNO_EParticle::ColorR, color_of(255), color_of(65535)),
                        std::make_shared<QIRNO_RandomRotationModule>(),
                        std::make_shared<QIRNO_MixVec3Module>(QIRNO_EParticle::ScaleX, vec3(3), vec3(8)),
                        std::make_shared<QIRNO_AddRealOverTimeModule>(QIRNO_EParticle::HealthLeft, -1, 0.1),
                        std::make_shared<QIRNO_MixRealFromHealthModule>(QIRNO_EParticle::ColorA, 1, 0));
    system->Duration = 0.1;
    return system;
}

} // namespace

std::shared_ptr<QIRNO_ParticleSystem> DissolveParticleSystem() {
    // A reference to the run's own slot, so the assignment below fills it for later calls. A
    // static variable here would outlive the run.
    auto& system = run_objects().dissolveParticles;
    if (!system)
        system = build_dissolve();
    return system;
}

std::shared_ptr<QIRNO_ParticleSystem> DirtParticleSystem() {
    auto& system = run_objects().dirtParticles;
    if (!system)
        system = build_dirt();
    return system;
}

std::shared_ptr<QIRNO_ParticleSystem> GunfireParticleSystem() {
    auto& system = run_objects().gunfireParticles;
    if (!system)
        system = build_gunfire();
    return system;
}

} // namespace demo
