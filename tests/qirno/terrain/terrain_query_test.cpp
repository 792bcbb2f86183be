// Heights, normals, random positions, bounds and layers at world points.
#include "terrain_fixture.hpp"

#include "qirno/materials/default_material.hpp"

#include "engine/game/random.hpp"

#include <cstdint>
#include <random>

namespace qirno_test {
namespace {

using Queries = TerrainTest;

// H[0, 0] = 0, H[1, 0] = 10, H[1, 1] = 20, H[0, 1] = 30.
void two_by_two(QIRNO_Terrain& terrain) {
    const double z[2][2] = {{0, 30}, {10, 20}};
    set_heights(terrain, 2, 2, [&](int i, int j) { return z[i][j]; });
}

TEST_F(Queries, TheTwoByTwoFieldAnswersAsWorkedByHand) {
    QIRNO_Terrain terrain;
    two_by_two(terrain);
    // The mesh is one cell split along its diagonal. Triangle A, where x > y, is z = 10x + 10y,
    // giving 10 at (0.75, 0.25); triangle B is z = -10x + 30y, giving 20 at (0.25, 0.75). Past the
    // last column x stops counting: (1.5, 0.5) reads the edge between 10 and 20, so 15, with no
    // slope along X.
    const struct {
        const char* label;
        double x, y;
        double height;
        QIRNO_Vec3 normal;
    } cases[] = {
        {"triangle A", 0.75, 0.25, 10, unit(-10, -10, 1)},
        {"triangle B", 0.25, 0.75, 20, unit(10, -30, 1)},
        {"the diagonal takes B", 0.5, 0.5, 10, unit(10, -30, 1)},
        {"the cell's corner takes B", 0, 0, 0, unit(10, -30, 1)},
        {"the strip beyond the mesh", 1.5, 0.5, 15, unit(0, -10, 1)},
        {"the far corner", 2, 2, 20, unit(0, 0, 1)},
        {"inside by the epsilon", 2.000005, 0, 10, unit(0, -10, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(terrain.get_height(c.x, c.y).has_value());
        EXPECT_NEAR(*terrain.get_height(c.x, c.y), c.height, 1e-9);
        expect_near_vec(*terrain.get_normal(c.x, c.y), c.normal);
    }
    // The near misses bracket the tolerance: 2.000005 above is inside, 2.0001 is not.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{2.0001, 0}, {-0.0001, 0}, {0, 2.0001}, {1, -1}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_FALSE(terrain.get_height(x, y).has_value());
        EXPECT_FALSE(terrain.get_normal(x, y).has_value());
    }

    terrain.Position = QIRNO_Vec3(100, 200, 5);
    terrain.Scale = QIRNO_Vec3(4, 4, 1);
    // (103 - 100) / 4 and (201 - 200) / 4 lead back to (0.75, 0.25) in triangle A, height 10 plus
    // Position.Z 5. The slopes of 10 / 4 give (-2.5, -2.5, 1), written here times 16.
    EXPECT_NEAR(*terrain.get_height(103, 201), 15, 1e-9);
    expect_near_vec(*terrain.get_normal(103, 201), unit(-40, -40, 16));
}

// Planes are reproduced exactly by the triangles, wherever the point lies
// in the mesh and however the terrain is placed.
TEST_F(Queries, PlanesAreFollowedAtRandomPointsOnDiagonalsAndEdges) {
    const struct {
        const char* label;
        double a, b, c;
    } planes[] = {{"flat", 0, 0, 40}, {"a ramp along X", 6, 0, 0}, {"tilted", 3, -2, 60}};
    const QIRNO_Vec3 position(100, -50, 5);
    const QIRNO_Vec3 scale(4, 2, 0.5);
    const int w = 9, h = 7;
    for (const auto& p : planes) {
        SCOPED_TRACE(p.label);
        QIRNO_Terrain terrain;
        set_heights(terrain, w, h, [&](int i, int j) { return p.a * i + p.b * j + p.c; });
        terrain.Position = position;
        terrain.Scale = scale;
        std::vector<std::pair<double, double>> points;
        // The fixed seed repeats the same points on every run; the range stops at w - 1 and h - 1,
        // where the mesh ends.
        std::mt19937 rng(24);
        std::uniform_real_distribution<double> gx(0.0, w - 1.0), gy(0.0, h - 1.0);
        for (int k = 0; k < 200; ++k) points.emplace_back(gx(rng), gy(rng));
        // u - v is a whole number here, so each point lies on the line shared by a cell's two
        // triangles.
        for (double t = 0; t <= 5.0; t += 0.25) points.emplace_back(t + 1.0, t); // diagonals
        for (double t = 0; t <= 6.0; t += 0.5) points.emplace_back(0.0, t);      // the first column
        for (double t = 0; t <= 8.0; t += 0.5) points.emplace_back(t, h - 1.0);  // the last row of the mesh
        // The plane's slope in world units is a * scale.Z / scale.X. The tilted one has 3 * 0.5 /
        // 4 = 0.375 and -2 * 0.5 / 2 = -0.5, so its normal points along (-0.375, 0.5, 1).
        const QIRNO_Vec3 want = unit(-p.a * scale.Z / scale.X, -p.b * scale.Z / scale.Y, 1);
        for (const auto& [u, v] : points) {
            SCOPED_TRACE("grid point " + std::to_string(u) + ", " + std::to_string(v));
            const double x = position.X + u * scale.X;
            const double y = position.Y + v * scale.Y;
            ASSERT_TRUE(terrain.get_height(x, y).has_value());
            EXPECT_NEAR(*terrain.get_height(x, y), position.Z + (p.a * u + p.b * v + p.c) * scale.Z, 1e-9);
            // the strip past the last column and row is flat along its axis
            if (u < w - 1 && v < h - 1)
                expect_near_vec(*terrain.get_normal(x, y), want, 1e-12);
            EXPECT_TRUE(terrain.in_bounds(x, y));
        }
        EXPECT_FALSE(terrain.get_height(position.X - 0.001, position.Y).has_value());
        // The area reaches w cells, one beyond the mesh, so the limit lies at 100 + 9 * 4 = 136.
        EXPECT_FALSE(terrain.get_height(position.X + w * scale.X + 0.001, position.Y).has_value());
    }
}

TEST_F(Queries, AZeroScaleOrNoHeightmapLeavesAlmostNothingInside) {
    QIRNO_Terrain terrain;
    terrain.Position = QIRNO_Vec3(3, 4, 5);
    // With no heights the area shrinks to Position itself, widened by the tolerance, and the
    // height there is Position.Z.
    EXPECT_EQ(terrain.get_height(3, 4), 5.0);
    expect_near_vec(*terrain.get_normal(3, 4), QIRNO_Vec3(0, 0, 1));
    EXPECT_EQ(terrain.get_height(3.000005, 4), 5.0);
    EXPECT_FALSE(terrain.get_height(3.0001, 4).has_value());
    EXPECT_TRUE(terrain.in_bounds(2.999995, 4));
    EXPECT_FALSE(terrain.in_bounds(2.9999, 4));
    const QIRNO_Vec3 random = terrain.get_random_position();
    EXPECT_EQ(random.X, 3.0);
    EXPECT_EQ(random.Y, 4.0);
    EXPECT_EQ(random.Z, 5.0);

    two_by_two(terrain);
    terrain.Scale.X = 0.0;
    // at the terrain's own X the grid coordinate is 0 / 0
    EXPECT_FALSE(terrain.get_height(3, 4.5).has_value());
    // That quotient is NaN, for which range comparisons are false, so a bounds check has to accept
    // what is inside and not merely reject what is outside. Y = 4.5 is within the area, leaving X
    // to decide.
    EXPECT_FALSE(terrain.get_normal(3, 4.5).has_value());
    EXPECT_FALSE(terrain.get_height(4, 4.5).has_value());
    EXPECT_FALSE(terrain.get_layer(3, 4.5, 0.0).has_value());
}

TEST_F(Queries, RandomPositionsRepeatUnderASeedAndDrawTwoValues) {
    QIRNO_Terrain terrain;
    two_by_two(terrain);
    terrain.Position = QIRNO_Vec3(10, 20, 1);
    terrain.Scale = QIRNO_Vec3(4, 3, 2);
    gm::random_set_seed(2026);
    std::vector<QIRNO_Vec3> first;
    for (int k = 0; k < 20; ++k) first.push_back(terrain.get_random_position());
    gm::random_set_seed(2026);
    for (int k = 0; k < 20; ++k) {
        // The expected values draw from the same stream, X before Y. A position that took one
        // number more or fewer would shift the later ones, so the order and count of draws are
        // part of the contract.
        SCOPED_TRACE(k);
        const double x = 10 + gm::random(2) * 4;
        const double y = 20 + gm::random(2) * 3;
        EXPECT_EQ(first[k].X, x);
        EXPECT_EQ(first[k].Y, y);
        EXPECT_EQ(first[k].Z, *terrain.get_height(x, y));
        EXPECT_TRUE(terrain.in_bounds(x, y));
    }
}

// One splat cell per grid cell of a 4 x 4 weight grid over a 2 x 2 terrain,
// every cell a packed value written as the bake writes it.
void set_splat(QIRNO_Terrain& terrain, std::uint32_t value, int w = 1, int h = 1) {
    // Every cell gets the same value, so the answer does not depend on which one a query hits. A
    // double holds any 32-bit value exactly.
    gm::ds_grid_resize(terrain.splatmap_grid(), w, h);
    gm::ds_grid_clear(terrain.splatmap_grid(), static_cast<double>(value));
}

std::uint32_t pack(int l1, int l2, int l3, int l4) {
    // Layer 1 takes the top byte and layer 4 the lowest. The cast comes before the shift because
    // 128 << 24 is 2147483648, too large for a signed 32-bit int.
    return static_cast<std::uint32_t>(l1) << 24 | static_cast<std::uint32_t>(l2) << 16 |
           static_cast<std::uint32_t>(l3) << 8 | static_cast<std::uint32_t>(l4);
}

TEST_F(Queries, LayersAnswerByThresholdFromTheTopOverlayDown) {
    const auto material = std::make_shared<QIRNO_DefaultMaterial>();
    // Each weight is its byte divided by 255 and passes when at or above the threshold: 128 / 255
    // is about 0.502 and passes 0.5, 127 / 255 is about 0.498 and falls to the base, layer 0.
    // Without a base the answer is empty.
    const struct {
        const char* label;
        std::array<bool, 5> defined;
        std::uint32_t value;
        double threshold;
        std::optional<int> want;
    } cases[] = {
        {"128 passes 0.5", {true, true, false, false, false}, pack(128, 0, 0, 0), 0.5, 1},
        {"127 does not", {true, true, false, false, false}, pack(127, 0, 0, 0), 0.5, 0},
        {"threshold 0: the highest defined overlay", {true, false, true, true, false}, 0, 0.0, 3},
        {"threshold 1: only 255", {true, true, true, false, false}, pack(255, 254, 0, 0), 1.0, 1},
        {"an undefined overlay's full byte is not looked at",
         {true, false, false, true, false},
         pack(0, 0, 200, 255),
         0.5,
         3},
        {"all weights full reads layer 1 as 255", {false, true, false, false, false}, 4294967295u, 1.0, 1},
        {"no base and nothing passing", {false, true, true, true, true}, pack(10, 10, 10, 10), 0.5, std::nullopt},
        {"no layer at all", {false, false, false, false, false}, 4294967295u, 0.0, std::nullopt},
        {"the highest index wins", {true, true, true, true, true}, pack(255, 255, 255, 255), 0.5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Terrain terrain;
        two_by_two(terrain);
        for (std::size_t k = 0; k < 5; ++k) terrain.Layer[k] = c.defined[k] ? material : nullptr;
        set_splat(terrain, c.value);
        EXPECT_EQ(terrain.get_layer(1, 1, c.threshold), c.want);
    }
}

TEST_F(Queries, LayerCellsSpanTheTerrainWhateverTheirCount) {
    const auto material = std::make_shared<QIRNO_DefaultMaterial>();
    QIRNO_Terrain terrain;
    two_by_two(terrain);
    terrain.Position = QIRNO_Vec3(10, 20, 0);
    terrain.Scale = QIRNO_Vec3(4, 4, 1);
    terrain.Layer = {material, material, material, material, material};
    // before any bake: one cell holding 0
    EXPECT_EQ(terrain.get_layer(12, 22), 0);
    EXPECT_EQ(terrain.get_layer(12, 22, 0.0), 4);
    // a 4 x 4 grid over 2 x 2 cells: cell (c, r) names layer 1 + (c + r) % 4
    gm::ds_grid_resize(terrain.splatmap_grid(), 4, 4);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            const int layer = 1 + (c + r) % 4;
            gm::ds_grid_set(terrain.splatmap_grid(), c, r, static_cast<double>(std::uint32_t{255} << (32 - 8 * layer)));
        }
    // The terrain spans 2 * 4 = 8 units a side, so each splat cell covers 2. (14.5, 22.5) is 4.5
    // and 2.5 in, cell (2, 1), layer 1 + 3 % 4 = 4. The far corner works out to index 4 and is
    // held to 3.
    const struct {
        const char* label;
        double x, y;
        std::optional<int> want;
    } cases[] = {
        {"Position reads cell (0, 0)", 10, 20, 1},
        {"the far corner reads cell (3, 3)", 18, 28, 3},
        {"outside by less than the epsilon", 9.999995, 20, 1},
        {"outside", 9.9, 20, std::nullopt},
        {"cell (1, 0)", 12.5, 20.5, 2},
        {"cell (2, 1)", 14.5, 22.5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(terrain.get_layer(c.x, c.y), c.want);
    }
}

} // namespace
} // namespace qirno_test
