// Queries follow the height grid when it is changed through its handle
// between two queries, as a tool or another holder of the handle may.
#include "terrain_fixture.hpp"

#include "engine/core/error.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <functional>
#include <string>

namespace qirno_test {
namespace {

using HeldHeights = TerrainTest;

TEST_F(HeldHeights, QueriesFollowTheGridThroughItsHandle) {
    QIRNO_Terrain terrain;
    set_heights(terrain, 2, 2, [](int i, int j) { return 10.0 * i + j; });
    EXPECT_NEAR(*terrain.get_height(1, 0.5), 10.5, 1e-12);

    // larger, every cell rewritten: the old cells are freed
    set_heights(terrain, 3, 3, [](int i, int j) { return 100.0 * i + j; });
    EXPECT_NEAR(*terrain.get_height(2, 0.5), 200.5, 1e-12);
    // one number written in place
    gm::ds_grid_set(terrain.height_grid(), 2, 0, 300.0);
    EXPECT_NEAR(*terrain.get_height(2, 0), 300, 1e-12);
    // copied over from another grid of another size
    const gm::DsGrid other = gm::ds_grid_create(1, 1);
    gm::ds_grid_set(other, 0, 0, 7.0);
    gm::ds_grid_copy(terrain.height_grid(), other);
    gm::ds_grid_destroy(other);
    EXPECT_NEAR(*terrain.get_height(2, 2), 7, 1e-12);
    expect_near_vec(*terrain.get_normal(2, 2), QIRNO_Vec3(0, 0, 1));

    // gone: refused, not read
    gm::ds_grid_destroy(terrain.height_grid());
    EXPECT_THROW(terrain.get_height(1, 1), gm::Error);
    EXPECT_THROW(terrain.get_normal(1, 1), gm::Error);
    EXPECT_FALSE(terrain.get_height(-5, 1).has_value());
}

// Emptied through its handle: a query that would read a cell is refused by
// name, and one outside the area reads nothing and answers nothing.
TEST_F(HeldHeights, QueriesOnAnEmptiedGridAreRefusedNotRead) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {0, 3}}) {
        const std::string shape = std::to_string(w) + " x " + std::to_string(h);
        SCOPED_TRACE(shape);
        QIRNO_Terrain terrain;
        set_heights(terrain, 2, 2, [](int i, int j) { return 10.0 * i + j; });
        EXPECT_NEAR(*terrain.get_height(1, 1), 11, 1e-12);
        gm::ds_grid_resize(terrain.height_grid(), w, h);
        gm::ds_grid_resize(terrain.splatmap_grid(), w, h);
        // the random position asks get_height
        const struct {
            const char* label;
            const char* function;
            const char* grid;
            std::function<void()> query;
        } queries[] = {
            {"get_height", "get_height", "height", [&] { terrain.get_height(1, 1); }},
            {"get_normal", "get_normal", "height", [&] { terrain.get_normal(0, 2); }},
            {"get_random_position", "get_height", "height", [&] { terrain.get_random_position(); }},
            {"get_height_index", "get_height_index", "height", [&] { terrain.get_height_index(0, 0); }},
            {"get_layer", "get_layer", "layer index", [&] { terrain.get_layer(1, 1); }},
        };
        for (const auto& q : queries) {
            SCOPED_TRACE(q.label);
            expect_refusal(q.query, {std::string("QIRNO_Terrain.") + q.function,
                                     "the " + std::string(q.grid) + " grid is empty", "(" + shape + " cells)"});
        }
        EXPECT_FALSE(terrain.get_height(-5, 1).has_value());
        EXPECT_FALSE(terrain.get_normal(1, 2.5).has_value());
        EXPECT_FALSE(terrain.get_layer(3, 0).has_value());
    }

    // every builder takes a field of no cells, and the mesh is empty
    QIRNO_Terrain empty;
    set_heights(empty, 0, 0, [](int, int) { return 0.0; });
    empty.smooth_height().build_normals().build_smooth_normals().build_mesh();
    EXPECT_EQ(gm::vertex_get_number(empty.VertexBuffer), 0);
}

} // namespace
} // namespace qirno_test
