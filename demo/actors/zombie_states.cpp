/*
 * Holds the zombie's behaviour as handlers of its state machine. It waits in Deactivated until
 * timeout runs out, then goes between Idle and Walk as the player enters and leaves reach, and
 * from Idle into Attack after a short delay. The pre-update applies knockback and sends a zombie
 * without hp to Death, and the post-update keeps the others facing the player.
 */
#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OZombie::machineOnEnter() { animationStateMachine->change_state(stateDeactivated); }

void OZombie::machineOnPreUpdate() {
    const double steps = game_delta_frames();
    // Moves by the push before weakening it: at one nominal frame 90% is left, at ten or more
    // nothing.
    x += knockback.X * steps;
    y += knockback.Y * steps;
    z += knockback.Z * steps;
    // a long frame stops the push rather than reversing it
    knockback = knockback.Scale(std::max(0.0, 1.0 - 0.1 * steps));

    const std::shared_ptr<QIRNO_State>& state = animationStateMachine->State;
    // A swing under way is left to finish: its end event returns to Idle, and a later pre-update
    // then moves on to Death.
    if (state != stateAttack && gm::real_le(hp, 0.0) && state != stateDeath)
        animationStateMachine->change_state(stateDeath);
}

void OZombie::machineOnPostUpdate() {
    const std::shared_ptr<QIRNO_State>& state = animationStateMachine->State;
    // A sleeping or dying zombie keeps its direction.
    if (state == stateDeactivated || state == stateDeath)
        return;
    if (const OPlayer* player = gm::first<OPlayer>())
        direction = gm::point_direction(x, y, player->x, player->y);
}

void OZombie::stateDeactivatedOnUpdate() {
    timeout -= game_delta_milliseconds();
    if (gm::real_le(timeout, 0.0))
        animationStateMachine->change_state(stateIdle);
}

// Drawn afresh on every entry, up to 100 ms, so zombies in reach don't strike in step.
void OZombie::stateIdleOnEnter() { timeoutAttack = gm::random(100); }

void OZombie::stateIdleOnUpdate() {
    if (!playerInRange()) {
        animationStateMachine->change_state(stateWalk);
        return;
    }
    // Counts only while the player is in reach: from 40 ms at 16 ms a frame, the third update
    // gives -8 and attacks.
    timeoutAttack = timeoutAttack.value_or(0.0) - game_delta_milliseconds();
    if (gm::real_le(*timeoutAttack, 0.0))
        animationStateMachine->change_state(stateAttack);
}

void OZombie::stateWalkOnUpdate() {
    if (playerInRange()) {
        animationStateMachine->change_state(stateIdle);
        return;
    }
    // Off the terrain it stops stepping towards the player.
    if (!run_terrain()->in_bounds(x, y))
        return;
    // Steps around other zombies rather than through them.
    if (const OPlayer* player = gm::first<OPlayer>())
        gm::mp_potential_step_object(player->x, player->y, speedWalk * global().gameSpeed, gm::object_index<OZombie>());
}

void OZombie::stateAttackOnAttack() {
    if (gm::real_lt(z, 0.0))
        return;
    int sound = sound_swing0;
    // Reach is tested again at the strike itself, so a player who has stepped away since the swing
    // began is missed.
    if (playerInRange()) {
        OPlayer* player = gm::first<OPlayer>();
        player->ReceiveDamage(player->hpMax / 3.0);
        sound = sound_punch0;
    }
    const std::int64_t voice = gm::audio_play_sound_at(
        sound, x + gm::lengthdir_x(30, direction), y + gm::lengthdir_y(30, direction), z + 30.0, 10, 200, 1, false, 1);
    gm::audio_sound_pitch(voice, gm::random_range(0.5, 0.8));
}

void OZombie::stateAttackOnAnimationEnd() {
    knockback.Set(0);
    animationStateMachine->change_state(stateIdle);
}

void OZombie::stateDeathOnEnter() {
    mask_index = gm::noone;
    hp = 0.0;
}

// Ends the machine only; the instance goes when on_step completes the dissolve.
void OZombie::stateDeathOnAnimationEnd() { animationStateMachine->finish(); }

} // namespace demo
