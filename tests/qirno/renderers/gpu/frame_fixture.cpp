/*
 * Renders the fixture scene for the frame tests, reads the pixels back and judges them. FrameTest
 * builds a fresh library, scene, camera and renderer for each test, and its two draw methods turn
 * a recorded scene into a Picture held in ordinary memory, so the surface can be freed at once.
 * Such a picture is then probed pixel by pixel, saved, or compared with a stored golden image.
 * ground_probes works from geometry alone and supplies the world points whose shadow state a test
 * can rely on.
 */
#include "frame_fixture.hpp"

#include "engine/core/image_codec.hpp"
#include "support/fresh_library.hpp"
#include "support/surface_pixels.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qirno_test {
namespace {

// Built from a compile-time source path, so goldens are found, and rewritten, in the source tree
// whatever the working directory is.
std::filesystem::path golden_dir() {
    return std::filesystem::path(QIRNO_TESTS_SOURCE_DIR) / "qirno" / "renderers" / "gpu" / "golden";
}

// Only the exact value "1" switches to rewriting; unset, "0" or "true" all leave the comparison
// on.
bool updating_goldens() {
    const char* value = std::getenv("QIRNO_UPDATE_GOLDENS");
    return value && std::string(value) == "1";
}

} // namespace

std::array<int, 4> Picture::at(int x, int y) const {
    // Without this check x == width would quietly read the first pixel of the next row.
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside the picture");
    // Four bytes per pixel: in a picture 128 wide, (3, 2) starts at (2 * 128 + 3) * 4 = 1036.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

int Picture::luma(int x, int y) const {
    const auto p = at(x, y);
    return p[0] + p[1] + p[2];
}

// The centre is truncated to a whole pixel. The entire patch must lie inside the picture, since a
// single pixel outside makes at() throw, and r must not be negative or there is nothing to
// average.
double Picture::patch_luma(const QIRNO_Vec2& p, int r) const {
    double sum = 0.0;
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx, ++n) sum += luma(int(p.X) + dx, int(p.Y) + dy);
    return sum / n;
}

Picture read_picture(gm::Surface surface) {
    Picture picture;
    picture.width = gm::surface_get_width(surface);
    picture.height = gm::surface_get_height(surface);
    picture.rgba = surface_bytes(surface);
    return picture;
}

void save_picture(const Picture& picture, const std::string& name) {
    if (const char* folder = std::getenv("QIRNO_TEST_PICTURES"))
        gm::detail::image_write_png(std::string(folder) + "/" + name + ".png", picture.width, picture.height,
                                    picture.rgba.data());
}

std::string describe(const std::array<int, 4>& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

::testing::AssertionResult matches_golden(const Picture& picture, const std::string& name,
                                          const GoldenTolerance& tolerance) {
    const auto path = golden_dir() / (name + ".png");
    if (updating_goldens()) {
        if (!gm::detail::image_write_png(path.string(), picture.width, picture.height, picture.rgba.data()))
            return ::testing::AssertionFailure() << "could not write " << path;
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "no golden frame " << path << " (scripts/update-goldens makes it)";
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    gm::detail::RgbaImage golden;
    if (!gm::detail::image_decode(file, golden))
        return ::testing::AssertionFailure() << path << " is not an image";
    // The loop below indexes both images with one offset, so the sizes have to agree first.
    if (golden.width != picture.width || golden.height != picture.height)
        return ::testing::AssertionFailure() << "size " << picture.width << "x" << picture.height << ", golden "
                                             << golden.width << "x" << golden.height;
    std::size_t off = 0;
    int worst = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        // A pixel is judged by its worst channel, alpha included, and counts once: differences of
        // 3, 9, 0 and 0 give 9, which is over a tolerance of 8.
        int d = 0;
        for (std::size_t c = 0; c < 4; ++c)
            d = std::max(d, std::abs(int(picture.rgba[i + c]) - int(golden.pixels[i + c])));
        worst = std::max(worst, d);
        off += d > tolerance.channelTolerance ? 1 : 0;
    }
    // With 128 x 128 pixels and 0.01 allowed, 163 differing pixels pass and 164 fail.
    const double share = double(off) / double(picture.rgba.size() / 4);
    if (share > tolerance.shareAllowed)
        return ::testing::AssertionFailure()
               << share * 100 << "% of the pixels differ by more than " << tolerance.channelTolerance
               << " in a channel (allowed " << tolerance.shareAllowed * 100 << "%), worst " << worst;
    return ::testing::AssertionSuccess();
}

void FrameTest::SetUp() {
    restart_library();
    scene = std::make_unique<FixtureScene>();
    scene->publish_lights();
    camera = fixture_camera();
    renderer = std::make_shared<QIRNO_DefaultRenderer>();
    renderer->set_size(size, size);
}

void FrameTest::TearDown() {
    // The post-processor is reached through the renderer, so it is destroyed before the pointer is
    // reset. The library stops last, after everything made on top of it is gone.
    renderer->destroy();
    if (renderer->PostProcessor)
        renderer->PostProcessor->destroy();
    renderer.reset();
    camera->destroy();
    camera.reset();
    scene.reset();
    stop_library();
}

Picture FrameTest::draw_plain_frame() {
    const gm::Surface surface = gm::surface_create(size, size);
    gm::surface_set_target(surface);
    gm::draw_clear(gm::make_colour_rgb(sky_red, sky_green, sky_blue));
    // The matrices follow the target change, because setting a target brings in its own 2D view.
    gm::matrix_set(gm::matrix_view, fixture_view_matrix());
    gm::matrix_set(gm::matrix_projection, fixture_projection_matrix());
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    qirno_camera_set_position(FixtureScene::eye());
    qirno_camera_set_zfar(FixtureScene::zfar);
    scene->record();
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    // Each queue is emptied after its replay; otherwise the next frame would draw these objects
    // again.
    for (const auto& queue : qirno_render_queues_get()) queue->submit().clear();
    qirno_material_reset();
    gm::surface_reset_target();
    Picture picture = read_picture(surface);
    gm::surface_free(surface);
    return picture;
}

Picture FrameTest::render_frame() {
    const bool app = renderer->UseAppSurface;
    gm::Surface target = gm::Surface(gm::noone);
    if (app) {
        // The application surface is fetched only after update, which may prepare it.
        renderer->update(0.0);
        target = gm::application_surface();
    } else {
        target = gm::surface_create(size, size);
    }
    gm::surface_set_target(target);
    gm::draw_clear(gm::make_colour_rgb(sky_red, sky_green, sky_blue));
    camera->apply();
    scene->record();
    renderer->render();
    gm::surface_reset_target();
    if (!app) {
        Picture picture = read_picture(target);
        gm::surface_free(target);
        return picture;
    }
    // The rendered frame is not read directly here: present draws it into a second surface, under
    // an identity world so that no leftover transform moves it.
    const gm::Surface shown = gm::surface_create(size, size);
    gm::surface_set_target(shown);
    gm::draw_clear_alpha(gm::c_black, 0.0);
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    renderer->present();
    gm::surface_reset_target();
    Picture picture = read_picture(shown);
    gm::surface_free(shown);
    return picture;
}

GroundProbes ground_probes(const FixtureScene& scene, const QIRNO_Vec3& towardsLight,
                           const std::optional<QIRNO_Vec3>& lightPosition, int size, double margin) {
    // For a point light the direction differs at each ground point, and the distance to the light
    // is passed along with it; a directional light uses the same direction everywhere.
    const auto answer = [&](const QIRNO_Vec3& p) {
        if (lightPosition) {
            const QIRNO_Vec3 d = lightPosition->Sub(p);
            return scene.blocked(p, d, d.Length());
        }
        return scene.blocked(p, towardsLight);
    };
    GroundProbes probes;
    // Steps of 0.5 are exact in binary, so both ends are reached: 33 x 33 candidates.
    for (double y = -10.0; y <= 6.0; y += 0.5)
        for (double x = -8.0; x <= 8.0; x += 0.5) {
            const QIRNO_Vec3 p(x, y, 0.0);
            const QIRNO_Vec2 pixel = fixture_project(p, size, size);
            // For size 128 this keeps pixels 3 to 124, leaving room for a patch of radius up to 3
            // around a probe.
            if (pixel.X < 3 || pixel.Y < 3 || pixel.X > size - 4 || pixel.Y > size - 4)
                continue;
            const QIRNO_Vec3 toEye = FixtureScene::eye().Sub(p);
            if (scene.blocked(p, toEye, toEye.Length()))
                continue;
            const bool here = answer(p);
            bool steady = true;
            // Samples eight points, 45 degrees apart, on the circle of radius margin, and stops at
            // the first that disagrees with the centre.
            for (int k = 0; k < 8 && steady; ++k) {
                const double a = k * M_PI / 4;
                steady = answer(QIRNO_Vec3(x + margin * std::cos(a), y + margin * std::sin(a), 0.0)) == here;
            }
            if (steady)
                (here ? probes.blocked : probes.open).push_back(p);
        }
    return probes;
}

} // namespace qirno_test
