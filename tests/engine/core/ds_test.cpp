/*
 * Exercises the gm::ds_* containers (map, list, stack, grid) purely through their handles: each
 * test creates a container, changes it, reads it back and destroys it. Misses and reads past the
 * end of a map, list or stack give an undefined Value, while a grid read outside its cells throws
 * gm::Error. The map, list and stack tests also use a handle after its destroy and expect
 * gm::Error. Grid tests share a fixture that fills cells with numbers telling their own position
 * and frees those grids afterwards; a grid made directly with ds_grid_create is destroyed by the
 * test itself.
 */
#include "engine/core/ds.hpp"
#include "engine/core/error.hpp"

#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using gm::Value;

TEST(DsMap, KeyKindsAreDistinct) {
    gm::DsMap m = gm::ds_map_create();
    // Kept in a variable so the table can look up this very object. A second object also holding 3
    // must miss, since object keys go by identity and not by content.
    auto object = std::make_shared<int>(3);
    gm::ds_map_set(m, Value(1), Value("real one"));
    gm::ds_map_set(m, Value("1"), Value("string one"));
    gm::ds_map_set(m, Value::object(object), Value("object"));
    // A lookup that misses returns undefined, so an undefined found also means that ds_map_exists
    // must be false for the key.
    struct Case {
        const char* label;
        Value key;
        Value found;
    };
    // Keys match exactly: 1.000001 misses the key 1 here, although ds_list_find_index treats the
    // same two numbers as equal.
    const std::vector<Case> cases = {
        {"real 1", Value(1), Value("real one")},
        {"int64 1 is the real key", Value(std::int64_t(1)), Value("real one")},
        {"string \"1\"", Value("1"), Value("string one")},
        {"the object", Value::object(object), Value("object")},
        {"another object", Value::object(std::make_shared<int>(3)), Value()},
        {"a real near 1 is another key", Value(1.000001), Value()},
        {"absent string", Value("2"), Value()},
        {"undefined", Value(), Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Value found = gm::ds_map_find_value(m, c.key);
        EXPECT_EQ(found.is_undefined(), c.found.is_undefined());
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(gm::ds_map_exists(m, c.key), !c.found.is_undefined());
    }
    // Still three entries: none of the lookups above, misses included, inserted a key.
    EXPECT_EQ(gm::ds_map_size(m), 3);
    // Undefined is what find_first and find_next return at the end of a walk, so as a key it could
    // not be told from the end. NaN is unequal even to itself.
    EXPECT_THROW(gm::ds_map_set(m, Value(), Value(1)), gm::Error);
    EXPECT_THROW(gm::ds_map_set(m, Value(std::numeric_limits<double>::quiet_NaN()), Value(1)), gm::Error);
    gm::ds_map_destroy(m);
}

TEST(DsMap, SetAddDeleteAndWalk) {
    gm::DsMap m = gm::ds_map_create();
    EXPECT_TRUE(gm::ds_map_find_first(m).is_undefined());
    gm::ds_map_set(m, Value("b"), Value(2));
    gm::ds_map_set(m, Value("a"), Value(1));
    gm::ds_map_set(m, Value(5), Value(3));
    // Add refuses a key that is present and leaves its value at 1; set, below, replaces it with
    // 10.
    EXPECT_FALSE(gm::ds_map_add(m, Value("a"), Value(9)));
    EXPECT_EQ(gm::ds_map_find_value(m, Value("a")), Value(1));
    gm::ds_map_set(m, Value("a"), Value(10));
    EXPECT_EQ(gm::ds_map_find_value(m, Value("a")), Value(10));

    std::vector<std::string> walked;
    for (Value k = gm::ds_map_find_first(m); !k.is_undefined(); k = gm::ds_map_find_next(m, k)) {
        walked.push_back(gm::string(k));
    }
    // The walk follows key order, not insertion order: b, a, 5 went in, and the real comes out
    // first, then the strings sorted.
    EXPECT_EQ(walked, (std::vector<std::string>{"5", "a", "b"}));
    EXPECT_EQ(gm::ds_map_keys(m).size(), 3u);
    EXPECT_TRUE(gm::ds_map_find_next(m, Value("zzz")).is_undefined());

    gm::ds_map_delete(m, Value("a"));
    // Deleting an absent key is ignored, so the size drops from 3 to 2 only once.
    gm::ds_map_delete(m, Value("absent"));
    EXPECT_EQ(gm::ds_map_size(m), 2);
    gm::ds_map_clear(m);
    EXPECT_TRUE(gm::ds_map_empty(m));
    gm::ds_map_destroy(m);
    EXPECT_FALSE(gm::ds_map_is_map(m));
    EXPECT_THROW(gm::ds_map_find_value(m, Value("a")), gm::Error);
}

TEST(DsMap, AddedMapsAndListsGoWithTheirOwner) {
    gm::DsMap owner = gm::ds_map_create();
    gm::DsMap child = gm::ds_map_create();
    gm::DsList list = gm::ds_list_create();
    // The add_map and add_list calls hand ownership to the map: destroying owner must take child
    // and list with it, so the test never destroys those two itself.
    gm::ds_map_add_map(owner, Value("child"), child);
    gm::ds_map_add_list(owner, Value("list"), list);
    gm::ds_map_add_map(owner, Value("self"), owner); // destroyed once, not twice
    EXPECT_EQ(gm::ds_map_from_value(gm::ds_map_find_value(owner, Value("child"))), child);
    gm::ds_map_destroy(owner);
    EXPECT_FALSE(gm::ds_map_is_map(child));
    EXPECT_FALSE(gm::ds_list_exists(list));
}

TEST(DsList, Operations) {
    gm::DsList l = gm::ds_list_create();
    EXPECT_TRUE(gm::ds_list_empty(l));
    gm::ds_list_add(l, Value(1));
    gm::ds_list_add(l, Value("two"));
    // Inserting at 0 shifts the rest up, giving 0, 1, "two".
    gm::ds_list_insert(l, 0, Value(0));
    EXPECT_EQ(gm::ds_list_size(l), 3);
    EXPECT_EQ(gm::ds_list_find_value(l, 1), Value(1));
    EXPECT_TRUE(gm::ds_list_find_value(l, 3).is_undefined());
    EXPECT_TRUE(gm::ds_list_find_value(l, -1).is_undefined());
    EXPECT_EQ(gm::ds_list_find_index(l, Value("two")), 2);
    EXPECT_EQ(gm::ds_list_find_index(l, Value(1.000001)), 1); // engine equality
    EXPECT_EQ(gm::ds_list_find_index(l, Value("absent")), -1);
    // Insert does not grow the list to reach its position: 5 is past the end of a list of 3 and
    // throws, whereas set at 4, next, extends it.
    EXPECT_THROW(gm::ds_list_insert(l, 5, Value(0)), gm::Error);
    // Index 3 did not exist either and is filled with 0, so the size goes from 3 to 5.
    gm::ds_list_set(l, 4, Value(4));
    EXPECT_EQ(gm::ds_list_size(l), 5);
    EXPECT_EQ(gm::ds_list_find_value(l, 3), Value(0));
    gm::ds_list_delete(l, 0);
    // An index past the end is ignored. After the first delete the list is 1, "two", 0, 4.
    gm::ds_list_delete(l, 99);
    EXPECT_EQ(gm::ds_list_find_value(l, 0), Value(1));
    gm::ds_list_clear(l);
    EXPECT_EQ(gm::ds_list_size(l), 0);
    gm::ds_list_destroy(l);
    EXPECT_THROW(gm::ds_list_add(l, Value(1)), gm::Error);
}

TEST(DsStack, LastInFirstOut) {
    gm::DsStack s = gm::ds_stack_create();
    EXPECT_TRUE(gm::ds_stack_empty(s));
    // Popping an empty stack is no error; only a destroyed handle throws.
    EXPECT_TRUE(gm::ds_stack_pop(s).is_undefined());
    gm::ds_stack_push(s, Value(1));
    gm::ds_stack_push(s, Value(2));
    // Top leaves the value in place, which the size of 2 and the next pop confirm.
    EXPECT_EQ(gm::ds_stack_top(s), Value(2));
    EXPECT_EQ(gm::ds_stack_size(s), 2);
    EXPECT_EQ(gm::ds_stack_pop(s), Value(2));
    EXPECT_EQ(gm::ds_stack_pop(s), Value(1));
    EXPECT_TRUE(gm::ds_stack_empty(s));
    gm::ds_stack_destroy(s);
    EXPECT_THROW(gm::ds_stack_push(s, Value(1)), gm::Error);
}

// A grid of w x h whose cell (x, y) holds 10 * x + y.
class DsGridTest : public ::testing::Test {
protected:
    // Cell values are unique only while h is at most 10: with more rows, (0, 10) and (1, 0) would
    // both hold 10.
    gm::DsGrid numbered(int w, int h) {
        gm::DsGrid g = gm::ds_grid_create(w, h);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                gm::ds_grid_set(g, x, y, Value(10 * x + y));
            }
        }
        grids_.push_back(g);
        return g;
    }
    double at(gm::DsGrid g, double x, double y) { return gm::ds_grid_get(g, x, y).as_real(); }
    // Runs even when a fatal assertion ends the test early, so grids from numbered() need no
    // destroy in the test body.
    void TearDown() override {
        for (gm::DsGrid g : grids_) {
            gm::ds_grid_destroy(g);
        }
    }

private:
    std::vector<gm::DsGrid> grids_;
};

TEST_F(DsGridTest, CellsStartAtZeroAndIndicesTruncate) {
    gm::DsGrid g = numbered(3, 2);
    EXPECT_EQ(gm::ds_grid_width(g), 3);
    EXPECT_EQ(gm::ds_grid_height(g), 2);
    // Coordinates drop their fraction rather than round: (2.9, 1.5) reads cell (2, 1), which holds
    // 21.
    EXPECT_EQ(at(g, 2.9, 1.5), 21);
    gm::DsGrid fresh = gm::ds_grid_create(2, 2);
    EXPECT_EQ(gm::ds_grid_get(fresh, 1, 1), Value(0));
    gm::ds_grid_destroy(fresh);
}

TEST_F(DsGridTest, OutOfRangeReadThrowsAndWriteIsSkippedAndReported) {
    gm::DsGrid g = numbered(3, 2);
    // Each pair lies one step past a different edge of the 3 x 2 grid.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_THROW(gm::ds_grid_get(g, x, y), gm::Error);
        // Made anew for each pair and after the read, so the one line counted belongs to the
        // write.
        qirno_test::DebugCapture capture;
        gm::ds_grid_set(g, x, y, Value(99));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find("outside"), std::string::npos);
    }
    // The sum is still 63, so none of the 99s landed in a cell.
    EXPECT_EQ(gm::ds_grid_get_sum(g, 0, 0, 2, 1), 0 + 1 + 10 + 11 + 20 + 21);
    EXPECT_THROW(gm::ds_grid_get(g, std::numeric_limits<double>::quiet_NaN(), 0), gm::Error);
    EXPECT_THROW(gm::ds_grid_create(-1, 2), gm::Error);
}

TEST_F(DsGridTest, RegionsAreOrderedAndClipped) {
    struct Case {
        const char* label;
        double x1, y1, x2, y2;
        double sum; // of the region after adding 100 to it, minus the untouched total
    };
    // Corners are inclusive, so each expected sum is 100 times the cells touched. Rows 0 to -1 are
    // ordered as -1 to 0, row -1 is clipped away and the three cells of row 0 give 300.
    const std::vector<Case> cases = {
        {"inside", 0, 0, 1, 0, 200},
        {"corners in reverse order", 1, 0, 0, 0, 200},
        {"row 0 to row -1 touches row 0", 0, 0, 2, -1, 300},
        {"past every edge covers the grid", -5, -5, 9, 9, 600},
        {"a column past the last touches nothing", 3, 0, 3, 1, 0},
        {"rows wholly above row 0 touch nothing", 0, -3, 2, -1, 0},
        {"a region straddling the right edge keeps its inside", 2, 1, 7, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh grid per case keeps the additions from piling up.
        gm::DsGrid g = numbered(3, 2);
        double before = gm::ds_grid_get_sum(g, 0, 0, 2, 1);
        gm::ds_grid_add_region(g, c.x1, c.y1, c.x2, c.y2, Value(100));
        EXPECT_EQ(gm::ds_grid_get_sum(g, 0, 0, 2, 1) - before, c.sum);
    }
}

TEST_F(DsGridTest, RegionArithmetic) {
    gm::DsGrid g = numbered(3, 2);
    gm::ds_grid_set_region(g, 0, 0, 0, 1, Value(true));
    // Only row 0 is doubled: (0, 0) goes from true to 2 and (2, 0) from 20 to 40, while (0, 1)
    // stays true and reads as 1.
    gm::ds_grid_multiply_region(g, 0, 0, 2, 0, Value(2)); // true counts as 1
    EXPECT_EQ(at(g, 0, 0), 2);
    EXPECT_EQ(at(g, 0, 1), 1);
    EXPECT_EQ(at(g, 2, 0), 40);
    gm::ds_grid_set(g, 1, 1, Value("a"));
    // Adding joins two strings, but multiplying a string has no meaning and throws.
    gm::ds_grid_add(g, 1, 1, Value("b"));
    EXPECT_EQ(gm::ds_grid_get(g, 1, 1), Value("ab"));
    EXPECT_THROW(gm::ds_grid_multiply(g, 1, 1, Value(2)), gm::Error);
    gm::ds_grid_clear(g, Value(7));
    EXPECT_EQ(gm::ds_grid_get_mean(g, 0, 0, 2, 1), 7);
}

TEST_F(DsGridTest, GridRegionsCopyAddMultiplyWithinOneGrid) {
    gm::DsGrid g = numbered(4, 1);                       // 0 10 20 30
    // Source and destination share cells 1 and 2. Copying left to right in place would smear the
    // first 0 over the whole row; the right result is 0 0 10 20.
    gm::ds_grid_set_grid_region(g, g, 0, 0, 2, 0, 1, 0); // overlapping shift right
    EXPECT_EQ(at(g, 0, 0), 0);
    EXPECT_EQ(at(g, 1, 0), 0);
    EXPECT_EQ(at(g, 2, 0), 10);
    EXPECT_EQ(at(g, 3, 0), 20);

    gm::DsGrid p = numbered(2, 3); // columns (0 1 2) and (10 11 12)
    gm::DsGrid c = gm::ds_grid_create(1, 3);
    // c takes column 1 of p (10 11 12), is multiplied by column 0 to 0 11 24, and is then added to
    // column 0 of p, which becomes 0 12 26.
    gm::ds_grid_set_grid_region(c, p, 1, 0, 1, 2, 0, 0);
    gm::ds_grid_multiply_grid_region(c, p, 0, 0, 0, 2, 0, 0);
    gm::ds_grid_add_grid_region(p, c, 0, 0, 0, 2, 0, 0);
    EXPECT_EQ(at(p, 0, 0), 0 + 10 * 0);
    EXPECT_EQ(at(p, 0, 2), 2 + 12 * 2);
    // the part that falls outside the destination is skipped
    gm::ds_grid_set_grid_region(c, p, 0, 0, 1, 2, 0, 1);
    // The source lands one row down, so p(0, 1), now 12, reaches c(0, 2); its second column and
    // last row fall outside c.
    EXPECT_EQ(at(c, 0, 2), at(p, 0, 1));
    gm::ds_grid_destroy(c);
}

TEST_F(DsGridTest, MeanOverTheCellsInsideOnly) {
    gm::DsGrid g = numbered(3, 3);
    struct Case {
        const char* label;
        double x, y, mean;
    };
    // The divisor is the number of cells inside the grid, not the nine asked for: the corner gives
    // 22 / 4 = 5.5.
    const std::vector<Case> cases = {
        {"corner: 4 cells", 0, 0, (0 + 1 + 10 + 11) / 4.0},
        {"edge: 6 cells", 1, 0, (0 + 1 + 10 + 11 + 20 + 21) / 6.0},
        {"centre: 9 cells", 1, 1, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(gm::ds_grid_get_mean(g, c.x - 1, c.y - 1, c.x + 1, c.y + 1), c.mean);
    }
    EXPECT_EQ(gm::ds_grid_get_max(g, 0, 0, 2, 2), 22);
    EXPECT_EQ(gm::ds_grid_get_min(g, 1, 1, 2, 2), 11);
}

TEST_F(DsGridTest, ResizeKeepsCellsAndCopyTakesTheSize) {
    gm::DsGrid g = numbered(2, 2);
    // Going from 2 x 2 to 3 x 1 drops row 1, keeps row 0 and fills the new column with 0.
    gm::ds_grid_resize(g, 3, 1);
    EXPECT_EQ(gm::ds_grid_width(g), 3);
    EXPECT_EQ(gm::ds_grid_height(g), 1);
    EXPECT_EQ(at(g, 1, 0), 10);
    EXPECT_EQ(at(g, 2, 0), 0);
    gm::DsGrid d = numbered(1, 1);
    gm::ds_grid_copy(d, g);
    EXPECT_EQ(gm::ds_grid_width(d), 3);
    EXPECT_EQ(at(d, 1, 0), 10);
}

} // namespace
