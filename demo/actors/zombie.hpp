#pragma once

// The enemy: set-up, behaviour states, fading in, dissolving after death,
// and the kill it counts when it goes.

#include <memory>
#include <optional>
#include <vector>

#include "demo/actors/character.hpp"

namespace demo {

class OZombie : public OCharacter {
public:
    // Reach of the zombie's attack and of its notice, in the ground plane.
    static constexpr double reach = 30.0;

    // The hit box the player's shots test: 10 x 10 x 36 from the feet up.
    std::shared_ptr<QIRNO_AABBCollider> collider;
    // Push of the last hit, world units per nominal frame; decays each update.
    QIRNO_Vec3 knockback;
    // Leaves a gun where it goes.
    bool dropGun = false;
    // Wake-up delay in milliseconds, counted down while deactivated.
    double timeout = 0.0;
    // Delay to the next attack in milliseconds; none until first idle.
    std::optional<double> timeoutAttack;
    // Set when the death dissolve is complete; the End Step then removes it.
    bool destroy = false;
    // 0 fully shown, 1 fully gone; the shader's dissolve threshold.
    double dissolve = 1.0;
    // The death's particle effect (an ODissolveEmitter), by id.
    std::optional<gm::InstanceId> emitter;
    // The zombie's own copy of the male or female material; null after
    // Clean Up.
    std::shared_ptr<QIRNO_DefaultMaterial> material;

    std::shared_ptr<QIRNO_Animation> animIdle;
    std::shared_ptr<QIRNO_Animation> animWalk;
    std::shared_ptr<QIRNO_Animation> animAttack;
    std::shared_ptr<QIRNO_Animation> animDeath;

    std::shared_ptr<QIRNO_AnimationState> stateDeactivated;
    std::shared_ptr<QIRNO_AnimationState> stateIdle;
    std::shared_ptr<QIRNO_AnimationState> stateWalk;
    std::shared_ptr<QIRNO_AnimationState> stateAttack;
    std::shared_ptr<QIRNO_AnimationState> stateDeath;

    // A hit: the damage, the flash, a floating number and a hit sound.
    void ReceiveDamage(double damage) override;
    // The player stands within reach in the ground plane (30 included).
    bool playerInRange() const;

    static void onAnimWalkLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation);
    static void onAnimAttackLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation);

    // The behaviour: the machine's hooks, the states' and the animation
    // events' handlers.
    void machineOnEnter();
    void machineOnPreUpdate();
    void machineOnPostUpdate();
    void stateDeactivatedOnUpdate();
    void stateIdleOnEnter();
    void stateIdleOnUpdate();
    void stateWalkOnUpdate();
    void stateAttackOnAttack();
    void stateAttackOnAnimationEnd();
    void stateDeathOnEnter();
    void stateDeathOnAnimationEnd();

    // The placed zombie of the demo room: visible at once, drops a gun.
    static void roomCreationCode(gm::Object& instance);

    void on_create() override;
    void on_step() override;
    void on_end_step() override;
    void on_draw() override;
    void on_destroy() override;
    void on_clean_up() override;

private:
    // The one-element material list the body draws with, made once.
    std::vector<std::shared_ptr<QIRNO_Material>> drawMaterials_;
};

} // namespace demo
