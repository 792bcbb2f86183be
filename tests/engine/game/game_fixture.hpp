#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_shutdown.hpp"
#include "engine/game/frame.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"
#include "engine/platform/frame_clock.hpp"

// Every test starts from a fresh engine, with the frame clock on a fixed
// step, and reads what its objects did from one trace.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm::engine_shutdown();
        gm::platform_set_fixed_step_us(16667);
        trace().clear();
    }
    void TearDown() override { gm::engine_shutdown(); }

public:
    static std::vector<std::string>& trace() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void log(const std::string& line) { trace().push_back(line); }
    // A room with the given layers (name, depth) and nothing placed.
    static int add_room(std::vector<gm::RoomDescription::Layer> layers, std::string name = "rm") {
        gm::RoomDescription room;
        room.name = std::move(name);
        room.layers = std::move(layers);
        return gm::room_add(std::move(room));
    }
};
