#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "demo/demo_game.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/demo_state.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/gm.hpp"
#include "engine/platform/frame_clock.hpp"
#include "qirno/startup.hpp"
#include "support/fresh_library.hpp"

// Every test starts the engine and the library afresh on the null device
// (a small window, no pixels), on a fixed clock and seed, with the game's
// objects and rooms registered; nothing is left for the next test.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm::GpuConfig config;
        config.width = 320;
        config.height = 240;
        qirno_test::restart_on_null_device(config);
        gm::platform_set_fixed_step_us(16667);
        gm::random_set_seed(7);
        gm::detail::random_fix_seeds(true); // the game reseeds; the tests repeat all the same
        demo::demo_startup();
    }
    void TearDown() override {
        if (gm::room_current() >= 0)
            gm::game_end();
        demo::demo_shutdown();
        qirno_shutdown();
        gm::engine_shutdown();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) gm::game_frame();
    }
    // Runs frames until `done` holds, at most `limit`; false when it never did.
    static bool frames_until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            gm::game_frame();
        }
        return done();
    }
};
