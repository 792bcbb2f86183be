/*
 * Generates the terrain's default sprites from seeded noise and registers them with its asset
 * manifest. Pixel values start in lattice(), which value_noise() interpolates and fractal() sums
 * over octaves; heightmap(), splatmap() and layer() turn the result into RGBA bytes through
 * to_byte() and put(). Lattice indices wrap at each octave's period, so the images tile without a
 * seam. Nothing here keeps state between calls, so a given seed yields the same image again.
 */
#include "qirno/terrain/terrain_assets.hpp"

#include "qirno/shaders/sprite_assets.hpp"

#include "engine/core/asset_manifest.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qirno::detail {

namespace {

// A hash of a lattice point and a seed to 0..1: the same on every platform.
double lattice(int x, int y, std::uint32_t seed) {
    // Unsigned arithmetic wraps on overflow, which the mixing relies on; signed products would be
    // undefined.
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by their maximum, so both 0 and 1 can occur.
    return static_cast<double>(h & 0xffffffu) / 16777215.0;
}

// Value noise that tiles with `period` lattice cells, smoothly interpolated.
double value_noise(double x, double y, int period, std::uint32_t seed) {
    // floor rather than a plain cast, which would round -0.25 to 0; floor gives -1 and a fraction
    // of 0.75.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    // The curve has zero slope at 0 and 1, so neighbouring cells join without a crease: 0.25
    // becomes 0.0625 * 2.5 = 0.15625.
    const double sx = fx * fx * (3.0 - 2.0 * fx);
    const double sy = fy * fy * (3.0 - 2.0 * fy);
    auto at = [&](int i, int j) {
        // % keeps the sign of a negative index, hence the second step: with period 4, -1 gives 3
        // and 4 gives 0.
        return lattice(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Octaves of value noise over a size x size image that tiles, 0..1.
double fractal(int px, int py, int size, int cells, int octaves, std::uint32_t seed) {
    double sum = 0.0, weight = 0.0, amplitude = 1.0;
    for (int o = 0; o < octaves; ++o) {
        // Doubles per octave: 4 cells and 4 octaves give periods 4, 8, 16 and 32. The image width
        // always spans a whole period, which keeps the sum tiling.
        const int period = cells << o;
        sum += amplitude * value_noise(px * static_cast<double>(period) / size, py * static_cast<double>(period) / size,
                                       period, seed + static_cast<std::uint32_t>(o) * 101u);
        weight += amplitude;
        amplitude *= 0.5;
    }
    // Dividing by the summed amplitudes, 1.875 for four octaves, brings the result back to 0..1.
    return sum / weight;
}

// Out-of-range input is expected and saturates: -0.5 gives 0 and 1.2 gives 255.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

gm::detail::SpriteImage image(int size, int frames) {
    gm::detail::SpriteImage out;
    out.width = size;
    out.height = size;
    out.frames.assign(static_cast<std::size_t>(frames),
                      std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4));
    return out;
}

void put(std::vector<std::uint8_t>& frame, int size, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
         std::uint8_t a) {
    // Rows lie one after another, four bytes a pixel: x 3, y 2 at size 256 starts at byte 2060.
    const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
    frame[at] = r;
    frame[at + 1] = g;
    frame[at + 2] = b;
    frame[at + 3] = a;
}

constexpr int map_size = 256;

gm::detail::SpriteImage heightmap() {
    auto out = image(map_size, 1);
    for (int y = 0; y < map_size; ++y)
        for (int x = 0; x < map_size; ++x) {
            const std::uint8_t h = to_byte(fractal(x, y, map_size, 4, 4, 9u));
            put(out.frames[0], map_size, x, y, h, h, h, 255);
        }
    return out;
}

// Red (layer 1) where a low-frequency noise is high, green (layer 2) where
// another one is; each channel's weight ramps over a short band so the
// layers meet softly.
gm::detail::SpriteImage splatmap() {
    auto out = image(map_size, 1);
    for (int y = 0; y < map_size; ++y)
        for (int x = 0; x < map_size; ++x) {
            const double a = fractal(x, y, map_size, 3, 2, 3u);
            const double b = fractal(x, y, map_size, 5, 2, 33u);
            // Red climbs from 0 at noise 0.45 to full at 0.55, green from 0.55 to 0.65, and
            // to_byte() cuts off the rest. Blue and alpha stay 0, so layers 3 and 4 get no weight.
            put(out.frames[0], map_size, x, y, to_byte((a - 0.45) / 0.1), to_byte((b - 0.55) / 0.1), 0, 0);
        }
    return out;
}

// A tiling layer: base colour between two tones, then a normal bent by the
// same noise with a constant smoothness.
gm::detail::SpriteImage layer(std::uint32_t seed, const double (&dark)[3], const double (&light)[3],
                              double smoothness) {
    constexpr int size = 64;
    auto out = image(size, 2);
    // The noise is stored first because the normal at a pixel needs its neighbours' values too.
    std::vector<double> n(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) n[static_cast<std::size_t>(y) * size + x] = fractal(x, y, size, 8, 3, seed);
    // Wraps one step past either edge, -1 to 63 and 64 to 0, so the normals tile like the colours.
    auto at = [&](int x, int y) { return n[static_cast<std::size_t>((y + size) % size) * size + (x + size) % size]; };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double v = at(x, y);
            put(out.frames[0], size, x, y, to_byte(dark[0] + (light[0] - dark[0]) * v),
                to_byte(dark[1] + (light[1] - dark[1]) * v), to_byte(dark[2] + (light[2] - dark[2]) * v), 255);
            // Left minus right tilts the normal away from rising noise. With 0.4 on the left, 0.6
            // on the right and no change in y, dx is -0.4 and the stored bytes are 80, 128, 246.
            const double dx = (at(x - 1, y) - at(x + 1, y)) * 2.0;
            const double dy = (at(x, y - 1) - at(x, y + 1)) * 2.0;
            const double len = std::sqrt(dx * dx + dy * dy + 1.0);
            put(out.frames[1], size, x, y, to_byte((dx / len) * 0.5 + 0.5), to_byte((dy / len) * 0.5 + 0.5),
                to_byte((1.0 / len) * 0.5 + 0.5), to_byte(smoothness));
        }
    return out;
}

} // namespace

void terrain_register_assets() {
    gm::detail::asset_manifest_add_library("QIRNO/terrain.json");
    // The generators are passed as callables, not called here.
    qirno_sprite_asset_register(sprite_terrain_heightmap, "SprQIRNO_TerrainHeightmap", heightmap);
    qirno_sprite_asset_register(sprite_terrain_splatmap, "SprQIRNO_TerrainSplatmap", splatmap);
    qirno_sprite_asset_register(sprite_terrain_grass, "SprQIRNO_TerrainGrass", [] {
        return layer(2u, {0.16, 0.30, 0.08}, {0.36, 0.55, 0.18}, 0.2);
    });
    qirno_sprite_asset_register(sprite_terrain_dirt, "SprQIRNO_TerrainDirt", [] {
        return layer(14u, {0.30, 0.22, 0.14}, {0.52, 0.40, 0.27}, 0.35);
    });
}

} // namespace qirno::detail
