/*
 * Turns this step's input into attacks, jumps and pick-up choices. groundActions reads the input
 * and calls shoot while aiming or punch otherwise; both switch the animation state and hurt
 * zombies directly, through ReceiveDamage and knockback. Picking up is only requested here:
 * pickupTarget is set, and the animation rules carry it out later. Shooting relies on matrixGun,
 * which on_end_step last rebuilt while there was ammunition.
 */
#include "demo/actors/item.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/shell.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/effects/particle_emitters.hpp"
#include "demo/shared/assets.hpp"

namespace demo {

void OPlayer::groundActions(bool leftClick) {
    // Aiming can be entered only with a round left and mouse look on; the same button leaves it
    // again.
    if (gm::real_gt(ammo, 0.0) && camera->MouseLook && gm::mouse_check_button_pressed(gm::mb_right))
        aiming = !aiming;

    if (aiming) {
        direction = camera->Direction;
        if (leftClick)
            shoot();
    } else if (leftClick) {
        punch();
    }

    if (gm::keyboard_check_pressed(gm::vk_space)) {
        // From standing, 2.0 against gravity 0.1 climbs 2.0 + 1.9 + ... + 0.1 = 21 units in 20
        // steps at game speed 1.
        zspeed += 2.0;
        aiming = false;
    } else if (gm::keyboard_check_pressed('E') && gm::instance_exists(gm::object_index<OItem>())) {
        const gm::InstanceId nearest = gm::instance_nearest(x, y, gm::object_index<OItem>());
        // Only the nearest item is considered, and it must lie within its own pickupRange.
        if (const auto* item = gm::instance_find<OItem>(nearest))
            if (gm::real_lt(gm::point_distance(x, y, item->x, item->y), item->pickupRange))
                pickupTarget = nearest;
    }
}

void OPlayer::shoot() {
    animationStateMachine->change_state(stateShoot);
    const std::string& layerName = gm::layer_get_name(layer());

    const std::array<double, 3> ejection = gm::matrix_transform_vertex(matrixGun, -0.1, 0, 0.2);
    const gm::InstanceId shellId =
        gm::instance_create_layer(ejection[0], ejection[1], layerName, gm::object_index<OShell>());
    if (auto* shell = gm::instance_find<OShell>(shellId)) {
        shell->z = ejection[2];
        // Ejects to the right: minus 90 is the same heading as the 270 that movement gives the D
        // key.
        shell->direction = direction - 90.0;
        shell->image_angle = direction;
        shell->speedCurrent = gm::random_range(0.2, 0.5);
        shell->zspeed = gm::random_range(0.5, 1.0);
    }

    const std::array<double, 3> muzzle = gm::matrix_transform_vertex(matrixGun, -0.5, 0, 0.2);
    gm::audio_play_sound_at(gm::choose(sound_gunshot2, sound_gunshot0, sound_gunshot1, sound_gunshot3, sound_gunshot4),
                            muzzle[0], muzzle[1], muzzle[2], 150, 1000, 1, false, 1);
    gunfire_create(muzzle[0], muzzle[1], muzzle[2], layer());

    // from the camera along its view, not from the gun
    const QIRNO_Ray ray(camera->Position, camera->get_forward());
    const double heading = camera->Direction;
    gm::with<OZombie>([&](OZombie& zombie) {
        // Each living zombie on the ray is hit, so one bullet can pass through several.
        if (gm::real_le(zombie.hp, 0.0) || !zombie.collider->Raycast(ray))
            return;
        zombie.ReceiveDamage(gm::irandom_range(45, 55));
        zombie.knockback = QIRNO_Vec3(gm::lengthdir_x(5, heading), gm::lengthdir_y(5, heading), 0.0);
        const std::int64_t voice = gm::audio_play_sound_at(gm::choose(sound_hit0, sound_hit1), zombie.x, zombie.y,
                                                           zombie.z + 30.0, 10, 1000, 1, false, 1);
        gm::audio_sound_pitch(voice, gm::random_range(1.0, 1.5));
    });

    // Guns add whole rounds and a shot takes one, so the count meets 0 exactly and the last shot
    // ends aiming.
    ammo -= 1.0;
    if (gm::real_eq(ammo, 0.0))
        aiming = false;
}

void OPlayer::punch() {
    const std::shared_ptr<QIRNO_State>& state = animationStateMachine->State;
    // A punch in progress blocks another until its ChainPunch event sets chainPunch.
    if ((state == statePunchRight || state == statePunchLeft) && !chainPunch)
        return;
    animationStateMachine->change_state(punchRight ? statePunchRight : statePunchLeft);
    punchRight = !punchRight;
    chainPunch = false;
    // Lunges forward; the drag in on_step then wears this down, about 2.0, 1.8, 1.62 at one frame
    // per step.
    speedCurrent = 2.0;
    bool hit = false;

    const gm::InstanceId nearest = gm::instance_nearest(x, y, gm::object_index<OZombie>());
    if (auto* target = gm::instance_find<OZombie>(nearest)) {
        const double distance = gm::point_distance(x, y, target->x, target->y);
        if (gm::real_lt(distance, 30.0)) {
            if (gm::real_lt(distance, 25.0))
                speedCurrent = 1.0;
            // At 10 units or less the heading is kept, as the bearing to so near a target swings
            // widely.
            if (gm::real_gt(distance, 10.0))
                direction = gm::point_direction(x, y, target->x, target->y);
            target->ReceiveDamage(gm::irandom_range(15, 20));
            target->knockback = QIRNO_Vec3(gm::lengthdir_x(2, direction), gm::lengthdir_y(2, direction), 0.0);
            const std::int64_t voice =
                gm::audio_play_sound_at(sound_punch0, x + gm::lengthdir_x(30, direction),
                                        y + gm::lengthdir_y(30, direction), z + 30.0, 10, 200, 1, false, 1);
            gm::audio_sound_pitch(voice, gm::random_range(0.75, 1.0));
            hit = true;
        }
    }
    if (!hit) {
        const std::int64_t voice =
            gm::audio_play_sound_at(sound_swing0, x + gm::lengthdir_x(30, direction),
                                    y + gm::lengthdir_y(30, direction), z + 30.0, 10, 200, 1, false, 1);
        gm::audio_sound_pitch(voice, gm::random_range(0.75, 1.0));
    }
}

} // namespace demo
