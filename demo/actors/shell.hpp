#pragma once

// An empty cartridge case ejected by a shot: it falls, clinks once when it
// lands, slides to a stop and goes a while later. Drawn with every other
// shell through the controller's shell batch.

#include <memory>

#include "demo/actors/object3d.hpp"

namespace demo {

class OShell : public OObject3D {
public:
    // Engine steps from the first landing to removal: an alarm counts frames,
    // so a shell goes on its time while the game is paused too.
    static constexpr double lifetime_steps = 600;

    void on_create() override;
    void on_end_step() override;
    void on_alarm(int number) override;
    void on_clean_up() override;

    // What the batch reads of the shell, refreshed before each write.
    const std::shared_ptr<QIRNO_BatchInstance>& batch_instance() const { return batchInstance_; }

private:
    void sync_batch_instance_();
    std::shared_ptr<QIRNO_BatchInstance> batchInstance_ = std::make_shared<QIRNO_BatchInstance>();
};

} // namespace demo
