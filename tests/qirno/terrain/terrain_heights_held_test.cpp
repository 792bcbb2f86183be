// Queries follow the height grid when it is changed through its handle
// between two queries, as a tool or another holder of the handle may.
#include "terrain_fixture.hpp"

#include "engine/core/error.hpp"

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

} // namespace
} // namespace qirno_test
