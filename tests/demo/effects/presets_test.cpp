/*
 * Checks three shared particle systems, dissolve, dirt and gunfire, first as settings and then as
 * running effects. The first test calls each preset function twice, expects the same object both
 * times and compares it with a row of a table. The second gives the dirt and gunfire systems to
 * emitters of its own, steps them by hand and reads the particles straight from each emitter's
 * grid. Both run on the engine that DemoTest starts, which the sprite and texture lookups need.
 */
#include "demo/demo_fixture.hpp"
#include "demo/effects/particle_presets.hpp"
#include "qirno.hpp"

#include <string>
#include <vector>

namespace {

// In the grid a column is one property and a row is one particle, so rows below ParticlesAlive are
// the ones to read.
double cell(gm::DsGrid grid, int column, std::int64_t row) {
    return gm::ds_grid_get(grid, column, static_cast<double>(row)).as_real();
}

using Presets = DemoTest;

// Keeps order and repeats, so the comparison also fails when modules are swapped or one of several
// alike is missing.
std::vector<std::string> module_names(const QIRNO_ParticleSystem& system) {
    std::vector<std::string> names;
    for (const auto& module : system.Modules) names.emplace_back(module->class_record().Name);
    return names;
}

// Each preset is built once and shared; building them leaves the library's
// default particle materials as they were.
TEST_F(Presets, EachIsBuiltOnceWithItsSettingsAndTheDefaultsStayUntouched) {
    const auto unlit = qirno_builtin_material_particle_unlit();
    const auto lit = qirno_builtin_material_particle_lit();
    // Taken before a preset is called. It serves twice: as the texture the dissolve preset is
    // expected to keep, and as the value the default must still have at the end.
    const gm::Texture unlitBase = unlit->BaseOpacity;

    struct Case {
        const char* label;
        // A function pointer, so that filling the table builds nothing and the presets are first
        // called inside the loop.
        std::shared_ptr<QIRNO_ParticleSystem> (*preset)();
        std::int64_t count;
        double duration;
        bool loop, sort;
        int blendMode;
        double softDistance;
        gm::Texture base;
        std::vector<std::string> modules;
    };
    const std::vector<Case> cases = {
        {"dissolve",
         demo::DissolveParticleSystem,
         100,
         0.5,
         false,
         false,
         gm::bm_normal,
         0,
         unlitBase,
         {"QIRNO_EmissionOverTimeModule", "QIRNO_AABBEmissionModule", "QIRNO_MixRealModule", "QIRNO_MixRealModule",
          "QIRNO_MixRealModule", "QIRNO_MixSpeedModule", "QIRNO_SetColorModule", "QIRNO_AddRealOverTimeModule",
          "QIRNO_MixVec3FromHealthModule", "QIRNO_GravityModule"}},
        {"dirt",
         demo::DirtParticleSystem,
         500,
         5,
         true,
         true,
         gm::bm_normal,
         2,
         gm::sprite_get_texture(gm::sprite_asset(demo::sprite_dirt), 0),
         {"QIRNO_SetColorModule", "QIRNO_RandomRotationModule", "QIRNO_MixRealModule", "QIRNO_MixVec3Module",
          "QIRNO_AddRealOverTimeModule", "QIRNO_AddVec3OverTimeModule", "QIRNO_MixRealFromHealthModule",
          "QIRNO_GravityModule"}},
        {"gunfire",
         demo::GunfireParticleSystem,
         10,
         0.1,
         false,
         false,
         gm::bm_add,
         0,
         gm::sprite_get_texture(gm::sprite_asset(demo::sprite_gunfire), 0),
         {"QIRNO_EmissionModule", "QIRNO_MixColorModule", "QIRNO_RandomRotationModule", "QIRNO_MixVec3Module",
          "QIRNO_AddRealOverTimeModule", "QIRNO_MixRealFromHealthModule"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto system = c.preset();
        EXPECT_EQ(c.preset(), system);
        EXPECT_EQ(system->ParticleCount, c.count);
        EXPECT_DOUBLE_EQ(system->Duration, c.duration);
        EXPECT_EQ(system->Loop, c.loop);
        EXPECT_EQ(system->Sort, c.sort);
        // The cast is unchecked and relies on each preset having a particle material.
        const auto& material = static_cast<const QIRNO_ParticleMaterial&>(*system->Material);
        EXPECT_NE(system->Material, unlit);
        EXPECT_NE(system->Material, lit);
        EXPECT_EQ(material.BlendMode, c.blendMode);
        EXPECT_DOUBLE_EQ(material.SoftDistance, c.softDistance);
        EXPECT_EQ(material.BaseOpacity, c.base);
        EXPECT_TRUE(material.AlphaBlend);
        EXPECT_EQ(module_names(*system), c.modules);
    }
    // Gunfire's additive blending or dirt's soft distance of 2 would show here if it had been
    // written to these shared materials and not to a copy.
    EXPECT_EQ(unlit->BlendMode, gm::bm_normal);
    EXPECT_EQ(unlit->BaseOpacity, unlitBase);
    EXPECT_DOUBLE_EQ(lit->SoftDistance, 0);
    // The first image of the dirt sprite is the base texture, checked in the table; the second
    // supplies normals and smoothness.
    EXPECT_EQ(static_cast<const QIRNO_ParticleMaterial&>(*demo::DirtParticleSystem()->Material).NormalSmoothness,
              gm::sprite_get_texture(gm::sprite_asset(demo::sprite_dirt), 1));
}

// Dirt has no emission of its own: one particle per spawn_particle, rising
// at exactly 4; a gunfire burst is red to yellow, never blue.
TEST_F(Presets, DirtSpawnsOnlyOnRequestAndGunfireStaysOnTheRedToYellowLine) {
    QIRNO_ParticleEmitter dirt(std::make_shared<QIRNO_Vec3>(10, 20, 0), demo::DirtParticleSystem());
    // An update with no request must leave the emitter empty, although the dirt system loops.
    dirt.update(16667);
    EXPECT_EQ(dirt.ParticlesAlive, 0);
    for (int i = 1; i <= 3; ++i) {
        // The particle counts at once, without an update. The speeds are then read before gravity
        // has had a step to change them, which is why exactly 4 can be expected.
        dirt.spawn_particle(QIRNO_Vec3(i, 0, 0));
        EXPECT_EQ(dirt.ParticlesAlive, i);
    }
    for (std::int64_t row = 0; row < dirt.ParticlesAlive; ++row)
        EXPECT_DOUBLE_EQ(cell(dirt.Particles, QIRNO_EParticle::VelocityZ, row), 4);
    dirt.destroy();

    QIRNO_ParticleEmitter gunfire(std::make_shared<QIRNO_Vec3>(0, 0, 0), demo::GunfireParticleSystem());
    // One nominal step releases the whole burst of 10. The count is asserted so that the loop
    // below cannot pass by having no rows.
    gunfire.update(16667);
    ASSERT_EQ(gunfire.ParticlesAlive, 10);
    for (std::int64_t row = 0; row < gunfire.ParticlesAlive; ++row) {
        SCOPED_TRACE(row);
        EXPECT_DOUBLE_EQ(cell(gunfire.Particles, QIRNO_EParticle::ColorR, row), 255);
        // Only green varies between red (255, 0, 0) and yellow (255, 255, 0); halfway would be
        // (255, 127.5, 0).
        const double green = cell(gunfire.Particles, QIRNO_EParticle::ColorG, row);
        EXPECT_GE(green, 0);
        EXPECT_LE(green, 255);
        EXPECT_DOUBLE_EQ(cell(gunfire.Particles, QIRNO_EParticle::ColorB, row), 0);
    }
    gunfire.destroy();
}

} // namespace
