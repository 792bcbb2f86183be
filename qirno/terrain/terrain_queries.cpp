/*
 * Answers point queries about the terrain: a random position on its surface, and the layer that
 * shows at a world position. Both convert between world and grid units with Position and Scale.
 * The layer query reads the weights packed by build_layer_index(), so that bake must run first,
 * and again after the splatmap changes.
 */
#include "qirno/terrain/terrain.hpp"

#include "engine/core/math.hpp"
#include "engine/game/random.hpp"

#include <cmath>

// Where get_height() has no answer, Z is NaN, so callers can test for it.
QIRNO_Vec3 QIRNO_Terrain::get_random_position() const {
    const double x = Position.X + gm::random(Size.X) * Scale.X;
    const double y = Position.Y + gm::random(Size.Y) * Scale.Y;
    const std::optional<double> z = get_height(x, y);
    return QIRNO_Vec3(x, y, z.value_or(std::nan("")));
}

std::optional<int> QIRNO_Terrain::get_layer(double x, double y, double threshold) const {
    const double gx = (x - Position.X) / Scale.X;
    const double gy = (y - Position.Y) / Scale.Y;
    if (std::isnan(gx) || std::isnan(gy) || !gm::real_ge(gx, 0.0) || !gm::real_le(gx, Size.X) ||
        !gm::real_ge(gy, 0.0) || !gm::real_le(gy, Size.Y))
        return std::nullopt;
    const gm::RealGridView cells = gm::ds_grid_real_view(splatmapGrid_);
    const std::int64_t w = cells.width();
    const std::int64_t h = cells.height();
    if (w == 0 || h == 0)
        qirno::detail::terrain_empty_grid("get_layer", "layer index", w, h);
    // the weight grid spans the terrain whatever its own size; a terrain of
    // no size (0 / 0) reads its first cell
    auto cell = [](double position, double size, std::int64_t count) {
        // With size 64 and count 128, position 32 gives cell 64; position 64, on the far edge,
        // gives 128 and is clamped to 127.
        const double c = std::floor(position / size * static_cast<double>(count));
        if (std::isnan(c))
            return std::int64_t{0};
        return static_cast<std::int64_t>(gm::clamp(c, 0.0, static_cast<double>(count - 1)));
    };
    const double packed = cells.at(cell(gx, Size.X, w), cell(gy, Size.Y, h));
    // only the bake writes the grid, with 32-bit values
    const std::uint64_t v = packed >= 0.0 && packed <= 4294967295.0 ? static_cast<std::uint64_t>(packed) : 0;
    // The highest layer wins. If v is 0x00800000, layer 2 shifts by 16 and gets 128 / 255, about
    // 0.502, enough for a threshold of 0.5.
    for (int k = 4; k >= 1; --k) {
        if (Layer[static_cast<std::size_t>(k)] == nullptr)
            continue;
        const double weight = static_cast<double>((v >> (32 - 8 * k)) & 255u) / 255.0;
        if (gm::real_ge(weight - threshold, -gm::math_epsilon))
            return k;
    }
    // The base layer has no packed weight; it answers when no overlay reaches the threshold.
    if (Layer[0] != nullptr)
        return 0;
    return std::nullopt;
}
