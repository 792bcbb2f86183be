/*
 * Runs the life cycle shared by characters. Create starts the model load and builds the animation
 * player, then the state machine on top of it; End Step advances the animation and rebuilds the
 * body matrix, which Draw uses. Clean Up destroys both animation objects.
 */
#include "demo/actors/character.hpp"

#include "demo/effects/particle_emitters.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/library_helpers.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OCharacter::ReceiveDamage(double damage) {
    hp -= damage;
    hurt = 1.0;
}

// Uses no instance, so it can still run when the character that began the load is gone.
void OCharacter::onModCharacterLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& model) {
    if (error != nullptr)
        report_missing(model_path, *error);
    if (auto loaded = loaded_as<QIRNO_Model>(error, model))
        loaded->freeze();
}

void OCharacter::onFootstep() {
    const int sound = gm::choose(sound_footstep8, sound_footstep6, sound_footstep7, sound_footstep9, sound_footstep0,
                                 sound_footstep5, sound_footstep2, sound_footstep1, sound_footstep3, sound_footstep4);
    gm::audio_play_sound_at(sound, x, y, z, 1, 200, 1, false, 1);
    dirt_spawn(QIRNO_Vec3(x, y, z));
}

void OCharacter::on_create() {
    OObject3D::on_create();
    modCharacter = std::dynamic_pointer_cast<QIRNO_Model>(
        run_resource_manager().load(gm::data_file(model_path), std::nullopt, &OCharacter::onModCharacterLoaded));
    hpMax = 100.0;
    hp = hpMax;
    hurt = 0.0;
    speedWalk = 0.225;
    directionBody = direction;
    matrixBody = gm::matrix_build_identity();
    // The player is given the model while it may still be loading.
    animationPlayer = std::make_shared<QIRNO_AnimationPlayer>(modCharacter);
    // the player lives until Clean Up, when it goes with the listener; the
    // id keeps a late event from reaching a character already gone
    animationPlayer->on_event("Footstep", [id = id()](const gm::Value&, const gm::Value&) {
        if (auto* character = gm::instance_find<OCharacter>(id))
            character->onFootstep();
    });
    animationStateMachine = std::make_shared<QIRNO_AnimationStateMachine>(animationPlayer);
}

void OCharacter::on_end_step() {
    const double speed = global().gameSpeed;
    OObject3D::on_end_step();
    if (gm::real_lt(z, fall_out_height))
        hp = 0.0;
    animationStateMachine->update(game_delta_microseconds());
    // Closes a fifth of the remaining angle each step at speed 1: a gap of 90 degrees turns by 18
    // and leaves 72. At speed 0 the body holds still.
    directionBody += gm::angle_difference(direction, directionBody) * speed * 0.2;
    // Built after the base End Step, so the matrix has the position that step left.
    matrixBody = gm::matrix_build(x, y, z, 0, 0, directionBody, 10, 10, 10);
}

void OCharacter::on_draw() {
    qirno_set_instance_id(static_cast<double>(id()));
    gm::matrix_set(gm::matrix_world, matrixBody);
    animationPlayer->render();
}

// A hit sets hurt to 1, which fades by 2 a second and so reaches 0 after half a second; the max
// stops it going negative.
void OCharacter::on_draw_post() { hurt = gm::max(0.0, hurt - game_delta_seconds() * 2.0); }

void OCharacter::on_clean_up() {
    // The pointers are tested and then cleared, so a repeated Clean Up does nothing.
    if (animationPlayer)
        animationPlayer->destroy();
    animationPlayer = nullptr;
    if (animationStateMachine)
        animationStateMachine->destroy();
    animationStateMachine = nullptr;
}

} // namespace demo
