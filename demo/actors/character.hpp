#pragma once

// The base of the player and the zombies: the shared animated model, hit
// points, the hit flash, the body heading that eases toward `direction`,
// the body's world matrix, and the animation player and state machine the
// children fill with their states.

#include <memory>
#include <vector>

#include "demo/actors/object3d.hpp"

namespace demo {

class OCharacter : public OObject3D {
public:
    static constexpr const char* model_path = "Data/Assets/Character/Character.qirno";
    // Below this height (world Z) a character has fallen out of the world.
    static constexpr double fall_out_height = -200.0;

    // The character model, one object shared by every character.
    std::shared_ptr<QIRNO_Model> modCharacter;
    double hpMax = 100.0;
    // No lower bound: damage can take it below 0.
    double hp = 100.0;
    // The hit flash: 1 after a hit, fading to 0 at 2 per second of game time.
    double hurt = 0.0;
    // Walking speed in world units per step.
    double speedWalk = 0.225;
    // Heading of the drawn body in degrees; not wrapped into 0 to 360.
    double directionBody = 0.0;
    // World matrix of the drawn body (16 reals, the engine's layout).
    std::vector<double> matrixBody = gm::matrix_build_identity();
    // Both null after Clean Up.
    std::shared_ptr<QIRNO_AnimationPlayer> animationPlayer;
    std::shared_ptr<QIRNO_AnimationStateMachine> animationStateMachine;

    // Takes `damage` off `hp` and flashes `hurt`. Zombies react to hits in
    // their own way.
    virtual void ReceiveDamage(double damage);

    // Completion of the model load: freezes the model once it has loaded.
    // It keeps nothing of the character that asked, which may be gone by
    // the time the load ends.
    static void onModCharacterLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& model);
    // A footstep sound and a puff of dirt at the character's feet.
    void onFootstep();

    void on_create() override;
    void on_end_step() override;
    void on_draw() override;
    void on_draw_post() override;
    void on_clean_up() override;
};

} // namespace demo
