// What the builders refuse before they allocate or change anything: fields
// past their stated bounds, and grids that do not cover the height grid.
#include "terrain_fixture.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/sprite.hpp"
#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <functional>
#include <string>
#include <vector>

namespace qirno_test {
namespace {

using Bounds = TerrainTest;

// A sprite of the size alone: the refusals never read its pixels.
gm::Sprite sprite_of_size(int width, int height) {
    gm::detail::SpriteImage image;
    image.width = width;
    image.height = height;
    return gm::detail::sprite_create(std::move(image));
}

// What a refusal must leave: the 3 x 3 field and the mesh built from it.
struct Held {
    QIRNO_Vec2 size;
    std::int64_t gridWidth, gridHeight;
    gm::VertexBuffer mesh;
    double corner;
};

Held held(const QIRNO_Terrain& terrain) {
    return {terrain.Size, gm::ds_grid_width(terrain.height_grid()), gm::ds_grid_height(terrain.height_grid()),
            terrain.VertexBuffer, cell(terrain.height_grid(), 2, 2)};
}

void expect_held(const QIRNO_Terrain& terrain, const Held& before) {
    const Held now = held(terrain);
    EXPECT_EQ(now.size.X, before.size.X);
    EXPECT_EQ(now.size.Y, before.size.Y);
    EXPECT_EQ(now.gridWidth, before.gridWidth);
    EXPECT_EQ(now.gridHeight, before.gridHeight);
    EXPECT_EQ(now.mesh, before.mesh);
    EXPECT_EQ(gm::vertex_get_number(now.mesh), 6 * 4);
    EXPECT_EQ(now.corner, before.corner);
}

TEST_F(Bounds, HeightmapsPastTheHeightFieldBoundAreRefusedBeforeAnythingChanges) {
    const struct {
        const char* label;
        int width, height;
        std::string cells;
    } cases[] = {
        {"16384 x 16384, 72 GiB of mesh", 16384, 16384, "268435456"},
        {"one column past 4096 x 4096", 4097, 4096, "16781312"},
        {"a strip one pixel past the bound", (1 << 24) + 1, 1, "16777217"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Terrain terrain;
        set_heights(terrain, 3, 3, [](int i, int j) { return i + j; });
        terrain.build_mesh();
        const Held before = held(terrain);
        const gm::Sprite sprite = sprite_of_size(c.width, c.height);
        expect_refusal([&] { terrain.from_heightmap(sprite); },
                       {"from_heightmap", std::to_string(c.width) + " x " + std::to_string(c.height), c.cells,
                        std::to_string(QIRNO_Terrain::height_field_cells_max)});
        expect_held(terrain, before);
        // the constructor refuses it as well, and keeps no grid of its own
        const std::size_t grids = gm::detail::core_state().grids.size();
        EXPECT_THROW(QIRNO_Terrain{sprite}, QIRNO_Exception);
        EXPECT_EQ(gm::detail::core_state().grids.size(), grids);
        gm::sprite_delete(sprite);
    }
}

TEST_F(Bounds, MeshesHeightGridsAndSplatmapsPastTheirBoundsAreRefused) {
    QIRNO_Terrain terrain;
    set_heights(terrain, 3, 3, [](int i, int j) { return i + j; });
    terrain.build_mesh();
    const Held before = held(terrain);

    // a height grid grown through its handle: the size comes before the
    // normal grids are looked at
    gm::ds_grid_resize(terrain.height_grid(), (1 << 24) + 1, 1);
    gm::ds_grid_set(terrain.height_grid(), 0, 0, 5.0);
    expect_refusal([&] { terrain.smooth_height(); }, {"smooth_height", "16777217 x 1", "16777216"});
    EXPECT_EQ(cell(terrain.height_grid(), 0, 0), 5.0);
    expect_refusal([&] { terrain.build_mesh(); }, {"build_mesh", "16777217 x 1", "16777216"});
    EXPECT_EQ(terrain.VertexBuffer, before.mesh);
    EXPECT_EQ(gm::vertex_get_number(terrain.VertexBuffer), 6 * 4);

    // a splatmap of 4097 x 4096 texels; the layer index keeps its one cell
    gm::detail::SpriteImage image;
    image.width = 4097;
    image.height = 4096;
    image.frames.emplace_back(static_cast<std::size_t>(image.width) * image.height * 4);
    const gm::Sprite splatmap = gm::detail::sprite_create(std::move(image));
    terrain.Splatmap = gm::sprite_get_texture(splatmap, 0);
    gm::ds_grid_set(terrain.splatmap_grid(), 0, 0, 7.0);
    expect_refusal([&] { terrain.build_layer_index(); }, {"build_layer_index", "4097 x 4096", "16781312"});
    EXPECT_EQ(gm::ds_grid_width(terrain.splatmap_grid()), 1);
    EXPECT_EQ(cell(terrain.splatmap_grid(), 0, 0), 7.0);
    gm::sprite_delete(splatmap);
}

// 2048 x 2048, 1.2 GB of mesh, is within the height field's bound, so the
// mesh's size is no refusal: here the build goes on to find smoothed normals
// that do not cover the grid, and refuses that, before allocating anything.
TEST_F(Bounds, A2048By2048HeightGridIsNotTooLargeForTheMesh) {
    QIRNO_Terrain terrain;
    set_heights(terrain, 3, 3, [](int i, int j) { return i + j; });
    terrain.build_mesh();
    const gm::VertexBuffer mesh = terrain.VertexBuffer;
    gm::ds_grid_resize(terrain.height_grid(), 2048, 2048);
    expect_refusal([&] { terrain.build_mesh(); },
                   {"build_mesh", "smoothed normal grid of 3 x 3", "2048 x 2048 height grid"});
    EXPECT_EQ(terrain.VertexBuffer, mesh);
}

// A normal grid resized through its handle: the builders read the normals
// a column at a time, so one row short would read past the grid.
TEST_F(Bounds, NormalGridsSmallerThanTheHeightGridAreRefusedAndNothingIsWritten) {
    const struct {
        const char* label;
        bool smoothed; // which set is made too small
        int width, height;
        std::function<void(QIRNO_Terrain&)> build;
        std::string function;
    } cases[] = {
        {"per-point normals a row short, for build_normals", false, 3, 2, [](QIRNO_Terrain& t) { t.build_normals(); },
         "build_normals"},
        {"per-point normals a row short, for the smoothing", false, 3, 2,
         [](QIRNO_Terrain& t) { t.build_smooth_normals(); }, "build_smooth_normals"},
        {"smoothed normals a column short, for the smoothing", true, 2, 3,
         [](QIRNO_Terrain& t) { t.build_smooth_normals(); }, "build_smooth_normals"},
        {"smoothed normals a column short, for the mesh", true, 2, 3, [](QIRNO_Terrain& t) { t.build_mesh(); },
         "build_mesh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Terrain terrain;
        set_heights(terrain, 3, 3, [](int i, int j) { return 10.0 * i + j; });
        terrain.build_mesh();
        const Held before = held(terrain);
        for (int axis = 0; axis < 3; ++axis) {
            gm::ds_grid_set(terrain.normal_grid(axis), 0, 0, 0.25);
            gm::ds_grid_set(terrain.normal_smooth_grid(axis), 0, 0, 0.5);
        }
        gm::ds_grid_resize(c.smoothed ? terrain.normal_smooth_grid(1) : terrain.normal_grid(1), c.width, c.height);
        expect_refusal([&] { c.build(terrain); },
                       {c.function, std::to_string(c.width) + " x " + std::to_string(c.height), "3 x 3 height grid"});
        expect_held(terrain, before);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(cell(terrain.normal_grid(axis), 0, 0), 0.25);
            EXPECT_EQ(cell(terrain.normal_smooth_grid(axis), 0, 0), 0.5);
        }
    }
}

} // namespace
} // namespace qirno_test
