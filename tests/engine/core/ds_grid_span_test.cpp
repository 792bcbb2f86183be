// The cells of a grid kept between reads: taken afresh after every call that
// may move or free them, refused as ds_grid_real_cells refuses.

#include "engine/core/ds.hpp"
#include "engine/core/ds_grid_span.hpp"
#include "engine/core/error.hpp"
#include "engine/engine_shutdown.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gm::Value;

// Shutting the engine down on both sides gives each test a start without leftover grids, including
// those a case left undestroyed.
class GridCellsCache : public ::testing::Test {
protected:
    void SetUp() override { gm::engine_shutdown(); }
    void TearDown() override { gm::engine_shutdown(); }

    // w x h cells holding base + 10 x + y
    static gm::DsGrid make(int w, int h, double base) {
        gm::DsGrid g = gm::ds_grid_create(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) gm::ds_grid_set(g, x, y, Value(base + 10 * x + y));
        return g;
    }
};

TEST_F(GridCellsCache, EveryCallThatMovesOrFreesTheCellsIsSeen) {
    struct Case {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing and get both
        // grids as arguments.
        void (*run)(gm::DsGrid g, gm::DsGrid other);
        bool refused;
    };
    // The first five entries leave g holding only numbers, so the cache must answer again. The
    // others leave a cell that is no number, or no grid at all.
    const std::vector<Case> cases = {
        {"resize", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_resize(g, 3, 5); }, false},
        {"resize to the same size", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_resize(g, 3, 4); }, false},
        {"copy over it", [](gm::DsGrid g, gm::DsGrid o) { gm::ds_grid_copy(g, o); }, false},
        {"a clear with a number", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_clear(g, Value(7.0)); }, false},
        {"a string set, then a number over it",
         [](gm::DsGrid g, gm::DsGrid) {
             gm::ds_grid_set(g, 0, 0, Value("s"));
             gm::ds_grid_set(g, 0, 0, Value(1.0));
         },
         false},
        {"destroy", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_destroy(g); }, true},
        {"a string set", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_set(g, 0, 0, Value("s")); }, true},
        {"a struct set in a region",
         [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_set_region(g, 0, 0, 0, 0, Value::make_struct()); }, true},
        {"a clear with undefined", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_clear(g, Value()); }, true},
        {"a string copied in",
         [](gm::DsGrid g, gm::DsGrid o) {
             gm::ds_grid_set(o, 0, 0, Value("s"));
             gm::ds_grid_set_grid_region(g, o, 0, 0, 0, 0, 0, 0);
         },
         true},
        {"engine shutdown", [](gm::DsGrid, gm::DsGrid) { gm::engine_shutdown(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const gm::DsGrid g = make(3, 4, 0), other = make(3, 4, 100);
        gm::RealGridCellsCache cache;
        // The first read fills the cache, so that the call under test has something to make stale.
        // Cells lie column after column: index 5 is 1 * 4 + 1, cell (1, 1), which holds 11.
        ASSERT_EQ(cache.get(g).cells[5], 11.0);
        c.run(g, other);
        if (c.refused) {
            // The cleanup below is skipped here, since some of these cases have already freed the
            // grid. TearDown clears what remains.
            EXPECT_THROW(cache.get(g), gm::Error);
            continue;
        }
        const gm::RealGridCells& got = cache.get(g);
        const gm::RealGridCells now = gm::ds_grid_real_cells(g);
        // Comparing addresses, not just numbers, shows that the cache hands out the grid's present
        // storage.
        EXPECT_EQ(got.cells.data(), now.cells.data());
        EXPECT_EQ(got.cells.size(), now.cells.size());
        EXPECT_EQ(got.width, now.width);
        EXPECT_EQ(got.height, now.height);
        // Index height + 1 is cell (1, 1) at whatever height the call left: 6 after the resize to
        // 5 rows, 5 otherwise.
        EXPECT_EQ(got.cells[static_cast<std::size_t>(got.height + 1)], gm::ds_grid_get(g, 1, 1).as_real());
        gm::ds_grid_destroy(g);
        gm::ds_grid_destroy(other);
    }
}

TEST_F(GridCellsCache, NewNumbersAnotherGridAndARefusal) {
    const gm::DsGrid a = make(2, 3, 0), b = make(4, 1, 50);
    gm::RealGridCellsCache cache;
    EXPECT_EQ(cache.get(a).cells[4], 11.0);
    // numbers written through the grid keep its cells where they are
    gm::ds_grid_set(a, 1, 1, Value(5.5));
    // Only column 0 is raised, so cell (0, 2) at index 2 goes from 2 to 3, while (1, 1) at index 1
    // * 3 + 1 = 4 keeps its 5.5.
    gm::ds_grid_add_region(a, 0, 0, 0, 2, Value(1.0));
    EXPECT_EQ(cache.get(a).cells[4], 5.5);
    EXPECT_EQ(cache.get(a).cells[2], 3.0);

    EXPECT_EQ(cache.get(b).width, 4);
    // With one row the index equals the column, so cell (3, 0) holds 50 + 30 = 80. The same cache
    // must notice that it was asked for another grid.
    EXPECT_EQ(cache.get(b).cells[3], 80.0);
    EXPECT_EQ(cache.get(a).cells.data(), gm::ds_grid_real_cells(a).cells.data());

    // a grid that does not exist is refused and leaves the cache as it was
    EXPECT_THROW(cache.get(gm::DsGrid(-1)), gm::Error);
    EXPECT_EQ(cache.get(a).cells[4], 5.5);
    EXPECT_EQ(cache.get(a).height, 3);
}

} // namespace
