/*
 * Sets up the particle resources around one lazily made state slot. particles_startup fills the
 * slot, registers the assets, then enters the shaders and materials in their registries by name;
 * particles_shutdown resets only the slot.
 */
#include "qirno/particles/particles_startup.hpp"

#include "qirno/particles/particles_assets.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/materials/particle_material.hpp"
#include "qirno/materials/particle_shader.hpp"
#include "qirno/particles/particle_defaults.hpp"
#include "qirno/particles/particles_state.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"

namespace qirno::detail {

ParticlesState& particles_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = particles_state_slot();
    // An empty slot gets a new state whose pointers are all null; later calls return that same
    // object while the slot stays filled.
    if (!slot)
        slot.emplace();
    return *slot;
}

void particles_startup() {
    // Called only for its effect, so the slot is filled before the getters below run.
    particles_state();
    particles_register_assets();
    qirno_shader_register("QIRNO_SHADER_PARTICLE_DEPTH", qirno_shader_particle_depth());
    qirno_shader_register("QIRNO_SHADER_PARTICLE_LIT", qirno_shader_particle_lit());
    qirno_shader_register("QIRNO_SHADER_PARTICLE_UNLIT", qirno_shader_particle_unlit());
    qirno_material_register("QIRNO_MATERIAL_PARTICLE_LIT", qirno_material_particle_lit());
    qirno_material_register("QIRNO_MATERIAL_PARTICLE_UNLIT", qirno_material_particle_unlit());
}

void particles_shutdown() { state_slot_reset(particles_state_slot()); }

} // namespace qirno::detail
