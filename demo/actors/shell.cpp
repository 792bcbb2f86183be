#include "demo/actors/shell.hpp"

#include "demo/shared/assets.hpp"

#include <utility>

#include "demo/actors/character.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

void OShell::sync_batch_instance_() {
    QIRNO_BatchInstance& instance = *batchInstance_;
    instance.x = x;
    instance.y = y;
    instance.z = z;
    instance.image_xscale = image_xscale;
    instance.image_angle = image_angle;
    instance.id = static_cast<double>(id());
}

void OShell::on_create() {
    OObject3D::on_create();
    sync_batch_instance_();
    if (const std::shared_ptr<QIRNO_DynamicBatch> batch = run_objects().shellBatch.lock())
        batch->add_instance(batchInstance_);
}

void OShell::on_end_step() {
    OObject3D::on_end_step();
    // read without reaching for writing, which would start the alarm count
    if (onGround && std::as_const(alarm)[0] == -1) {
        const int sound = gm::choose(sound_shell0, sound_shell7, sound_shell2, sound_shell4, sound_shell1, sound_shell3,
                                     sound_shell5, sound_shell6);
        gm::audio_play_sound_at(sound, x, y, z, 1, 100, 1, false, 1);
        alarm[0] = lifetime_steps;
    }
    if (onGround) {
        // a long frame stops the shell rather than sending it back
        const double steps = game_delta_frames();
        speedCurrent *= std::max(0.0, 1.0 - 0.05 * steps);
    }
    sync_batch_instance_();
    if (const std::shared_ptr<QIRNO_DynamicBatch> batch = run_objects().shellBatch.lock())
        batch->update_instance(*batchInstance_);

    // one that left the terrain never lands: it goes where a character
    // would count as fallen out of the world
    if (gm::real_lt(z, OCharacter::fall_out_height))
        gm::instance_destroy();
}

void OShell::on_alarm(int number) {
    if (number == 0)
        gm::instance_destroy();
}

void OShell::on_clean_up() {
    if (const std::shared_ptr<QIRNO_DynamicBatch> batch = run_objects().shellBatch.lock())
        batch->remove_instance(*batchInstance_);
}

} // namespace demo
