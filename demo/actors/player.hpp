#pragma once

// The player character: set-up, control, actions on the ground, the
// animation states, and the gun and flashlight attached to the animated
// body.

#include <memory>
#include <optional>
#include <vector>

#include "demo/actors/character.hpp"

namespace demo {

class OPlayer : public OCharacter {
public:
    // The nodes of the character model the player uses.
    static constexpr double node_spine = 2;
    static constexpr double node_chest = 4;
    static constexpr double node_gun_arm = 16;
    static constexpr double node_gun_hand = 19;

    // Running speed, in the unit of speedWalk.
    double speedRun = 1.75;
    // The item being picked up (an OItem or a descendant), by id.
    std::optional<gm::InstanceId> pickupTarget;
    double ammo = 0.0;
    bool aiming = false;
    // World matrix of the gun in the hand, rebuilt every End Step while
    // there is ammunition.
    std::vector<double> matrixGun = gm::matrix_build_identity();
    // The next punch is thrown with the right hand.
    bool punchRight = true;
    // Set by the punch animations' "ChainPunch" event: a click may start the
    // other punch before this one ends.
    bool chainPunch = false;
    std::shared_ptr<QIRNO_SpotLight> flashlight;
    // Camera orbit distances, world units.
    double zoomIdle = 50.0;
    double zoomAim = 5.0;
    // Null after Clean Up.
    std::shared_ptr<QIRNO_Camera> camera;
    std::shared_ptr<QIRNO_DefaultMaterial> matPlayer;

    std::shared_ptr<QIRNO_Animation> animAim;
    std::shared_ptr<QIRNO_Animation> animShoot;
    std::shared_ptr<QIRNO_Animation> animPunchLeft;
    std::shared_ptr<QIRNO_Animation> animPunchRight;
    std::shared_ptr<QIRNO_Animation> animIdle;
    std::shared_ptr<QIRNO_Animation> animInteractGround;
    std::shared_ptr<QIRNO_Animation> animJump;
    std::shared_ptr<QIRNO_Animation> animRun;
    std::shared_ptr<QIRNO_Animation> animWalk;

    std::shared_ptr<QIRNO_AnimationState> stateIdle;
    std::shared_ptr<QIRNO_AnimationState> stateWalk;
    std::shared_ptr<QIRNO_AnimationState> stateRun;
    std::shared_ptr<QIRNO_AnimationState> stateJump;
    std::shared_ptr<QIRNO_AnimationState> stateAim;
    std::shared_ptr<QIRNO_AnimationState> stateShoot;
    std::shared_ptr<QIRNO_AnimationState> statePunchLeft;
    std::shared_ptr<QIRNO_AnimationState> statePunchRight;
    std::shared_ptr<QIRNO_AnimationState> stateInteractGround;

    // The creator of the player's material, stored once per run under
    // "matPlayer" in the resource manager.
    static std::shared_ptr<QIRNO_Resource> createMatPlayer();
    // Load completions that add the animations' events. They keep nothing
    // of the player, which may be gone when a load ends.
    static void onAnimPunchLeftLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation);
    static void onAnimPunchRightLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation);
    static void onAnimInteractGroundLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation);
    static void onAnimRunLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation);
    static void onAnimWalkLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation);
    void onChainPunch();

    // The animation rules: the machine's hooks, the states' updates and the
    // handlers of their animations' events.
    void machineOnEnter();
    void machineOnPreUpdate();
    void stateIdleOnUpdate();
    void stateWalkOnUpdate();
    void stateRunOnUpdate();
    void stateJumpOnUpdate();
    void stateAimOnUpdate();
    void stateInteractGroundOnUpdate();
    void stateInteractGroundOnPickUp();
    void stateShootOnAnimationEnd();
    void statePunchOnAnimationEnd();
    void stateInteractGroundOnAnimationEnd();

    // What the player does on the ground while the game plays: aim, shoot,
    // punch, jump, choose an item. `leftClick` is this step's click, cleared
    // on the step that ended the pause.
    void groundActions(bool leftClick);
    void shoot();
    void punch();

    void on_create() override;
    void on_step() override;
    void on_end_step() override;
    void on_draw() override;
    void on_clean_up() override;

private:
    void movement();
    void aimingPose();
    // The one-element material list the body draws with, made once.
    std::vector<std::shared_ptr<QIRNO_Material>> drawMaterials_;
};

} // namespace demo
