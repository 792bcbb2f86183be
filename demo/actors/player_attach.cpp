/*
 * Places the gun and flashlight on the animated skeleton, draws the player, and releases what
 * on_create set up. on_end_step builds world matrices from a node's transform and matrixBody;
 * on_draw and the next shot then use matrixGun. With no ammunition matrixGun keeps its old value,
 * and on_draw skips the gun.
 */
#include "demo/actors/player.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OPlayer::on_end_step() {
    OCharacter::on_end_step();

    if (gm::real_gt(ammo, 0.0)) {
        const std::vector<double> node = animationPlayer->get_node_transform(node_gun_hand).ToMatrix();
        const std::vector<double> offset = gm::matrix_build(0, 0.1, 0.1, -90, 90, 0, 1, 1, 1);
        // Applied left to right: the grip offset within the hand, the hand within the model, the
        // model within the world.
        matrixGun = gm::matrix_multiply(gm::matrix_multiply(offset, node), matrixBody);
    }

    flashlight->Enabled = !global().day;
    if (flashlight->Enabled && modCharacter->IsLoaded) {
        if (const std::optional<double> head = modCharacter->find_node_id("Head")) {
            const std::vector<double> headMatrix = animationPlayer->get_node_transform(*head).ToMatrix();
            const std::vector<double> lamp = gm::matrix_multiply(
                gm::matrix_multiply(gm::matrix_build(0, 0.5, -1, 0, -90, 0, 1, 1, 1), headMatrix), matrixBody);
            // A W of 0 leaves out the matrix's translation, so this turns a direction rather than
            // moving a point.
            const QIRNO_Vec4 facing = QIRNO_Vec4(1.0, -0.25, 0.0, 0.0).Transform(lamp);
            flashlight->Direction = QIRNO_Vec3(facing.X, facing.Y, facing.Z);
            flashlight->Position->Set(lamp[12], lamp[13], lamp[14]);
        }
    }
}

void OPlayer::on_draw() {
    qirno_set_instance_id(static_cast<double>(id()));
    gm::matrix_set(gm::matrix_world, matrixBody);
    animationPlayer->render(&drawMaterials_);
    if (gm::real_gt(ammo, 0.0)) {
        gm::matrix_set(gm::matrix_world, matrixGun);
        if (const std::shared_ptr<QIRNO_Model> gun = run_objects().gunModel.lock())
            gun->render();
    }
}

void OPlayer::on_clean_up() {
    OCharacter::on_clean_up();
    if (camera)
        camera->destroy();
    camera = nullptr;
    // Undoes the registration in on_create, so the light doesn't outlive the player.
    qirno_light_punctual_remove(flashlight);
    gm::window_set_cursor(gm::cr_default);
}

} // namespace demo
