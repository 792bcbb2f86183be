#pragma once

#include <memory>

#include "engine/gm.hpp"
#include "qirno.hpp"

namespace demo {

// The game controller of the demo room: one instance per game. It resets the
// game's state, owns the frame's renderer and post-processor, the pistol and
// shell models and the shell batch, spawns the zombie waves and draws the
// heads-up display.
class OMain : public gm::Object {
public:
    void on_create() override;
    void on_step() override;
    void on_end_step() override;
    void on_draw() override;
    void on_draw_post() override;
    void on_draw_gui() override;
    void on_async_save_load(gm::DsMap async_load) override;
    void on_async_image_loaded(gm::DsMap async_load) override;
    void on_clean_up() override;

    // F1 toggles it; it also draws the zombies' colliders.
    bool debugOverlay = false;
    // The current wave, from 1; wave n spawns n zombies.
    double wave = 1;
    // Seconds until the next wave is forced.
    double waveTimeout = 10;
    // The pistol, frozen, with matGun0 to matGun2 in its three slots; drawn by
    // the player and by dropped guns.
    std::shared_ptr<QIRNO_Model> modGun;
    std::shared_ptr<QIRNO_DefaultMaterial> matGun0;
    std::shared_ptr<QIRNO_DefaultMaterial> matGun1;
    std::shared_ptr<QIRNO_DefaultMaterial> matGun2;
    // The shell's geometry, copied into batchShell.
    std::shared_ptr<QIRNO_Model> modShell;
    std::shared_ptr<QIRNO_DefaultMaterial> matShell;
    // Every ejected shell draws through it; null after Clean Up.
    std::shared_ptr<QIRNO_DynamicBatch> batchShell;
    std::shared_ptr<QIRNO_Gizmo> gizmo;
    // Null after Clean Up.
    std::shared_ptr<QIRNO_DefaultRenderer> renderer;
    std::shared_ptr<QIRNO_PostProcessor> postProcessor;

private:
    void spawn_wave_();
    void draw_hud_();
};

} // namespace demo
