#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/demo_fixture.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/flow/sky.hpp"
#include "engine/core/core_state.hpp"
#include "engine/gpu/graphics_state.hpp"

#include <vector>

namespace {

using Flow = DemoTest;

bool is(const QIRNO_Vec3& v, double x, double y, double z) { return v.X == x && v.Y == y && v.Z == z; }
bool is(const QIRNO_Color& c, double r, double g, double b, double a) {
    return c.Red == r && c.Green == g && c.Blue == b && c.Alpha == a;
}

// The start room's object makes the run's terrain and resource manager and
// sends the game to the demo room.
TEST_F(Flow, ARunStartsInTheStartRoomBuildsTheTerrainAndGoesToTheDemoRoom) {
    gm::game_start(demo::room_start);
    frames(1);
    EXPECT_EQ(gm::room_current(), demo::room_demo);
    ASSERT_NE(demo::run_objects().resourceManager, nullptr);
    ASSERT_NE(demo::run_objects().terrain, nullptr);
    const QIRNO_Terrain& terrain = *demo::run_objects().terrain;
    EXPECT_TRUE(is(terrain.Scale, 4, 4, 1));
    EXPECT_EQ(terrain.TextureRepeat.X, 32);
    EXPECT_EQ(terrain.TextureRepeat.Y, 32);
    const double w = terrain.Size.X * 4, h = terrain.Size.Y * 4;
    EXPECT_TRUE(terrain.in_bounds(0, 0));
    EXPECT_TRUE(terrain.in_bounds(w, h));
    EXPECT_FALSE(terrain.in_bounds(w + 0.01, 0));
    EXPECT_TRUE(terrain.get_layer(w / 2, h / 2).has_value());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(terrain.Layer[i], nullptr);
        EXPECT_TRUE(terrain.Layer[i]->has_shader(QIRNO_ERenderPass::DepthOnly));
    }
    for (int i = 2; i < 5; ++i) EXPECT_EQ(terrain.Layer[i], nullptr);
    EXPECT_EQ(terrain.Layer[0]->BaseOpacity, gm::sprite_get_texture(gm::sprite_asset(demo::sprite_terrain_grass), 0));
    EXPECT_EQ(terrain.Layer[1]->BaseOpacity, gm::sprite_get_texture(gm::sprite_asset(demo::sprite_terrain_dirt), 0));
    EXPECT_TRUE(qirno_material_get("QIRNO_MATERIAL_TERRAIN")->has_shader(QIRNO_ERenderPass::DepthOnly));
    EXPECT_TRUE(qirno_material_get("QIRNO_MATERIAL_DEFAULT")->has_shader(QIRNO_ERenderPass::DepthOnly));
}

struct SkySeen {
    bool day;
    std::shared_ptr<QIRNO_Model> sphere;
    std::shared_ptr<QIRNO_ImageBasedLight> ibl;
};

SkySeen check_sky() {
    const demo::OSky* sky = gm::first<demo::OSky>();
    EXPECT_NE(sky, nullptr);
    const bool day = demo::global().day;
    const QIRNO_DirectionalLight& sun = *sky->sunLight;
    EXPECT_EQ(qirno_light_directional_get(), sky->sunLight);
    EXPECT_EQ(sun.CastShadows, day);
    EXPECT_EQ(sun.ShadowmapResolution, 4096);
    EXPECT_TRUE(day ? is(sun.Direction, -1, 0, -1) : is(sun.Direction, 1, 0, -1));
    EXPECT_TRUE(day ? is(sun.color(), 255, 255, 255, 1) : is(sun.color(), 42, 42, 50, 1));
    EXPECT_TRUE(is(qirno_light_ambient_get_up(), 0, 0, 0, 1));
    EXPECT_TRUE(is(qirno_light_ambient_get_down(), 0, 0, 0, 1));
    EXPECT_TRUE(is(qirno_fog_get_color(), 192, 192, 192, 1));
    EXPECT_EQ(qirno_fog_get_intensity(), 0.8);
    EXPECT_EQ(qirno_fog_get_start(), 200);
    EXPECT_EQ(qirno_fog_get_end(), 1500);
    // the images arrive inside Create
    EXPECT_FALSE(sky->matSky->BaseOpacity.is_none());
    EXPECT_TRUE(gm::texture_exists(sky->matSky->BaseOpacity));
    EXPECT_TRUE(gm::texture_exists(qirno_ibl_get()->Texture));
    return {day, sky->modSky, qirno_ibl_get()};
}

// Two games in a row light the scene with opposite settings; the sky sphere
// is read once, in a later frame, and shared by the second game.
TEST_F(Flow, TwoGamesAlternateDayAndNightAndShareTheSkySphere) {
    gm::game_start(demo::room_start);
    const SkySeen first = check_sky();
    EXPECT_FALSE(first.sphere->IsLoaded);
    EXPECT_TRUE(frames_until([&] { return first.sphere->IsLoaded; }, 10));
    EXPECT_TRUE(first.sphere->Frozen);

    gm::room_goto(demo::room_game_over);
    gm::room_goto(demo::room_demo);
    const SkySeen second = check_sky();
    EXPECT_NE(second.day, first.day);
    EXPECT_EQ(second.sphere, first.sphere);
    EXPECT_TRUE(second.sphere->IsLoaded);
    EXPECT_NE(second.ibl, first.ibl);
}

// The controller resets the game whatever the last one left, and wires the
// frame's renderer, post-processor, shell batch and materials.
TEST_F(Flow, TheControllerResetsTheGameAndBuildsItsFrame) {
    gm::game_start(demo::room_start);
    gm::score() = 9;
    demo::global().scoreBonus = 40;
    demo::global().gameSpeed = 0;
    gm::room_goto(demo::room_game_over);
    gm::room_goto(demo::room_demo);
    const demo::OMain& main = *gm::first<demo::OMain>();
    EXPECT_EQ(demo::global().gameSpeed, 1);
    EXPECT_EQ(gm::score(), 0);
    EXPECT_EQ(demo::global().scoreBonus, 0);
    EXPECT_EQ(main.wave, 1);
    EXPECT_EQ(main.waveTimeout, 10);
    EXPECT_FALSE(main.debugOverlay);

    const QIRNO_DefaultRenderer& renderer = *main.renderer;
    EXPECT_EQ(renderer.Gizmo, main.gizmo);
    EXPECT_EQ(main.gizmo->ButtonDrag, 2);
    EXPECT_EQ(renderer.ButtonSelect, 2);
    EXPECT_TRUE(renderer.UseAppSurface && renderer.EnableShadows && renderer.EnableGBuffer && renderer.EnableSSAO);
    EXPECT_EQ(renderer.SSAORadius, 32);
    EXPECT_EQ(renderer.SSAODepthRange, 5);
    EXPECT_EQ(renderer.SSAOPower, 2);
    EXPECT_EQ(renderer.PostProcessor, main.postProcessor);
    EXPECT_EQ(main.postProcessor->ChromaticAberration, 3);
    EXPECT_TRUE(is(main.postProcessor->ChromaticAberrationOffset, -1, 1, -1));
    EXPECT_EQ(main.postProcessor->ColorGradingLUT,
              gm::sprite_get_texture(gm::sprite_asset(demo::sprite_color_grading), 0));
    EXPECT_EQ(main.postProcessor->Antialiasing, QIRNO_EAntialiasing::FXAA);
    ASSERT_EQ(renderer.Renderables.size(), 2u);
    EXPECT_EQ(renderer.Renderables[0], main.batchShell);
    EXPECT_EQ(renderer.Renderables[1], demo::run_objects().terrain);

    ASSERT_GE(main.modGun->Materials.size(), 3u);
    EXPECT_EQ(main.modGun->Materials[0], main.matGun0);
    EXPECT_EQ(main.modGun->Materials[2], main.matGun2);
    EXPECT_TRUE(main.modGun->Frozen);
    EXPECT_EQ(main.batchShell->Batch->Materials[0], main.matShell);
    EXPECT_TRUE(main.matGun1->has_shader(QIRNO_ERenderPass::Shadows));
    EXPECT_TRUE(main.matGun1->has_shader(QIRNO_ERenderPass::Id));
    EXPECT_TRUE(main.matGun1->has_shader(QIRNO_ERenderPass::DepthOnly));
    EXPECT_TRUE(main.matShell->has_shader(QIRNO_ERenderPass::Id));
    EXPECT_FALSE(main.matShell->has_shader(QIRNO_ERenderPass::Shadows)); // shells cast no shadow
    EXPECT_EQ(main.matShell->Culling, 0);
}

// The actors draw the controller's pistol and put their shells into its
// batch: it shares both with the run from its Create, and takes them back at
// its Clean Up, when they go with its game.
TEST_F(Flow, TheControllerSharesItsPistolAndShellBatchWhileItsGameLasts) {
    gm::game_start(demo::room_start);
    const demo::OMain& main = *gm::first<demo::OMain>();
    const demo::RunObjects& objects = demo::run_objects();
    EXPECT_EQ(objects.gunModel.lock(), main.modGun);
    EXPECT_EQ(objects.shellBatch.lock(), main.batchShell);
    ASSERT_NE(main.modGun, nullptr);
    ASSERT_NE(main.batchShell, nullptr);

    gm::room_goto(demo::room_game_over);
    EXPECT_EQ(objects.gunModel.lock(), nullptr);
    EXPECT_EQ(objects.shellBatch.lock(), nullptr);

    gm::room_goto(demo::room_demo);
    const demo::OMain& next = *gm::first<demo::OMain>();
    EXPECT_EQ(objects.gunModel.lock(), next.modGun);
    EXPECT_EQ(objects.shellBatch.lock(), next.batchShell);
}

// Ten games in a row hold no more sprites, buffers or surfaces than one did.
TEST_F(Flow, TenGamesLeaveTheEnginesCountsWhereTheFirstLeftThem) {
    gm::game_start(demo::room_start);
    auto counts = [] {
        const auto& core = gm::detail::core_state();
        const auto& graphics = gm::detail::graphics_state();
        return std::vector<std::size_t>{core.sprites.size(), core.buffers.size(), graphics.vertex_buffers.size(),
                                        demo::run_objects().resourceManager->size()};
    };
    auto play = [] {
        frames(3);
        gm::room_goto(demo::room_game_over);
        frames(1);
        gm::room_goto(demo::room_demo);
    };
    play();
    const std::vector<std::size_t> after_one = counts();
    for (int game = 2; game <= 10; ++game) play();
    EXPECT_EQ(counts(), after_one);
}

// A wave that ends early adds the seconds left, rounded up; the next wave
// has one zombie more, and one zombie carries the gun.
TEST_F(Flow, AWaveEndingEarlyAddsItsTimeLeftAndTheNextOneSpawns) {
    gm::game_start(demo::room_start);
    demo::OMain& main = *gm::first<demo::OMain>();
    gm::instance_destroy(gm::object_index<demo::OZombie>());
    main.waveTimeout = 7.2; // paused: the timer stands
    gm::score() = 0;
    frames(1);
    EXPECT_EQ(demo::global().scoreBonus, 8);
    EXPECT_EQ(main.wave, 2);
    EXPECT_EQ(main.waveTimeout, 20);
    int zombies = 0, carriers = 0;
    gm::with<demo::OZombie>([&](demo::OZombie& z) {
        ++zombies;
        carriers += z.dropGun ? 1 : 0;
    });
    EXPECT_GE(zombies, 1);
    EXPECT_LE(zombies, 2);
    EXPECT_EQ(carriers, 1);

    // a wave that runs out of time adds nothing
    main.waveTimeout = 0;
    frames(1);
    EXPECT_EQ(demo::global().scoreBonus, 8);
    EXPECT_EQ(main.wave, 3);
}

// While paused the timer stands still and the renderer edits.
TEST_F(Flow, ThePauseStopsTheWaveTimerAndSwitchesToEditMode) {
    gm::game_start(demo::room_start);
    demo::OMain& main = *gm::first<demo::OMain>();
    frames(1); // the game starts paused until the first click
    ASSERT_EQ(demo::global().gameSpeed, 0);
    const double left = main.waveTimeout;
    frames(3);
    EXPECT_EQ(main.waveTimeout, left);
    EXPECT_TRUE(main.renderer->EditMode);
}

} // namespace
