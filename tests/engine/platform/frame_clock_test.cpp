/*
 * Checks how the platform clock moves. A fixed step is added once per event pump, the reading
 * holds still between pumps, and a step of zero lets real time carry on from where the fixed clock
 * stood. Each test starts from the reset made by the fixture, sets a step, pumps, and then reads
 * the time and the frame delta in microseconds. The last two tests cover the top of the 64-bit
 * range and a refused negative step.
 */
#include "engine/core/error.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/frame_clock.hpp"
#include "engine/platform/platform_state.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The clock sits behind free functions and outlasts a test, so it is reset on both sides. A step
// or a time left over would break the zero readings that the first test begins with.
class PlatformClockTest : public ::testing::Test {
protected:
    void SetUp() override { gm::detail::platform_reset(); }
    void TearDown() override { gm::detail::platform_reset(); }
};

TEST_F(PlatformClockTest, FixedStepAdvancesExactlyOncePerPump) {
    gm::platform_set_fixed_step_us(16'667);
    EXPECT_EQ(gm::platform_time_us(), 0);
    EXPECT_EQ(gm::platform_frame_delta_us(), 0);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        gm::platform_pump_events();
        EXPECT_EQ(gm::platform_frame_delta_us(), 16'667);
        EXPECT_EQ(gm::platform_time_us(), 16'667 * frame);
        EXPECT_EQ(gm::platform_time_us(), 16'667 * frame); // still between pumps
    }
    gm::platform_set_fixed_step_us(1'000'000);
    gm::platform_pump_events();
    EXPECT_EQ(gm::platform_frame_delta_us(), 1'000'000);
    // A new step applies from the next pump and does not rescale earlier frames: 3 * 16'667 =
    // 50'001, plus 1'000'000 gives 1'050'001.
    EXPECT_EQ(gm::platform_time_us(), 3 * 16'667 + 1'000'000);
}

TEST_F(PlatformClockTest, RealTimeContinuesFromTheFixedClock) {
    gm::platform_set_fixed_step_us(5'000'000);
    gm::platform_pump_events();
    gm::platform_pump_events();
    gm::platform_set_fixed_step_us(0);
    EXPECT_EQ(gm::platform_fixed_step_us(), 0);
    std::int64_t last = gm::platform_time_us();
    // Two pumps of 5'000'000 give 10'000'000. From here on the tests use lower bounds, because the
    // real time between two pumps varies and may round to zero.
    EXPECT_GE(last, 10'000'000);
    for (int frame = 0; frame < 3; ++frame) {
        gm::platform_pump_events();
        EXPECT_GE(gm::platform_frame_delta_us(), 0);
        EXPECT_GE(gm::platform_time_us(), last);
        last = gm::platform_time_us();
    }
}

// A clock at its largest reading stays there, in fixed and in real time,
// rather than wrapping to the past.
TEST_F(PlatformClockTest, TheClockStopsAtItsLargestReading) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    gm::platform_set_fixed_step_us(most);
    for (int pump = 0; pump < 3; ++pump) {
        SCOPED_TRACE(pump);
        gm::platform_pump_events();
        EXPECT_EQ(gm::platform_time_us(), most);
        // The delta reports the step, not the distance moved: from the second pump on the clock
        // cannot advance, yet the delta still reads the full step.
        EXPECT_EQ(gm::platform_frame_delta_us(), most);
    }
    gm::platform_set_fixed_step_us(0);
    EXPECT_EQ(gm::platform_time_us(), most);
    gm::platform_pump_events();
    EXPECT_EQ(gm::platform_time_us(), most);
}

TEST_F(PlatformClockTest, NegativeStepIsAnError) {
    gm::platform_set_fixed_step_us(100);
    try {
        gm::platform_set_fixed_step_us(-1);
        ADD_FAILURE() << "no error";
    } catch (const gm::Error& e) {
        EXPECT_NE(std::string(e.what()).find("step -1 us is negative"), std::string::npos) << e.what();
    }
    // The refused call leaves the earlier step in force.
    EXPECT_EQ(gm::platform_fixed_step_us(), 100);
}

} // namespace
