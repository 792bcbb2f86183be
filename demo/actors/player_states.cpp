/*
 * Decides which animation state the player is in. machineOnPreUpdate applies the rules that cut
 * across states, in order of priority: being airborne, then a pending pick-up, then aiming. The
 * per-state updates and end handlers cover the remaining changes, reading speedCurrent, aiming and
 * pickupTarget, which the control code sets.
 */
#include "demo/actors/item.hpp"
#include "demo/actors/player.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OPlayer::machineOnEnter() { animationStateMachine->change_state(stateIdle); }

void OPlayer::machineOnPreUpdate() {
    const std::shared_ptr<QIRNO_State> state = animationStateMachine->State;
    const std::optional<double> height = run_terrain()->get_height(x, y);
    // A player up to 5 units above the ground still counts as grounded, much the same band in
    // which on_step allows actions.
    const bool airborne = !height || gm::real_gt(z, *height + 5.0) || gm::real_lt(z, -1.0);
    if (airborne && state != stateJump) {
        animationStateMachine->change_state(stateJump);
    } else if (pickupTarget && state != stateInteractGround) {
        animationStateMachine->change_state(stateInteractGround);
    } else if (aiming && state != stateAim && state != stateShoot) {
        // Shoot is exempt, so the shot plays out before Aim returns.
        animationStateMachine->change_state(stateAim);
    }
}

void OPlayer::stateIdleOnUpdate() {
    // Run is tested first, since 1.75 would pass the walk test too.
    if (gm::real_ge(speedCurrent, speedRun))
        animationStateMachine->change_state(stateRun);
    else if (gm::real_ge(speedCurrent, speedWalk))
        animationStateMachine->change_state(stateWalk);
}

void OPlayer::stateWalkOnUpdate() {
    if (gm::real_lt(speedCurrent, speedWalk))
        animationStateMachine->change_state(stateIdle);
    else if (gm::real_ge(speedCurrent, speedRun))
        animationStateMachine->change_state(stateRun);
}

void OPlayer::stateRunOnUpdate() {
    if (gm::real_lt(speedCurrent, speedRun))
        animationStateMachine->change_state(stateWalk);
}

void OPlayer::stateJumpOnUpdate() {
    const std::optional<double> height = run_terrain()->get_height(x, y);
    // Exact equality works because landing assigns this same height to z.
    if (height && gm::real_eq(z, *height))
        animationStateMachine->change_state(stateIdle);
}

void OPlayer::stateAimOnUpdate() {
    if (!aiming)
        animationStateMachine->change_state(stateIdle);
}

void OPlayer::stateInteractGroundOnUpdate() {
    if (!pickupTarget)
        return;
    const gm::Object* target = gm::instance_find(*pickupTarget);
    if (target == nullptr)
        return;
    if (gm::real_gt(gm::point_distance(x, y, target->x, target->y), 5.0))
        direction = gm::point_direction(x, y, target->x, target->y);
}

void OPlayer::stateInteractGroundOnPickUp() {
    if (pickupTarget) {
        if (auto* item = gm::instance_find<OItem>(*pickupTarget)) {
            item->OnPickUp(*this);
            gm::instance_destroy(item->id());
        }
    }
    // Cleared even if the item is gone; otherwise machineOnPreUpdate would start the pick-up again
    // after the animation.
    pickupTarget.reset();
}

// After the last round aiming is already false, so stateAim passes on to Idle at its update.
void OPlayer::stateShootOnAnimationEnd() { animationStateMachine->change_state(stateAim); }

void OPlayer::statePunchOnAnimationEnd() { animationStateMachine->change_state(stateIdle); }

void OPlayer::stateInteractGroundOnAnimationEnd() { animationStateMachine->change_state(stateIdle); }

} // namespace demo
