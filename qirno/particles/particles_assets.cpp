#include "qirno/particles/particles_assets.hpp"

#include "engine/core/asset_manifest.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace qirno::detail {
namespace {

// A white disc whose alpha falls smoothly from 1 at the centre to 0 at the
// rim, with a faint grain from a fixed seed so that overlapping particles do
// not band. 64 x 64, filtered.
gm::detail::SpriteImage soft_blob() {
    constexpr int n = 64;
    gm::detail::SpriteImage image;
    image.width = n;
    image.height = n;
    image.smooth = true;
    std::mt19937 grain(11u);
    std::uniform_real_distribution<double> jitter(-0.02, 0.02);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(n * n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = (x + 0.5) / n * 2.0 - 1.0, dy = (y + 0.5) / n * 2.0 - 1.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double t = std::clamp(1.0 - r, 0.0, 1.0);
            // smoothstep, then a little grain inside the disc only
            double a = t * t * (3.0 - 2.0 * t);
            const double j = jitter(grain);
            if (a > 0.0)
                a = std::clamp(a + j * a, 0.0, 1.0);
            const std::size_t p = (static_cast<std::size_t>(y) * n + x) * 4;
            pixels[p + 0] = 255;
            pixels[p + 1] = 255;
            pixels[p + 2] = 255;
            pixels[p + 3] = static_cast<std::uint8_t>(std::lround(a * 255.0));
        }
    image.frames.push_back(std::move(pixels));
    return image;
}

} // namespace

void particles_register_assets() {
    gm::detail::asset_manifest_add_library("QIRNO/particles.json");
    qirno_sprite_asset_register(sprite_particle, "SprQIRNO_Particle", soft_blob);
}

} // namespace qirno::detail
