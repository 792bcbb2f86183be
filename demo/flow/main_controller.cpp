/*
 * Sets up a game's models, materials and renderer, then drives the frame: Step counts down to the
 * next wave and grades the picture by the player's health, End Step updates the renderer, Draw
 * renders the scene, and a later draw event presents it under the heads-up display. The pistol and
 * shell batch are published in the run objects for the actors to use. Clean Up withdraws them and
 * destroys what Create made, while the terrain and the resource manager stay with the run.
 */
#include "demo/flow/main_controller.hpp"

#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/library_helpers.hpp"
#include "demo/shared/run_objects.hpp"
#include "engine/gm.hpp"

namespace demo {

void OMain::on_create() {
    GameGlobals& g = global();
    // Globals outlive the room, so a speed or bonus left from the previous game has to be reset
    // here.
    g.gameSpeed = 1;
    gm::randomize();
    gm::os_powersave_enable(false);
    gm::display_set_gui_maximize(1, 1);
    gm::audio_falloff_set_model(gm::audio_falloff_linear_distance);
    gm::gpu_set_tex_max_aniso(2);
    debugOverlay = false;
    gm::score() = 0;
    g.scoreBonus = 0;
    wave = 1;
    waveTimeout = 10;

    auto importer = std::make_shared<QIRNO_OBJImporter>();
    importer->FlipUVVertically = true;
    modGun = importer->import_file(gm::data_file("Data/Assets/Pistol.obj"));
    modGun->freeze();

    const auto& defaultMaterial = run_default_material();
    // A template that carries the Id and Shadows shaders, so that the three gun materials cloned
    // from it need no shader setup of their own.
    auto base = clone_of(defaultMaterial);
    base->set_shader(QIRNO_ERenderPass::Id, qirno_builtin_shader_instance_id());
    base->set_shader(QIRNO_ERenderPass::Shadows, qirno_builtin_shader_depth());
    matGun0 = clone_of(*base);
    matGun0->set_base_opacity(color_from_constant(12632256))
        .set_specular_color(color_from_constant(12632256))
        .set_normal_smoothness(QIRNO_Vec3(0, 0, 1), 0.8);
    matGun1 = clone_of(*base);
    matGun1->set_base_opacity(QIRNO_Color(32, 32, 32));
    matGun2 = clone_of(*base);
    matGun2->set_base_opacity(color_from_constant(0));
    // The slots are written by index below, so there must be at least three, however many the
    // imported file named.
    if (modGun->Materials.size() < 3)
        modGun->Materials.resize(3);
    modGun->Materials[0] = matGun0;
    modGun->Materials[1] = matGun1;
    modGun->Materials[2] = matGun2;
    // the base is only a template; its own clone is not kept
    base->destroy();

    modShell = importer->import_file(gm::data_file("Data/Assets/Shell.obj"));
    matShell = clone_of(defaultMaterial);
    QIRNO_Color shellBase;
    shellBase.FromHex(0xE8DA56);
    matShell->set_shader(QIRNO_ERenderPass::Id, qirno_builtin_shader_instance_id());
    matShell->set_base_opacity(shellBase)
        .set_specular_color(color_from_constant(0xE8DA56))
        .set_normal_smoothness(QIRNO_Vec3(0, 0, 1), 0.7);
    matShell->Culling = 0;

    batchShell = std::make_shared<QIRNO_DynamicBatch>(modShell, 32);
    batchShell->freeze();
    // The same guard as for the pistol: slot 0 must exist before it is assigned.
    if (batchShell->Batch->Materials.empty())
        batchShell->Batch->Materials.resize(1);
    batchShell->Batch->Materials[0] = matShell;
    // Destroyed only now because both models are read through it, with the same UV flip.
    importer->destroy();

    gizmo = std::make_shared<QIRNO_Gizmo>();
    gizmo->ButtonDrag = gm::mb_right;

    renderer = std::make_shared<QIRNO_DefaultRenderer>();
    renderer->Gizmo = gizmo;
    renderer->ButtonSelect = gm::mb_right;
    renderer->UseAppSurface = true;
    renderer->RenderScale = 1;
    renderer->EnableShadows = true;

    postProcessor = std::make_shared<QIRNO_PostProcessor>();
    postProcessor->ChromaticAberration = 3;
    postProcessor->ChromaticAberrationOffset.Set(-1, 1, -1);
    postProcessor->ColorGradingLUT = sprite_texture(sprite_color_grading, 0);
    renderer->PostProcessor = postProcessor;

    renderer->EnableGBuffer = true;
    renderer->EnableSSAO = true;
    renderer->SSAORadius = 32;
    renderer->SSAODepthRange = 5;
    renderer->SSAOPower = 2;
    postProcessor->Antialiasing = QIRNO_EAntialiasing::FXAA;

    // The terrain belongs to the run and is only lent to this renderer; Clean Up does not destroy
    // it.
    renderer->add(batchShell).add(run_terrain());

    // the actors draw the pistol and put their shells into the batch
    RunObjects& objects = run_objects();
    // The run objects hold these weakly, as the lock() calls in Clean Up show, so this controller
    // remains the owner.
    objects.gunModel = modGun;
    objects.shellBatch = batchShell;
}

void OMain::on_step() {
    GameGlobals& g = global();
    if (gm::keyboard_check_pressed(gm::vk_f1)) {
        debugOverlay = !debugOverlay;
        gm::show_debug_overlay(debugOverlay);
    }
    // A paused game, with speed 0, puts the renderer in edit mode.
    renderer->EditMode = gm::real_eq(g.gameSpeed, 0);
    waveTimeout -= game_delta_seconds();
    // A wave starts when no zombie is left or when time runs out. Clearing the field with 7.3
    // seconds left adds 8 to the bonus; running out at -0.01 adds 0, as max() stops a late frame
    // from costing points.
    if (!gm::instance_exists(gm::object_index<OZombie>()) || gm::real_le(waveTimeout, 0)) {
        g.scoreBonus += gm::max(gm::ceil(waveTimeout), 0.0);
        wave += 1;
        spawn_wave_();
        // Bigger waves get more time: wave 3 has 30 seconds. It is set after the bonus is taken,
        // which needs the old remainder.
        waveTimeout = wave * 10;
    }
    const OPlayer* player = gm::first<OPlayer>();
    // Without a player the grayscale and vignette stay as they last were.
    if (player == nullptr)
        return;
    // At a third of full health, rounded up, the picture starts to lose colour: with hpMax 100 the
    // limit is 34. The grayscale then eases toward the target over several frames instead of
    // jumping.
    const double target = gm::real_le(player->hp, gm::ceil(player->hpMax / 3)) ? 0.75 : 0.0;
    postProcessor->Grayscale = qirno_lerp_delta_time(postProcessor->Grayscale, target, 0.1, game_delta_microseconds());
    const double h = player->hurt;
    // Being hurt strengthens the vignette from 0.8 to 1.5 and turns it from black to red as h goes
    // from 0 to 1.
    postProcessor->Vignette = gm::lerp(0.8, 1.5, h);
    postProcessor->VignetteColor = gm::merge_color(0, 255, h);
}

// Places up to one zombie per wave number, each within 250 units of the player on both axes, or of
// the origin when there is no player. A place outside the terrain is rolled again, three tries in
// all; a zombie that misses each time is dropped, so a wave near the edge can be smaller than its
// number.
void OMain::spawn_wave_() {
    const OPlayer* player = gm::first<OPlayer>();
    const QIRNO_Terrain& terrain = *run_terrain();
    const double px = player ? player->x : 0.0;
    const double py = player ? player->y : 0.0;
    for (int i = 0; i < static_cast<int>(wave); ++i) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double x = px + gm::random_range(-250, 250);
            const double y = py + gm::random_range(-250, 250);
            if (!terrain.in_bounds(x, y))
                continue;
            gm::Value vars = gm::Value::make_struct();
            // The height is passed along with the creation, so it does not have to be patched in
            // afterwards. Where the terrain gives no height, 0 is used.
            vars.set("z", terrain.get_height(x, y).value_or(0.0));
            gm::instance_create_layer(x, y, "Instances", gm::object_index<OZombie>(), vars);
            break;
        }
    }
    // Done after the loop, so that the zombies just spawned are among the candidates.
    gm::with<OZombie>([](OZombie& zombie) {
        zombie.dropGun = true;
        return false;
    });
}

// End Step comes after the Step of every instance, so the renderer sees where the actors ended up
// in this frame.
void OMain::on_end_step() { renderer->update(game_delta_microseconds()); }

void OMain::on_draw() {
    gm::draw_clear(0);
    // The camera must be applied before render(), which draws with the current view and
    // projection.
    if (OPlayer* player = gm::first<OPlayer>(); player && player->camera)
        player->camera->apply();
    renderer->render();
    if (debugOverlay) {
        // Rendering may leave another world matrix set; the colliders are drawn in world
        // coordinates.
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        gm::with<OZombie>([](OZombie& zombie) {
            if (zombie.collider)
                zombie.collider->DrawDebug();
        });
    }
}

// The frame is presented once: here when the application surface is used, otherwise at the start
// of Draw GUI. Both test the same flag, so change them together.
void OMain::on_draw_post() {
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    if (renderer->UseAppSurface)
        renderer->present();
}

void OMain::on_draw_gui() {
    if (!renderer->UseAppSurface)
        renderer->present();
    // Comes after present(), which would otherwise cover the display.
    draw_hud_();
}

// Async events are delivered to instances, so the controller passes them on to the run's resource
// manager, which is not one.
void OMain::on_async_save_load(gm::DsMap async_load) { run_resource_manager().async_save_load_update(async_load); }

void OMain::on_async_image_loaded(gm::DsMap async_load) {
    run_resource_manager().async_image_loaded_update(async_load);
}

// The models, materials and gizmo are this game's own: they go with it, so
// that a run of many games does not pile up their buffers and baked images.
void OMain::on_clean_up() {
    // the pistol and the batch go with this game; another controller's stay
    RunObjects& objects = run_objects();
    if (objects.gunModel.lock() == modGun)
        objects.gunModel.reset();
    if (objects.shellBatch.lock() == batchShell)
        objects.shellBatch.reset();
    if (batchShell) {
        batchShell->destroy();
        batchShell = nullptr;
    }
    // Goes before the post-processor and the gizmo, which it refers to.
    if (renderer) {
        renderer->destroy();
        renderer = nullptr;
    }
    if (postProcessor) {
        postProcessor->destroy();
        postProcessor = nullptr;
    }
    // Walks over the addresses of the members, so a material that was never made, after a Create
    // that stopped early, is simply passed over.
    for (auto* material : {&matGun0, &matGun1, &matGun2, &matShell})
        if (*material)
            (*material)->destroy();
    if (modGun)
        modGun->destroy();
    if (modShell)
        modShell->destroy();
    if (gizmo)
        gizmo->destroy();
}

} // namespace demo
