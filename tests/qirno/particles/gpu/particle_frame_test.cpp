// The example's three effects under its seed, rendered headless, against a
// stored frame: a pixel may differ by 8 in a channel (driver rounding) and
// 1% of the pixels by more. QIRNO_UPDATE_GOLDENS=1 rewrites the frame.
#include "examples/particle_scene.hpp"

#include "engine/core/image_codec.hpp"
#include "support/golden_frame.hpp"
#include "support/headless_gpu.hpp"
#include "support/surface_pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qirno_test {
namespace {

constexpr int size = 128;

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HeadlessGpuEnvironment(size, "particle tests"));

::testing::AssertionResult matches_golden(const std::vector<std::uint8_t>& rgba, const std::string& name) {
    return matches_golden_file(golden_file("qirno/particles/gpu/golden/" + name + ".png"), size, size, rgba);
}

TEST(ParticleFrame, ThreeEffectsUnderASeedMatchTheStoredFrame) {
    qirno_shutdown();
    qirno_startup();
    particle_example::Scene scene = particle_example::make_scene();
    auto renderer = std::make_shared<QIRNO_DefaultRenderer>();
    const gm::Surface frame = gm::surface_create(size, size);
    particle_example::render_scene(scene, *renderer, frame, size);
    const std::vector<std::uint8_t> rgba = surface_bytes(frame);
    gm::surface_free(frame);
    if (const char* folder = std::getenv("QIRNO_TEST_PICTURES"))
        gm::detail::image_write_png(std::string(folder) + "/particle_effects.png", size, size, rgba.data());
    EXPECT_TRUE(matches_golden(rgba, "particle_effects"));

    // each effect shows where it stands: its colour above the floor
    auto pixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    int smoke = 0, sparks = 0, burst = 0;
    for (int y = 0; y < size * 3 / 4; ++y)
        for (int x = 0; x < size; ++x) {
            const auto p = pixel(x, y);
            smoke += x < size / 3 && p[0] > 150 && p[1] > 150 && p[2] > 150;
            sparks += x >= size / 3 && x < size * 2 / 3 && p[0] > p[2] + 60;
            burst += x >= size * 2 / 3 && p[2] > p[0] + 60;
        }
    EXPECT_GT(smoke, 20);
    EXPECT_GT(sparks, 5);
    EXPECT_GT(burst, 5);
    renderer->destroy();
    scene.destroy();
    qirno_shutdown();
}

} // namespace
} // namespace qirno_test
