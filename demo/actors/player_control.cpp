/*
 * Runs the player's step: mouse capture and pause, camera, then actions and movement. Mouse look
 * doubles as the pause switch, since gameSpeed is 1 while it is on and 0 while it is off, and the
 * control code is skipped at 0. groundActions runs before movement, so outside a punch a held
 * direction key overrides the heading and ends aiming. aimingPose comes after both, to pose the
 * body from the final aiming flag.
 */
#include "demo/actors/player.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OPlayer::on_step() {
    bool leftClick = gm::mouse_check_button_pressed(gm::mb_left);
    camera->AspectRatio = static_cast<double>(gm::window_get_width()) / gm::window_get_height();
    camera->MouseSensitivity = aiming ? 0.25 : 1.0;

    // the click that ends the pause neither shoots nor punches
    if (!camera->MouseLook && gm::mouse_check_button(gm::mb_left)) {
        camera->set_mouselook(true);
        leftClick = false;
    } else if (gm::keyboard_check_pressed(gm::vk_escape)) {
        camera->set_mouselook(false);
    }
    gm::window_set_cursor(camera->MouseLook ? gm::cr_none : gm::cr_default);
    global().gameSpeed = camera->MouseLook ? 1.0 : 0.0;
    const double speed = global().gameSpeed;

    camera->Zoom = qirno_lerp_delta_time(camera->Zoom, aiming ? zoomAim : zoomIdle, 0.2, game_delta_microseconds());
    // The following camera reads z by name, so the value must be published before its update.
    publish_z_();
    camera->update(game_delta_microseconds());

    QIRNO_Terrain& ground = *run_terrain();
    const double floor = ground.get_height(camera->Position.X, camera->Position.Y).value_or(0.0) + 1.0;
    if (gm::real_lt(camera->Position.Z, floor)) {
        // The eye is lifted to 1 unit above the ground after the camera's update, so the matrices
        // have to be rebuilt from the new position.
        camera->Position.Z = floor;
        camera->update_matrices();
    }
    // the eye keeps adapting while paused
    camera->Exposure =
        qirno_lerp_delta_time(camera->Exposure, global().day ? 1.0 : 2.0, 0.05, real_delta_microseconds());

    if (gm::real_gt(speed, 0.0)) {
        // Drag takes a tenth per frame: 1.75 becomes 1.575 after one frame.
        const double steps = game_delta_frames();
        // a long frame stops the player rather than sending it back
        speedCurrent *= std::max(0.0, 1.0 - 0.1 * steps);
        if (ground.in_bounds(x, y) && animationPlayer->Animation != animInteractGround) {
            const std::optional<double> height = ground.get_height(x, y);
            // Actions need the feet within 5 units of the ground, but movement works in mid-air
            // too.
            if (height && gm::real_ge(z, *height) && gm::real_lt(z, *height + 5.0))
                groundActions(leftClick);
            movement();
        }
    }

    aimingPose();

    if (gm::real_le(hp, 0.0))
        gm::room_goto(room_game_over);
}

void OPlayer::movement() {
    const double forward = (gm::keyboard_check('W') ? 1.0 : 0.0) - (gm::keyboard_check('S') ? 1.0 : 0.0);
    const double right = (gm::keyboard_check('D') ? 1.0 : 0.0) - (gm::keyboard_check('A') ? 1.0 : 0.0);
    if (forward == 0.0 && right == 0.0)
        return;
    const std::shared_ptr<QIRNO_State>& state = animationStateMachine->State;
    if (state == statePunchLeft || state == statePunchRight)
        return;
    aiming = false;
    // Keys become an angle relative to the camera: W 0, A 90, S 180, D 270, W with D 315.
    direction = camera->Direction + gm::point_direction(0, 0, forward, right);
    speedCurrent = gm::keyboard_check(gm::vk_shift) ? speedWalk : speedRun;
}

void OPlayer::aimingPose() {
    if (aiming) {
        auto bend = std::make_shared<QIRNO_Quaternion>();
        // A DirectionUp of 20 bends spine and chest by -5 each and turns the gun arm by 15.
        bend->FromAxisAngle(QIRNO_Vec3(1.0, 0.0, 0.0), -camera->DirectionUp * 0.25);
        auto raise = std::make_shared<QIRNO_Quaternion>();
        raise->FromAxisAngle(QIRNO_Vec3(0.0, 1.0, 0.0), camera->DirectionUp * 0.75);
        animationPlayer->set_node_rotation_post(node_spine, bend);
        animationPlayer->set_node_rotation_post(node_chest, bend);
        animationPlayer->set_node_rotation_post(node_gun_arm, raise);
    } else {
        // Null removes the extra rotation, so the animation alone poses these nodes.
        animationPlayer->set_node_rotation_post(node_spine, nullptr);
        animationPlayer->set_node_rotation_post(node_chest, nullptr);
        animationPlayer->set_node_rotation_post(node_gun_arm, nullptr);
    }
}

} // namespace demo
