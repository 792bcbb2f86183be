#pragma once

// The effect objects: each keeps one particle emitter at its instance's place,
// advances it with the game's time, draws it and removes itself once the
// effect has finished; the dissolve and gunfire effects light their
// surroundings while they live.

#include <memory>

#include "engine/gm.hpp"
#include "qirno.hpp"

namespace demo {

class OParticleEmitter : public gm::Object {
public:
    void on_create() override;
    void on_step() override;
    void on_draw() override;
    void on_clean_up() override;

    // Height of the effect (Z up); 0 after Create, a creator sets it after.
    double z = 0;
    // Null on the base object, and after Clean Up.
    std::shared_ptr<QIRNO_ParticleEmitter> emitter;
};

// The demo room's footstep dirt: the characters spawn into its emitter.
class ODirtEmitter : public OParticleEmitter {
public:
    void on_create() override;
};

// A dying zombie's effect, with a green glow 18 units above it.
class ODissolveEmitter : public OParticleEmitter {
public:
    void on_create() override;
    void on_step() override;
    void on_clean_up() override;

    // The emitter's position vector (the emitter keeps this very object).
    std::shared_ptr<QIRNO_Vec3> position;
    // In the punctual-light list from Create to Clean Up.
    std::shared_ptr<QIRNO_PointLight> light;
};

// A shot's muzzle flash, with an orange light at the emitter.
class OGunfireEmitter : public OParticleEmitter {
public:
    void on_create() override;
    void on_clean_up() override;

    std::shared_ptr<QIRNO_Vec3> position;
    std::shared_ptr<QIRNO_PointLight> light;
};

// ---- what the characters start and move of the effects

// One dirt particle at a point, from the room's dirt emitter; none, nothing.
void dirt_spawn(const QIRNO_Vec3& position);
// A muzzle flash at a point, on a layer.
void gunfire_create(double x, double y, double z, int layer);
// A dissolve effect made at (x, y) on a layer; its id.
gm::InstanceId dissolve_create(double x, double y, int layer);
// Moves an effect object to a point; false when it no longer exists.
bool effect_move(gm::InstanceId effect, double x, double y, double z);

} // namespace demo
