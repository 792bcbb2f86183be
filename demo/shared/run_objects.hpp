#pragma once

// What the whole run shares, in one record: the objects more than one room
// or object reads. The start room's OInit makes the resource manager and the
// terrain first in a run that begins there; a run begun in any other room
// gets each from whichever object asks for it first, so every room can be
// the first. The particle effects and the zombies' materials are made on
// first use. Each is made once per run and kept to its end, in the demo's
// state (demo/shared/demo_state.hpp). The getters below and those of the
// effects (demo/effects/particle_presets.hpp) and the zombies
// (demo/actors/zombie_material.hpp) are the ways in.

#include <memory>

#include "qirno.hpp"

namespace demo {

struct RunObjects {
    // ---- made by OInit, or first asked for
    std::shared_ptr<QIRNO_ResourceManager> resourceManager;
    // The level's terrain.
    std::shared_ptr<QIRNO_Terrain> terrain;
    // The library's shared materials have their depth-only shader.
    bool depthPassPrepared = false;

    // ---- the particle effects, each made on first use
    std::shared_ptr<QIRNO_ParticleSystem> dissolveParticles;
    std::shared_ptr<QIRNO_ParticleSystem> dirtParticles;
    std::shared_ptr<QIRNO_ParticleSystem> gunfireParticles;

    // ---- the zombies' programs and materials, made on first use
    std::shared_ptr<QIRNO_DefaultShader> zombieShader;
    std::shared_ptr<QIRNO_BaseShader> zombieShaderDepth;
    std::shared_ptr<QIRNO_DefaultMaterial> zombieMaterial;
    std::shared_ptr<QIRNO_DefaultMaterial> zombieMaterialMale;
    std::shared_ptr<QIRNO_DefaultMaterial> zombieMaterialFemale;

    // ---- the current game's, which its controller (OMain) owns and shares
    // from its Create to its Clean Up; empty outside a game
    // The pistol, drawn in the player's hand and by dropped guns.
    std::weak_ptr<QIRNO_Model> gunModel;
    // Every ejected shell draws through it.
    std::weak_ptr<QIRNO_DynamicBatch> shellBatch;
};

// The objects of the running demo.
RunObjects& run_objects();

// The one resource manager of the run.
QIRNO_ResourceManager& run_resource_manager();

// The level's terrain, built from its heightmap, splatmap and the two
// layers, after the depth-only pass below.
const std::shared_ptr<QIRNO_Terrain>& run_terrain();

// Gives the library's default and terrain materials the depth-only shader,
// before anything of the game clones them, so that the clones inherit it.
void run_depth_pass_prepare();

// The library's default material, its depth-only pass prepared: the one to
// clone the game's materials from.
const QIRNO_DefaultMaterial& run_default_material();

} // namespace demo
