#include "engine/game/score.hpp"

#include "game_fixture.hpp"

namespace {

using ScoreTest = GameTest;

// The global score is the game's to write and goes back to 0 with a fresh engine.
TEST_F(ScoreTest, ScoreIsAWritableGlobalThatARestartClears) {
    EXPECT_EQ(gm::score(), 0.0);
    gm::score() = 7;
    gm::score() += 1;
    EXPECT_EQ(gm::score(), 8.0);
    gm::engine_shutdown();
    EXPECT_EQ(gm::score(), 0.0);
}

} // namespace
