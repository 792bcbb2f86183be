// A frame of the default terrain through the default renderer: the sun's
// shadows, two overlays blended by the splatmap over the base, and a ball
// standing on the ground at get_height. Kept as a golden frame; a pixel may
// differ by 8 in a channel and 1% of the pixels by more.
// QIRNO_UPDATE_GOLDENS=1 rewrites it.
#include "terrain_gpu_fixture.hpp"

#include "qirno.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/renderers/default_renderer.hpp"
#include "qirno/scene/camera.hpp"
#include "qirno/shaders/sprite_assets.hpp"
#include "qirno/terrain/terrain_materials.hpp"
#include "support/golden_frame.hpp"
#include "support/surface_pixels.hpp"
#include "support/test_meshes.hpp"

#include "engine/core/image_codec.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qirno_test {
namespace {

constexpr int width = 256, height = 160;

::testing::AssertionResult matches_golden(const std::vector<std::uint8_t>& rgba) {
    return matches_golden_file(golden_file("qirno/terrain/gpu/golden/terrain.png"), width, height, rgba);
}

std::shared_ptr<QIRNO_DefaultMaterial> layer_material(int sprite, const QIRNO_Color& tint) {
    auto material = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_material_terrain()->clone());
    const gm::Sprite s = qirno::detail::qirno_sprite_asset(sprite);
    material->BaseOpacity = gm::sprite_get_texture(s, 0);
    material->NormalSmoothness = gm::sprite_get_texture(s, 1);
    material->BaseOpacityMultiplier = tint;
    return material;
}

class TerrainFrame : public TerrainGpuTest {};

TEST_F(TerrainFrame, TheDefaultTerrainWithOverlaysShadowsAndABallOnIt) {
    // the library's own heightmap and splatmap: 256 x 256 cells, a quarter
    // unit each, heights up to 12.75
    auto terrain = std::make_shared<QIRNO_Terrain>(qirno::detail::qirno_sprite_asset(9));
    terrain->Scale = QIRNO_Vec3(0.25, 0.25, 0.05);
    terrain->Position = QIRNO_Vec3(-32, -32, 0);
    terrain->TextureRepeat = QIRNO_Vec2(12, 12);
    terrain->Layer[0] = layer_material(2, QIRNO_Color(255, 255, 255, 1));
    terrain->Layer[1] = layer_material(14, QIRNO_Color(255, 255, 255, 1));
    // pale sand: the white sprite tinted, over the grass's normals
    terrain->Layer[2] = layer_material(2, QIRNO_Color(235, 215, 160, 1));
    terrain->Layer[2]->BaseOpacity = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(5), 0);
    terrain->Splatmap = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(3), 0);
    terrain->build_layer_index();
    // the splatmap gives each overlay ground of its own
    std::array<int, 3> cover{};
    for (double y = -31.5; y < 32; y += 1.0)
        for (double x = -31.5; x < 32; x += 1.0) cover[static_cast<std::size_t>(*terrain->get_layer(x, y))] += 1;
    EXPECT_GT(cover[1], 200);
    EXPECT_GT(cover[2], 200);
    EXPECT_GT(cover[0], 1000);

    // a ball resting on the ground in the middle of the view
    const double radius = 2.0;
    const QIRNO_Vec3 at(2, -6, *terrain->get_height(2, -6) + radius);
    auto ballMaterial =
        std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
    ballMaterial->set_base_opacity(gm::make_colour_rgb(210, 60, 40), 1.0);
    ballMaterial->set_shader(QIRNO_ERenderPass::Shadows, qirno::detail::qirno_shader_default_depth());
    auto ball = std::make_shared<QIRNO_Model>();
    auto mesh = std::make_shared<QIRNO_Mesh>(qirno::detail::qirno_vformat_default());
    mesh->VertexBuffer = sphere_buffer(radius, 16, 32);
    ball->Meshes.push_back(mesh);
    ball->Materials = {ballMaterial};
    ball->MaterialCount = 1;
    ball->RootNode = std::make_shared<QIRNO_Node>(ball);
    ball->RootNode->Meshes = {0};
    ball->RootNode->set_renderable();
    ball->NodeCount = 1;

    auto sun = std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(255, 248, 230, 1), QIRNO_Vec3(-0.5, 0.6, -0.6));
    sun->CastShadows = true;
    sun->ShadowmapArea = 90.0;
    sun->ShadowmapResolution = 2048.0;
    qirno_light_ambient_set_up(QIRNO_Color(90, 100, 120, 1));
    qirno_light_ambient_set_down(QIRNO_Color(50, 45, 40, 1));
    qirno_light_directional_set(sun);
    qirno_light_punctual_clear();

    auto camera = std::make_shared<QIRNO_Camera>();
    camera->Target = QIRNO_Vec3(0, -2, 4);
    camera->Zoom = 34;
    camera->Direction = 60;
    camera->DirectionUp = -32;
    camera->Fov = 60;
    camera->AspectRatio = double(width) / height;
    camera->ZNear = 0.5;
    camera->ZFar = 200;
    camera->AudioListener = false;
    camera->update(0.0);

    auto renderer = std::make_shared<QIRNO_DefaultRenderer>();
    renderer->set_size(width, height);
    renderer->EnableShadows = true;
    renderer->Renderables.push_back(terrain);

    const gm::Surface target = gm::surface_create(width, height);
    gm::surface_set_target(target);
    gm::draw_clear(gm::make_colour_rgb(150, 190, 230));
    camera->apply();
    const auto matrix = gm::matrix_build(at.X, at.Y, at.Z, 0, 0, 0, 1, 1, 1);
    ball->render(nullptr, nullptr, nullptr, &matrix);
    renderer->render();
    gm::surface_reset_target();
    save_test_picture(target, "terrain_frame");
    const std::vector<std::uint8_t> rgba = surface_bytes(target);
    gm::surface_free(target);

    EXPECT_TRUE(matches_golden(rgba));

    renderer->destroy();
    camera->destroy();
    ball->destroy();
    ballMaterial->destroy();
    terrain->destroy();
}

} // namespace
} // namespace qirno_test
