#include "qirno/terrain/terrain.hpp"

#include "engine/core/math.hpp"
#include "engine/game/random.hpp"

#include <cmath>

namespace {

// The triangle of the cell under grid point (gx, gy): its corner heights and
// where the point lies in it. Triangle A (corners 1, 2, 3) lies towards +X of
// the diagonal from (i, j) to (i + 1, j + 1), B (1, 3, 4) towards +Y; the
// diagonal itself is B's.
struct CellTriangle {
    double h1, h2, h3, h4;
    double fx, fy;
    bool a;
};

CellTriangle cell_triangle(const gm::RealGridView& heights, double gx, double gy) {
    const std::int64_t rows = heights.height();
    const double wMax = static_cast<double>(heights.width() - 1);
    const double hMax = static_cast<double>(rows - 1);
    const double i = std::floor(gx);
    const double j = std::floor(gy);
    // every index clamped into the grid, the neighbours' included
    const auto col = [&](double c) { return static_cast<std::int64_t>(gm::clamp(c, 0.0, wMax)) * rows; };
    const auto row = [&](double r) { return static_cast<std::int64_t>(gm::clamp(r, 0.0, hMax)); };
    const std::span<const double> cells = heights.cells();
    const std::int64_t left = col(i), right = col(i + 1), top = row(j), bottom = row(j + 1);
    CellTriangle t;
    t.h1 = cells[static_cast<std::size_t>(left + top)];
    t.h2 = cells[static_cast<std::size_t>(right + top)];
    t.h3 = cells[static_cast<std::size_t>(right + bottom)];
    t.h4 = cells[static_cast<std::size_t>(left + bottom)];
    t.fx = gm::frac(gx);
    t.fy = gm::frac(gy);
    t.a = gm::real_gt(t.fx, t.fy);
    return t;
}

} // namespace

// The area runs from 0 to Size in grid units on each axis, both ends kept
// within the engine's epsilon: one cell wider than the mesh, whose strip
// repeats the last column's and row's heights. A coordinate that is not a
// number (a zero scale at its own position) is outside.
std::optional<double> QIRNO_Terrain::get_height(double x, double y) const {
    const double gx = (x - Position.X) / Scale.X;
    const double gy = (y - Position.Y) / Scale.Y;
    if (std::isnan(gx) || std::isnan(gy) || gm::real_lt(gx, 0.0) || gm::real_gt(gx, Size.X) || gm::real_lt(gy, 0.0) ||
        gm::real_gt(gy, Size.Y))
        return std::nullopt;
    const CellTriangle t = cell_triangle(gm::ds_grid_real_view(height_), gx, gy);
    const double h = t.a ? t.h2 + (t.h1 - t.h2) * (1.0 - t.fx) + (t.h3 - t.h2) * t.fy
                         : t.h4 + (t.h1 - t.h4) * (1.0 - t.fy) + (t.h3 - t.h4) * t.fx;
    return Position.Z + h * Scale.Z;
}

// The flat normal of the triangle in world units, from its edges scaled by
// Scale, so it is true also where the axes scale differently.
std::optional<QIRNO_Vec3> QIRNO_Terrain::get_normal(double x, double y) const {
    const double gx = (x - Position.X) / Scale.X;
    const double gy = (y - Position.Y) / Scale.Y;
    if (std::isnan(gx) || std::isnan(gy) || gm::real_lt(gx, 0.0) || gm::real_gt(gx, Size.X) || gm::real_lt(gy, 0.0) ||
        gm::real_gt(gy, Size.Y))
        return std::nullopt;
    const CellTriangle t = cell_triangle(gm::ds_grid_real_view(height_), gx, gy);
    QIRNO_Vec3 e1, e2;
    if (t.a) {
        e1 = QIRNO_Vec3(0.0, Scale.Y, (t.h3 - t.h2) * Scale.Z);
        e2 = QIRNO_Vec3(-Scale.X, 0.0, (t.h1 - t.h2) * Scale.Z);
    } else {
        e1 = QIRNO_Vec3(0.0, -Scale.Y, (t.h1 - t.h4) * Scale.Z);
        e2 = QIRNO_Vec3(Scale.X, 0.0, (t.h3 - t.h4) * Scale.Z);
    }
    return e1.Cross(e2).Normalize();
}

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
    // the weight grid spans the terrain whatever its own size; a terrain of
    // no size (0 / 0) reads its first cell
    auto cell = [](double position, double size, std::int64_t count) {
        const double c = std::floor(position / size * static_cast<double>(count));
        if (std::isnan(c))
            return std::int64_t{0};
        return static_cast<std::int64_t>(gm::clamp(c, 0.0, static_cast<double>(count - 1)));
    };
    const double packed = cells.at(cell(gx, Size.X, w), cell(gy, Size.Y, h));
    // only the bake writes the grid, with 32-bit values
    const std::uint64_t v = packed >= 0.0 && packed <= 4294967295.0 ? static_cast<std::uint64_t>(packed) : 0;
    for (int k = 4; k >= 1; --k) {
        if (Layer[static_cast<std::size_t>(k)] == nullptr)
            continue;
        const double weight = static_cast<double>((v >> (32 - 8 * k)) & 255u) / 255.0;
        if (gm::real_ge(weight - threshold, -gm::math_epsilon))
            return k;
    }
    if (Layer[0] != nullptr)
        return 0;
    return std::nullopt;
}
