/*
 * Checks the random functions and the game clock against fixed inputs. The generator is global, so
 * the tests set its seed first wherever the result must repeat, and otherwise test ranges over
 * many draws. The clock test uses a fixed step, which makes the times exact.
 */
#include "tests/engine/game/game_fixture.hpp"

#include <cmath>
#include <set>

#include "engine/core/error.hpp"
#include "engine/game/game_time.hpp"
#include "engine/game/random.hpp"

namespace {

using RandomTest = GameTest;

TEST_F(RandomTest, AFixedSeedRepeatsTheDraws) {
    auto draws = [] {
        std::vector<double> out;
        for (int i = 0; i < 8; ++i) out.push_back(gm::random(1));
        return out;
    };
    gm::random_set_seed(1234);
    const auto first = draws();
    gm::random_set_seed(1234);
    EXPECT_EQ(draws(), first);
    EXPECT_EQ(gm::random_get_seed(), 1234u);
    gm::random_set_seed(99);
    EXPECT_NE(draws(), first);
    // randomize returns the seed it has put in place, so the getter must report the same one.
    const std::uint32_t seed = gm::randomize();
    EXPECT_EQ(gm::random_get_seed(), seed);
}

// With seeds fixed (the deterministic mode) a game that reseeds repeats.
TEST_F(RandomTest, RandomizeRepeatsWhileSeedsAreFixed) {
    // Starts both runs from seed 5, so that randomize is entered with the same generator state
    // each time.
    auto reseeded = [] {
        gm::random_set_seed(5);
        const std::uint32_t seed = gm::randomize();
        return std::make_pair(seed, gm::random(1));
    };
    gm::detail::random_fix_seeds(true);
    const auto first = reseeded();
    EXPECT_EQ(reseeded(), first);
    // With the flag off, the same reseed to 5 no longer decides which seed randomize picks.
    gm::detail::random_fix_seeds(false);
    EXPECT_NE(reseeded().first, first.first);
}

TEST_F(RandomTest, DrawsStayInTheirRanges) {
    gm::random_set_seed(7);
    struct Case {
        const char* label;
        std::function<double()> draw;
        double lo, hi;
        bool whole, hi_included;
    };
    // Truncation is towards zero and reversed ends are swapped: (2.9, -1.7) becomes 2 and -1, so
    // the draws are -1, 0, 1 and 2. Rounding down would let -2 through and fail the lower bound.
    const std::vector<Case> cases = {
        {"random", [] { return gm::random(360); }, 0, 360, false, false},
        {"random_range", [] { return gm::random_range(500, 1000); }, 500, 1000, false, false},
        {"random_range reversed", [] { return gm::random_range(1, -1); }, -1, 1, false, false},
        {"irandom_range truncated", [] { return gm::irandom_range(2.9, -1.7); }, -1, 2, true, true},
        {"irandom", [] { return gm::irandom(3); }, 0, 3, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::set<double> seen;
        // With at most four whole values to find, 2000 draws make missing one all but impossible.
        for (int i = 0; i < 2000; ++i) {
            const double v = c.draw();
            ASSERT_GE(v, c.lo);
            if (c.hi_included) {
                ASSERT_LE(v, c.hi);
            } else {
                ASSERT_LT(v, c.hi);
            }
            if (c.whole) {
                ASSERT_EQ(v, std::trunc(v));
                seen.insert(v);
            }
        }
        // every whole value turns up
        if (c.whole) {
            // Both ends count: -1 to 2 gives 2 + 1 + 1 = 4 values.
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo + 1));
        }
    }
    // Equal ends leave no room for an excluded upper end, so the result is the end itself.
    EXPECT_EQ(gm::random_range(4, 4), 4);
}

TEST_F(RandomTest, ChooseTakesEveryArgumentAndFunctions) {
    gm::random_set_seed(3);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(gm::choose(1, 2, 3));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    using Make = int (*)();
    // Each lambda has a type of its own; converting both to Make gives choose one common type to
    // return, and the trailing call runs the function it picked.
    Make a = [] { return 10; };
    Make b = [] { return 20; };
    const int made = gm::choose(a, b)();
    EXPECT_TRUE(made == 10 || made == 20);
}

TEST_F(RandomTest, TimeFollowsTheFrameClock) {
    // The step is in microseconds and current_time in milliseconds: three frames of 20000 make 60,
    // and the fourth makes 80.
    gm::platform_set_fixed_step_us(20000);
    gm::game_start(add_room({{"Main", 0}}));
    gm::game_frame();
    gm::game_frame();
    gm::game_frame();
    EXPECT_EQ(gm::delta_time(), 20000);
    EXPECT_EQ(gm::current_time(), 60);
    // a frame's delta is the clock's step, whatever the target speed says
    gm::game_set_speed(30, gm::gamespeed_fps);
    gm::game_frame();
    EXPECT_EQ(gm::delta_time(), 20000);
    EXPECT_EQ(gm::current_time(), 80);
}

} // namespace
