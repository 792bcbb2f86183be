// Grids in both of their forms (plain reals, and Values once a cell holds
// another kind), the moves between them, region operations against a plain
// model of their rules, and the real view.

#include "engine/core/ds.hpp"
#include "engine/core/ds_grid_span.hpp"
#include "engine/core/ds_grid_view.hpp"
#include "engine/core/error.hpp"
#include "engine/engine_shutdown.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace {

using gm::Value;

// ---- a plain model of the region rules ------------------------------------
//
// Row by row, written from the rules rather than from the engine's code:
// corners ordered and intersected with the grid, the clipped source's first
// cell placed at (xpos, ypos), targets outside the destination skipped, the
// source read whole before anything is written.

struct Model {
    int w = 0, h = 0;
    std::vector<double> cells; // y * w + x
    // Cells lie row after row here, while the engine's spans run column after column. There is no
    // bounds check, so callers clip their coordinates first.
    double& at(int x, int y) { return cells[static_cast<std::size_t>(y * w + x)]; }
    double at(int x, int y) const { return cells[static_cast<std::size_t>(y * w + x)]; }
};

// Equal, or both NaN (long runs of products can overflow to infinities).
bool same_real(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Both corners are inclusive: x1 == x2 is one column wide, and only a far corner before the near
// one means no cells.
struct Span {
    int x1, y1, x2, y2;
    bool empty() const { return x2 < x1 || y2 < y1; }
};

// Orders each pair of corners, then cuts them to the grid. On a 4 x 5 grid the corners (6, -2) and
// (2, 1) become columns 2 to 3 and rows 0 to 1. Columns 5 to 9 become 5 to 3, which Span::empty()
// reports as nothing.
Span model_clip(const Model& m, int x1, int y1, int x2, int y2) {
    return {std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0), std::min(std::max(x1, x2), m.w - 1),
            std::min(std::max(y1, y2), m.h - 1)};
}

// The order counts: the random test casts step % 3 to an Op, so the values have to remain 0 to 2.
enum class Op { Set, Add, Multiply };

double model_apply(Op op, double cell, double v) { return op == Op::Set ? v : op == Op::Add ? cell + v : cell * v; }

void model_region(Model& m, Op op, int x1, int y1, int x2, int y2, double v) {
    const Span s = model_clip(m, x1, y1, x2, y2);
    for (int y = s.y1; !s.empty() && y <= s.y2; ++y)
        for (int x = s.x1; x <= s.x2; ++x) m.at(x, y) = model_apply(op, m.at(x, y), v);
}

// d and src may be the same Model, as in the random test when a grid is copied onto itself. The
// full copy taken below keeps later reads from seeing cells already written.
void model_grid_region(Model& d, const Model& src, Op op, int x1, int y1, int x2, int y2, int xpos, int ypos) {
    const Span s = model_clip(src, x1, y1, x2, y2);
    if (s.empty())
        return;
    const Model copy = src;
    for (int y = s.y1; y <= s.y2; ++y) {
        for (int x = s.x1; x <= s.x2; ++x) {
            // Offsets are counted from the clipped corner, not the given one. With x1 = -2 and
            // xpos = 3, source column 0 lands on column 3 and not on 5.
            const int tx = xpos + x - s.x1, ty = ypos + y - s.y1;
            if (tx >= 0 && ty >= 0 && tx < d.w && ty < d.h)
                d.at(tx, ty) = model_apply(op, d.at(tx, ty), copy.at(x, y));
        }
    }
}

// A region without cells has a mean of 0, which also avoids dividing by zero.
double model_mean(const Model& m, int x1, int y1, int x2, int y2) {
    const Span s = model_clip(m, x1, y1, x2, y2);
    double sum = 0;
    int n = 0;
    for (int y = s.y1; !s.empty() && y <= s.y2; ++y)
        for (int x = s.x1; x <= s.x2; ++x, ++n) sum += m.at(x, y);
    return n ? sum / n : 0.0;
}

// ---- fixtures -------------------------------------------------------------

class GridForms : public ::testing::Test {
protected:
    // A w x h grid numbered 10 * x + y. `boxed` adds one more column holding
    // a string, outside every region the tests touch, so that the grid is
    // kept as Values while the cells under test are the same numbers.
    gm::DsGrid make(int w, int h, bool boxed) {
        gm::DsGrid g = gm::ds_grid_create(w + (boxed ? 1 : 0), h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) gm::ds_grid_set(g, x, y, Value(10 * x + y));
        // Only row 0 of the extra column gets the string. Its other rows keep the 0 they were
        // created with, and the statistics test counts those as numbers.
        if (boxed)
            gm::ds_grid_set(g, w, 0, Value("boxed"));
        grids_.push_back(g);
        return g;
    }
    static Model model(int w, int h) {
        Model m{w, h, std::vector<double>(static_cast<std::size_t>(w * h))};
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) m.at(x, y) = 10 * x + y;
        return m;
    }
    // Compares only the model's cells, so the string column of a boxed grid is never looked at. An
    // ASSERT here ends just this helper; a caller that must stop as well wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    static void expect_cells(gm::DsGrid g, const Model& m) {
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                const Value cell = gm::ds_grid_get(g, x, y);
                ASSERT_TRUE(cell.is_real()) << "cell (" << x << ", " << y << ")";
                // the same sums in the same order on both sides: exact
                ASSERT_TRUE(same_real(cell.as_real(), m.at(x, y)))
                    << "cell (" << x << ", " << y << "): " << cell.as_real() << " against " << m.at(x, y);
            }
    }
    // Some tests destroy a grid from make() themselves or shut the engine down, so this relies on
    // ds_grid_destroy accepting a handle whose grid is already gone.
    void TearDown() override {
        for (gm::DsGrid g : grids_) gm::ds_grid_destroy(g);
    }

private:
    std::vector<gm::DsGrid> grids_;
};

// ---- what a cell keeps -----------------------------------------------------

TEST_F(GridForms, EachKindOfValueReadsBackAndDecidesTheForm) {
    struct Case {
        const char* label;
        Value written;
        Value read;
        bool staysReal;
    };
    // 2^53 + 1 is the first whole number a double cannot hold. Stored as a real it would round to
    // 2^53.
    const std::int64_t huge = (std::int64_t(1) << 53) + 1;
    // One array serves as both the written and the expected value, because a second array with
    // equal contents would be another identity.
    const Value array = Value::array({Value(1)});
    const std::vector<Case> cases = {
        {"real", Value(2.5), Value(2.5), true},
        {"true as 1", Value(true), Value(1.0), true},
        {"false as 0", Value(false), Value(0.0), true},
        {"packed int64 below 2^32", Value(std::int64_t(4294967295)), Value(4294967295.0), true},
        {"negative int64", Value(std::int64_t(-7)), Value(-7.0), true},
        {"int64 beyond 2^53 kept exact", Value(huge), Value(huge), false},
        {"NaN is a real", Value(std::nan("")), Value(std::nan("")), true},
        {"string", Value("text"), Value("text"), false},
        {"array, by identity", array, array, false},
        {"undefined", Value(), Value(), false},
        {"pointer_null", Value(gm::pointer_null), Value(gm::pointer_null), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::DsGrid g = make(2, 2, false);
        // Taken before the write, so that its validity afterwards tells whether the write moved
        // the grid out of its form of reals.
        gm::RealGridView before = gm::ds_grid_real_view(g);
        gm::ds_grid_set(g, 1, 1, c.written);
        const Value read = gm::ds_grid_get(g, 1, 1);
        EXPECT_EQ(read.kind(), c.read.kind());
        // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct read.
        if (c.read.is_real() && std::isnan(c.read.as_real())) {
            EXPECT_TRUE(std::isnan(read.as_real()));
        } else {
            EXPECT_EQ(read, c.read);
        }
        // Of these cases only the one beyond 2^53 reads back as an int64. The integers are
        // compared directly, so a rounding to 2^53 would show.
        if (read.is_int64()) {
            EXPECT_EQ(read.as_int64(), huge);
        }
        EXPECT_EQ(before.valid(), c.staysReal);
        EXPECT_EQ(gm::ds_grid_get(g, 0, 1), Value(1)); // the other cells are untouched
        if (c.staysReal) {
            EXPECT_NO_THROW(gm::ds_grid_real_view(g));
        } else {
            EXPECT_THROW(gm::ds_grid_real_view(g), gm::Error);
        }
    }
}

// The grid is already kept as Values here, so bools and small integers could be stored as they
// are. They must still read back as reals, as they do from a grid of reals.
TEST_F(GridForms, TheSameKindsReadBackTheSameFromAGridOfValues) {
    gm::DsGrid g = make(2, 2, true);
    gm::ds_grid_set(g, 0, 0, Value(true));
    gm::ds_grid_set(g, 1, 0, Value(std::int64_t(-7)));
    // Covers row 1 of columns 0 and 1 and stops short of column 2, where the string sits.
    gm::ds_grid_set_region(g, 0, 1, 1, 1, Value(false));
    for (auto [x, y, v] : std::vector<std::tuple<int, int, double>>{{0, 0, 1}, {1, 0, -7}, {0, 1, 0}, {1, 1, 0}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const Value cell = gm::ds_grid_get(g, x, y);
        EXPECT_TRUE(cell.is_real());
        EXPECT_EQ(cell.as_real(), v);
    }
}

// ---- the move to Values and back -------------------------------------------

TEST_F(GridForms, AStringMovesTheGridToValuesAndANumberOverItLetsTheViewBack) {
    gm::DsGrid g = make(3, 4, false);
    gm::ds_grid_add_region(g, 0, 0, 2, 3, Value(0.5)); // 10x + y + 0.5
    gm::RealGridView view = gm::ds_grid_real_view(g);
    EXPECT_EQ(view.at(2, 3), 23.5);

    gm::ds_grid_set(g, 1, 2, Value("s"));
    EXPECT_FALSE(view.valid());
    EXPECT_THROW(view.column(0), gm::Error);
    EXPECT_THROW(view.at(0, 0), gm::Error);
    // The message has to name both the cell and the kind found there, so the error is caught and
    // its text searched.
    try {
        gm::ds_grid_real_view(g);
        ADD_FAILURE() << "a view of a grid holding a string";
    } catch (const gm::Error& e) {
        EXPECT_NE(std::string(e.what()).find("cell (1, 2)"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("string"), std::string::npos) << e.what();
    }

    // region operations across the move: the numbers carry on as before
    gm::ds_grid_multiply_region(g, 0, 0, 0, 3, Value(2));
    gm::ds_grid_add_grid_region(g, g, 2, 0, 2, 3, 0, 0);
    EXPECT_EQ(gm::ds_grid_get(g, 0, 3), Value(2 * 3.5 + 23.5));
    EXPECT_EQ(gm::ds_grid_get(g, 1, 2), Value("s"));
    // Adding a string to a cell that holds a string joins the two.
    gm::ds_grid_add(g, 1, 2, Value("t"));
    EXPECT_EQ(gm::ds_grid_get(g, 1, 2), Value("st"));

    // a number over the last string: the grid can be read as reals again
    gm::ds_grid_set(g, 1, 2, Value(std::int64_t(5)));
    gm::RealGridView again = gm::ds_grid_real_view(g);
    EXPECT_EQ(again.at(1, 2), 5);
    EXPECT_EQ(again.at(0, 3), 2 * 3.5 + 23.5);
    // Column 1 was in neither region operation, so 10 + 3 + 0.5 has to come through both moves
    // unchanged.
    EXPECT_EQ(again.at(1, 3), 13.5);

    // a clear with a string and a clear with a number
    gm::ds_grid_clear(g, Value("x"));
    EXPECT_FALSE(again.valid());
    EXPECT_EQ(gm::ds_grid_get(g, 2, 3), Value("x"));
    // false is stored as 0, so no cell holds another kind and a new view is granted. The old view
    // stays invalid.
    gm::ds_grid_clear(g, Value(false));
    EXPECT_EQ(gm::ds_grid_real_view(g).at(2, 3), 0);
}

TEST_F(GridForms, ARefusedOperationChangesNothing) {
    struct Case {
        const char* label;
        bool boxedTarget; // the target grid already holds a string
        void (*run)(gm::DsGrid target, gm::DsGrid other);
    };
    // Where a string sits in a region, it is in column 3, after columns of plain numbers. An
    // operation that checked cells only as it reached them could have changed some before it
    // failed.
    const std::vector<Case> cases = {
        {"add a string to reals", false,
         [](gm::DsGrid t, gm::DsGrid) { gm::ds_grid_add_region(t, 0, 0, 2, 1, Value("a")); }},
        {"multiply reals by an array", false,
         [](gm::DsGrid t, gm::DsGrid) { gm::ds_grid_multiply_region(t, 0, 0, 2, 1, Value::array()); }},
        {"multiply a region holding a string", true,
         [](gm::DsGrid t, gm::DsGrid) { gm::ds_grid_multiply_region(t, 0, 0, 3, 1, Value(2)); }},
        {"add a number to a region holding a string", true,
         [](gm::DsGrid t, gm::DsGrid) { gm::ds_grid_add_region(t, 0, 0, 3, 0, Value(2)); }},
        {"add a source holding a string into reals", false,
         [](gm::DsGrid t, gm::DsGrid o) { gm::ds_grid_add_grid_region(t, o, 1, 0, 3, 1, 0, 0); }},
        {"multiply by a source holding a string", true,
         [](gm::DsGrid t, gm::DsGrid o) { gm::ds_grid_multiply_grid_region(t, o, 0, 0, 3, 1, 0, 0); }},
        {"add a string over a number", false, [](gm::DsGrid t, gm::DsGrid) { gm::ds_grid_add(t, 1, 1, Value("a")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::DsGrid target = make(3, 2, c.boxedTarget);
        gm::DsGrid other = make(3, 2, true); // column 3 holds a string
        std::vector<Value> before;
        // Loops to the grid's real width, so a boxed target's string column is compared too.
        for (int x = 0; x < gm::ds_grid_width(target); ++x)
            for (int y = 0; y < 2; ++y) before.push_back(gm::ds_grid_get(target, x, y));
        // A boxed target would refuse a view, so the pointer stays null for it and the check at
        // the end is skipped.
        std::unique_ptr<gm::RealGridView> view;
        if (!c.boxedTarget)
            view = std::make_unique<gm::RealGridView>(gm::ds_grid_real_view(target));
        EXPECT_THROW(c.run(target, other), gm::Error);
        std::size_t k = 0;
        for (int x = 0; x < gm::ds_grid_width(target); ++x)
            for (int y = 0; y < 2; ++y) EXPECT_EQ(gm::ds_grid_get(target, x, y), before[k++]);
        if (view) {
            EXPECT_TRUE(view->valid()) << "a refused operation kept the grid as reals";
        }
    }
}

// ---- region operations against the model -----------------------------------

TEST_F(GridForms, RegionOperationsFollowTheRulesInBothForms) {
    // random regions over a 7 x 9 grid and a 4 x 5 one, corners from -3 to
    // 10 (in any order, past every edge), grid regions between the two
    // grids and within each, in every direction; every operation checked on
    // both forms against the model
    constexpr int W = 7, H = 9, w = 4, h = 5;
    for (bool boxed : {false, true}) {
        SCOPED_TRACE(boxed ? "values" : "reals");
        gm::DsGrid a = make(W, H, boxed), b = make(w, h, boxed);
        Model ma = model(W, H), mb = model(w, h);
        // The fixed seed repeats the same draws on each run, so a failing step number can be
        // reproduced.
        std::mt19937 rng(21);
        auto coord = [&] { return std::uniform_int_distribution<int>(-3, 10)(rng); };
        // Halves from -2 to 2, which a double holds exactly.
        auto amount = [&] { return std::uniform_int_distribution<int>(-4, 4)(rng) * 0.5; };
        for (int step = 0; step < 400; ++step) {
            // Declarators in one declaration are initialised from left to right, so the order of
            // the draws is fixed. As arguments of a single call their order would be open.
            const int x1 = coord(), y1 = coord(), x2 = coord(), y2 = coord(), xp = coord(), yp = coord();
            // The operation goes by step % 3 and the kind of region by step % 2, so six steps in a
            // row meet all six pairings.
            const Op op = static_cast<Op>(step % 3);
            const int pick = static_cast<int>(rng() % 4); // a<-a, a<-b, b<-a, b<-b
            gm::DsGrid dest = pick < 2 ? a : b, src = pick % 2 == 0 ? a : b;
            Model& md = pick < 2 ? ma : mb;
            const Model& ms = pick % 2 == 0 ? ma : mb;
            SCOPED_TRACE("step " + std::to_string(step));
            // the form of Values keeps its string one column past the cells
            // under test: a step that would touch that column is left to
            // the form of reals
            const Span s = model_clip(ms, x1, y1, x2, y2);
            if (step % 2 == 0) {
                // Tests the larger corner before clipping, since the boxed grid is one column
                // wider than its model. Skipping happens before either side changes, so grid and
                // model stay in step.
                if (boxed && std::max(x1, x2) >= md.w)
                    continue;
                const double v = amount();
                if (op == Op::Set)
                    gm::ds_grid_set_region(dest, x1, y1, x2, y2, Value(v));
                else if (op == Op::Add)
                    gm::ds_grid_add_region(dest, x1, y1, x2, y2, Value(v));
                else
                    gm::ds_grid_multiply_region(dest, x1, y1, x2, y2, Value(v));
                model_region(md, op, x1, y1, x2, y2, v);
            } else {
                // The string can be met in two ways: read as part of the source, or written over
                // by the target. With a 4-column destination, source columns 1 to 3 placed at xp =
                // 2 would end on column 2 + 3 - 1 = 4, the string's own.
                if (boxed && (std::max(x1, x2) >= ms.w || (!s.empty() && xp + s.x2 - s.x1 >= md.w)))
                    continue;
                if (op == Op::Set)
                    gm::ds_grid_set_grid_region(dest, src, x1, y1, x2, y2, xp, yp);
                else if (op == Op::Add)
                    gm::ds_grid_add_grid_region(dest, src, x1, y1, x2, y2, xp, yp);
                else
                    gm::ds_grid_multiply_grid_region(dest, src, x1, y1, x2, y2, xp, yp);
                model_grid_region(md, ms, op, x1, y1, x2, y2, xp, yp);
            }
            // Both grids are compared after each step, so a stray write into the one that was not
            // the target is caught as well.
            ASSERT_NO_FATAL_FAILURE(expect_cells(a, ma));
            ASSERT_NO_FATAL_FAILURE(expect_cells(b, mb));
            // Capping at column 6 keeps the mean of a boxed grid away from its extra column 7.
            // Corners 8 and 9 both become 6, so the last column is measured, and the model gets
            // the same corners.
            const int mx1 = std::min(x1, W - 1), mx2 = std::min(x2, W - 1);
            // summed column by column there and row by row here: a few ulps
            const double mean = gm::ds_grid_get_mean(a, mx1, y1, mx2, y2), expected = model_mean(ma, mx1, y1, mx2, y2);
            // same_real is needed for infinities and NaN: their difference is NaN, which would
            // fail the tolerance check even when both sides agree.
            ASSERT_TRUE(same_real(mean, expected) || std::fabs(mean - expected) <= 1e-12 * std::fabs(expected))
                << mean << " against " << expected;
        }
    }
}

TEST_F(GridForms, AGridRegionOntoItselfReadsTheSourceBeforeWriting) {
    // a 4 x 4 grid numbered 10x + y; each case shifts a block within it
    struct Case {
        const char* label;
        int x1, y1, x2, y2, xpos, ypos;
    };
    // The shifts go in several directions because no single loop order suits them all. Copied left
    // to right in place, "right by one" would overwrite column 1 before it was read for column 2,
    // while "left by one" would come out right.
    const std::vector<Case> cases = {
        {"right by one", 0, 0, 2, 3, 1, 0},
        {"left by one", 1, 0, 3, 3, 0, 0},
        {"down by one", 0, 0, 3, 2, 0, 1},
        {"up by one", 0, 1, 3, 3, 0, 0},
        {"down and right", 0, 0, 2, 2, 1, 1},
        {"up and left", 1, 1, 3, 3, 0, 0},
        {"down and left", 1, 0, 3, 2, 0, 1},
        {"onto itself", 0, 0, 3, 3, 0, 0},
        {"the last row over row 1", 0, 3, 3, 3, 0, 1},
        {"columns 0-1 onto 2-3", 0, 0, 1, 3, 2, 0},
    };
    for (bool boxed : {false, true}) {
        for (const auto& c : cases) {
            for (Op op : {Op::Set, Op::Add, Op::Multiply}) {
                SCOPED_TRACE(std::string(c.label) + (boxed ? ", values" : ", reals") + ", op " +
                             std::to_string(static_cast<int>(op)));
                gm::DsGrid g = make(4, 4, boxed);
                Model m = model(4, 4);
                if (op == Op::Set)
                    gm::ds_grid_set_grid_region(g, g, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
                else if (op == Op::Add)
                    gm::ds_grid_add_grid_region(g, g, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
                else
                    gm::ds_grid_multiply_grid_region(g, g, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
                model_grid_region(m, Model(m), op, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
                expect_cells(g, m);
            }
        }
    }
}

TEST_F(GridForms, TheParticleStepsOnA32ColumnGrid) {
    // Created directly and not through make(), so TearDown does not know of it and the test
    // destroys it at the end.
    gm::DsGrid p = gm::ds_grid_create(32, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 32; ++x) gm::ds_grid_set(p, x, y, Value(100 * y + x));
    // the last live row over a dead one, all 32 columns
    gm::ds_grid_set_grid_region(p, p, 0, 4, 31, 4, 0, 1);
    for (int x = 0; x < 32; ++x) ASSERT_EQ(gm::ds_grid_get(p, x, 1), Value(400 + x));
    // columns 11-13 over 18-20 in rows 0 to 3
    gm::ds_grid_set_grid_region(p, p, 11, 0, 13, 3, 18, 0);
    // Source column 12 is one past the region's first, so it lands on 18 + 1 = 19 and brings 312
    // in row 3. Row 4 lies below the region and keeps 419.
    EXPECT_EQ(gm::ds_grid_get(p, 19, 3), Value(312));
    EXPECT_EQ(gm::ds_grid_get(p, 19, 4), Value(419));
    // a component past the last column is no write at all
    gm::ds_grid_add_region(p, 32, 0, 32, 4, Value(1000));
    gm::ds_grid_add_grid_region(p, p, 32, 0, 32, 4, 0, 0);
    // Columns 32 to 32 clip to 32 to 31, which is empty. Had they been pulled back to the last
    // column, cell (31, 0) would have gained 1000.
    EXPECT_EQ(gm::ds_grid_get(p, 31, 0), Value(31));
    EXPECT_EQ(gm::ds_grid_get(p, 0, 0), Value(0));
    // rows 0 to -1 (no live particle) still touch row 0
    gm::ds_grid_set_region(p, 17, 0, 17, -1, Value(false));
    EXPECT_EQ(gm::ds_grid_get(p, 17, 0), Value(0));
    EXPECT_EQ(gm::ds_grid_get(p, 17, 1), Value(417));
    EXPECT_NO_THROW(gm::ds_grid_real_view(p)); // the bools kept it a grid of reals
    gm::ds_grid_destroy(p);
}

TEST_F(GridForms, ResizeKeepsTheCellsInBothForms) {
    for (bool boxed : {false, true}) {
        SCOPED_TRACE(boxed ? "values" : "reals");
        gm::DsGrid g = make(3, 4, boxed);
        // The height changes along with the width, so each column starts elsewhere: cell (1, 0)
        // moves from index 4 to 6 in a span of reals. Simply cutting or extending the storage
        // would mix up the columns. In the boxed form the string's column falls away.
        gm::ds_grid_resize(g, 2, 6);
        EXPECT_EQ(gm::ds_grid_width(g), 2);
        EXPECT_EQ(gm::ds_grid_height(g), 6);
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 6; ++y) EXPECT_EQ(gm::ds_grid_get(g, x, y), Value(y < 4 ? 10 * x + y : 0));
    }
}

TEST_F(GridForms, StatisticsCountTheNumbersAndCopyTakesTheForm) {
    // 3 x 2 numbered 0 1 / 10 11 / 20 21; the form of Values has a fourth
    // column holding "boxed" in row 0 and 0 in row 1
    struct Case {
        const char* label;
        double (*stat)(gm::DsGrid, double, double, double, double);
        double reals, values; // over the whole grid, corners past every edge
    };
    // The numbers add up to 63 over 6 cells. The boxed grid has 8 cells, one of them the string,
    // which leaves 7 to divide by.
    const std::vector<Case> cases = {
        {"sum", gm::ds_grid_get_sum, 63, 63},
        {"mean: a string is no cell", gm::ds_grid_get_mean, 63 / 6.0, 63 / 7.0},
        {"max", gm::ds_grid_get_max, 21, 21},
        {"min", gm::ds_grid_get_min, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(c.stat(make(3, 2, false), 9, 9, -1, -1), c.reals);
        EXPECT_DOUBLE_EQ(c.stat(make(3, 2, true), 9, 9, -1, -1), c.values);
        // Columns 5 to 9 lie past a width of 3, and with no cell to count each of the four
        // statistics gives 0.
        EXPECT_EQ(c.stat(make(3, 2, false), 5, 0, 9, 1), 0) << "a region past the grid";
    }
    gm::DsGrid boxed = make(3, 2, true), reals = make(2, 2, false);
    gm::DsGrid dest = make(1, 1, false);
    gm::RealGridView view = gm::ds_grid_real_view(dest);
    // The target takes over the source's size and its form: it goes from 1 x 1 reals to 4 x 2
    // Values, which ends the view taken before.
    gm::ds_grid_copy(dest, boxed);
    EXPECT_FALSE(view.valid());
    EXPECT_EQ(gm::ds_grid_width(dest), 4);
    EXPECT_EQ(gm::ds_grid_get(dest, 3, 0), Value("boxed"));
    EXPECT_EQ(gm::ds_grid_get(dest, 2, 1), Value(21));
    // Copying a grid of reals over it brings the target back to a form that a view can read.
    gm::ds_grid_copy(dest, reals);
    EXPECT_EQ(gm::ds_grid_real_view(dest).at(1, 1), 11);
    EXPECT_TRUE(gm::ds_grid_exists(dest));
    gm::ds_grid_destroy(dest);
    EXPECT_FALSE(gm::ds_grid_exists(dest));
    EXPECT_THROW(gm::ds_grid_get(dest, 0, 0), gm::Error);
}

// ---- the view ---------------------------------------------------------------

TEST_F(GridForms, TheViewReadsAndWritesColumns) {
    gm::DsGrid g = make(3, 4, false);
    gm::RealGridView view = gm::ds_grid_real_view(g);
    EXPECT_EQ(view.width(), 3);
    EXPECT_EQ(view.height(), 4);
    std::span<double> column = view.column(2);
    ASSERT_EQ(column.size(), 4u);
    EXPECT_EQ(column[0], 20);
    EXPECT_EQ(column[3], 23);
    // The span points into the grid's own storage, so doubling 21 here is what makes ds_grid_get
    // return 42 below.
    for (double& c : column) c *= 2;
    view.at(0, 3) = -1;
    EXPECT_EQ(gm::ds_grid_get(g, 2, 1), Value(42));
    EXPECT_EQ(gm::ds_grid_get(g, 0, 3), Value(-1));
    // real writes and region operations keep it valid
    gm::ds_grid_set(g, 1, 1, Value(true));
    gm::ds_grid_add_region(g, 0, 0, 2, 3, Value(1));
    gm::ds_grid_set_grid_region(g, g, 0, 0, 0, 3, 1, 0);
    EXPECT_TRUE(view.valid());
    // Cell (0, 3) was set to -1, raised by 1 to 0 and then copied to column 1, and the view sees
    // the result without being taken again.
    EXPECT_EQ(view.at(1, 3), 0);
    // One step past each edge. The checks have to look at x and y apart: in the flat storage (0,
    // 4) would be index 4, which is a real cell, (1, 0).
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, -1}, {0, 4}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_THROW(view.at(x, y), gm::Error);
    }
    EXPECT_THROW(view.column(3), gm::Error);
    EXPECT_THROW(view.column(-1), gm::Error);
    EXPECT_THROW(gm::ds_grid_real_view(gm::DsGrid(-1)), gm::Error);
    // A grid without cells holds nothing that is not a number, so it gets a view too. It did not
    // come from make(), so it is destroyed by hand.
    gm::DsGrid empty = gm::ds_grid_create(0, 0);
    EXPECT_EQ(gm::ds_grid_real_view(empty).width(), 0);
    gm::ds_grid_destroy(empty);
}

TEST_F(GridForms, TheWholeGridAsOneSpanColumnAfterColumn) {
    gm::DsGrid g = make(3, 4, false);
    const gm::RealGridCells direct = gm::ds_grid_real_cells(g);
    ASSERT_EQ(direct.cells.size(), 12u);
    // The view and the whole-grid span must start at the same address, which shows that neither is
    // a copy.
    EXPECT_EQ(direct.cells.data(), gm::ds_grid_real_view(g).column(0).data());
    EXPECT_EQ(direct.width, 3);
    EXPECT_EQ(direct.height, 4);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(direct.cells[std::size_t(x * 4 + y)], 10 * x + y);
    // the same refusals as the view's
    EXPECT_THROW(gm::ds_grid_real_cells(make(2, 2, true)), gm::Error);
    EXPECT_THROW(gm::ds_grid_real_cells(gm::DsGrid(-1)), gm::Error);
}

TEST_F(GridForms, WhatInvalidatesAView) {
    struct Case {
        const char* label;
        void (*run)(gm::DsGrid g, gm::DsGrid other);
    };
    // A resize to the same size counts as well: holders of a view may not rely on the size being
    // unchanged.
    const std::vector<Case> cases = {
        {"resize", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_resize(g, 3, 5); }},
        {"resize to the same size", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_resize(g, 3, 4); }},
        {"destroy", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_destroy(g); }},
        {"copy over it", [](gm::DsGrid g, gm::DsGrid o) { gm::ds_grid_copy(g, o); }},
        {"a string set", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_set(g, 0, 0, Value("s")); }},
        {"a struct set in a region",
         [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_set_region(g, 0, 0, 0, 0, Value::make_struct()); }},
        {"a clear with undefined", [](gm::DsGrid g, gm::DsGrid) { gm::ds_grid_clear(g, Value()); }},
        {"a string copied in",
         [](gm::DsGrid g, gm::DsGrid o) {
             gm::ds_grid_set(o, 0, 0, Value("s"));
             gm::ds_grid_set_grid_region(g, o, 0, 0, 0, 0, 0, 0);
         }},
        {"engine shutdown", [](gm::DsGrid, gm::DsGrid) { gm::engine_shutdown(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets fresh grids, as the ones before have been resized, destroyed or given a
        // string.
        gm::DsGrid g = make(3, 4, false), other = make(3, 4, false);
        gm::RealGridView view = gm::ds_grid_real_view(g);
        ASSERT_TRUE(view.valid());
        c.run(g, other);
        // valid() has to answer even when the grid itself is gone, as after the destroy and the
        // shutdown, and column() must throw instead of returning a span over freed cells.
        EXPECT_FALSE(view.valid());
        EXPECT_THROW(view.column(0), gm::Error);
    }
}

} // namespace
