// Files through the converter library, loaded back and drawn with the
// default material: a skinned, animated glTF file shows on screen and its
// bent part moves between two poses; files with vertex colours or a second
// UV map show, converted with the default options.

#include "qirno.hpp"
#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/importers/importers_startup.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/model.hpp"
#include "qirno/render/render_command.hpp"
#include "qirno/scene/camera_state.hpp"
#include "support/headless_gpu.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int picture_size = 64;

class GpuEnvironment : public qirno_test::HeadlessGpuEnvironment {
public:
    GpuEnvironment() : HeadlessGpuEnvironment(picture_size, "skinned draw tests") {}
    void SetUp() override {
        HeadlessGpuEnvironment::SetUp();
        qirno_startup();
    }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

// The model drawn into a fresh target from `eye` looking at `at`, posed by
// `bones` when given; the alpha of every pixel, 0 where nothing was drawn.
// With QIRNO_TEST_PICTURES set to a folder the target is saved there as
// `picture`.png.
std::vector<int> draw_alpha(QIRNO_Model& model, const QIRNO_Vec3& eye, const QIRNO_Vec3& at,
                            const QIRNO_RenderValue* bones, const std::string& picture) {
    const gm::Surface surface = gm::surface_create(picture_size, picture_size);
    gm::surface_set_target(surface);
    gm::draw_clear_alpha(gm::c_black, 0.0);
    gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(eye.X, eye.Y, eye.Z, at.X, at.Y, at.Z, 0, 1, 0));
    gm::matrix_set(gm::matrix_projection, gm::matrix_build_projection_perspective_fov(-40.0, -1.0, 0.1, 100.0));
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    gm::gpu_set_ztestenable(true);
    gm::gpu_set_zwriteenable(true);
    gm::gpu_set_cullmode(gm::cull_noculling);
    qirno_camera_set_position(eye);
    model.submit(nullptr, bones);
    qirno_material_reset();
    gm::gpu_set_ztestenable(false);
    gm::surface_reset_target();

    std::vector<int> alpha(std::size_t(picture_size) * picture_size);
    for (int y = 0; y < picture_size; ++y)
        for (int x = 0; x < picture_size; ++x)
            alpha[std::size_t(y) * picture_size + x] = int((gm::surface_getpixel_ext(surface, x, y) >> 24) & 0xFF);
    if (const char* folder = std::getenv("QIRNO_TEST_PICTURES"))
        gm::surface_save(surface, std::string(folder) + "/" + picture + ".png");
    gm::surface_free(surface);
    return alpha;
}

// The model with the player's pose, looking down -Z at the strip, which
// stands 2 units tall on the XY plane.
std::vector<int> draw_pose(QIRNO_Model& model, const QIRNO_AnimationPlayer& player, const std::string& picture) {
    const QIRNO_RenderValue bones(player.get_transform());
    return draw_alpha(model, QIRNO_Vec3(0.5, 1, 5), QIRNO_Vec3(0.5, 1, 0), &bones, picture);
}

// The model at rest, seen from (2, 3, 4) looking at the origin.
std::vector<int> draw_still(QIRNO_Model& model, const std::string& picture) {
    return draw_alpha(model, QIRNO_Vec3(2, 3, 4), QIRNO_Vec3(0, 0, 0), nullptr, picture);
}

int covered(const std::vector<int>& alpha) {
    int count = 0;
    for (const int a : alpha) count += a > 0;
    return count;
}

TEST(SkinnedDraw, TheConvertedModelShowsAndItsPosesDiffer) {
    const std::string source = "/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf";
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    // the converter library from the build's data folder
    gm::set_os_type_for_tests(gm::os_linux);
    qirno::detail::importers_shutdown();
    qirno_test::TempDir dir;
    const std::string output = dir.file("skin.qirno");
    QIRNO_DLL().convert(source, output);
    const auto model = QIRNO_Model::from_path(output);
    std::string animationPath;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".qianim")
            animationPath = entry.path().string();
    ASSERT_FALSE(animationPath.empty());
    const auto animation = QIRNO_Animation::from_path(animationPath);

    const auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    player->play(animation, true);
    player->update(0);
    const std::vector<int> rest = draw_pose(*model, *player, "skinned_pose_start");
    player->update(1.25e6);
    const std::vector<int> bent = draw_pose(*model, *player, "skinned_pose_later");

    // a strip a third of the picture wide and half of it tall
    EXPECT_GT(covered(rest), picture_size * picture_size / 20);
    EXPECT_GT(covered(bent), picture_size * picture_size / 20);
    int moved = 0;
    int lowMoved = 0;
    for (int y = 0; y < picture_size; ++y) {
        for (int x = 0; x < picture_size; ++x) {
            const std::size_t i = std::size_t(y) * picture_size + x;
            const bool differs = (rest[i] > 0) != (bent[i] > 0);
            moved += differs;
            // the root bone does not move: the strip's foot stays put
            lowMoved += differs && y > picture_size * 3 / 4;
        }
    }
    EXPECT_GT(moved, picture_size * picture_size / 100);
    EXPECT_EQ(lowMoved, 0);

    player->destroy();
    model->destroy();
    qirno::detail::importers_shutdown();
}

TEST(SkinnedDraw, FilesWithColoursOrASecondUVMapDrawWithTheDefaultMaterial) {
    const std::string models = "/usr/share/assimp/models/";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"OBJ/cube_with_vertexcolors.obj", "default_material_colours"},
        {"glTF2/BoxTexcoords-glTF/boxTexcoords.gltf", "default_material_two_uv_maps"},
    };
    if (!std::filesystem::exists(models + files[0].first) || !std::filesystem::exists(models + files[1].first))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    gm::set_os_type_for_tests(gm::os_linux);
    qirno::detail::importers_shutdown();
    for (const auto& [file, picture] : files) {
        SCOPED_TRACE(file);
        qirno_test::TempDir dir;
        const std::string output = dir.file("model.qirno");
        QIRNO_DLL().convert(models + file, output);
        const auto model = QIRNO_Model::from_path(output);
        // a box about a unit across, a good part of the picture
        EXPECT_GT(covered(draw_still(*model, picture)), picture_size * picture_size / 20);
        model->destroy();
    }
    qirno::detail::importers_shutdown();
}

} // namespace
