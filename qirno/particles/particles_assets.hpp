#pragma once

#include "engine/gpu/shader.hpp"

namespace qirno::detail {

// The programs of QIRNO/particles.json by the index it gives each.
inline constexpr gm::Shader program_particle_unlit{16};
inline constexpr gm::Shader program_particle_lit{28};
inline constexpr gm::Shader program_particle_depth{24};

// The particle texture's asset index.
inline constexpr int sprite_particle = 11; // SprQIRNO_Particle

// Lists the particle programs and registers the particle texture, sprite 11.
void particles_register_assets();

} // namespace qirno::detail
