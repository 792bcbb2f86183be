#pragma once

// What the actors' tests share: the engine and the library on the null
// device, the actors registered, a small terrain, a resource manager, and a
// room with an "Instances" layer whose one helper object hands finished
// loads to the manager (the controller's job in the game) and empties the
// render queues after the Draw (no renderer executes them here).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/shared/assets.hpp"
#include "qirno.hpp"

namespace actors_test {

// Terrain of 64 x 64 cells of 10 world units: the area runs 0 to 640 in X
// and Y. The default ground is flat at height 10.
inline constexpr int terrain_cells = 64;
inline constexpr double terrain_scale = 10.0;
inline constexpr double ground = 10.0;

class ActorsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the terrain's heights: height(i, j) at grid point (i, j), in
    // world units (the height scale is 1).
    void set_ground(const std::function<double(int, int)>& height);
    // The step of every later frame, in microseconds.
    void set_step(std::int64_t step_us);

    template <class T>
    T& make(double x, double y) {
        const gm::InstanceId id = gm::instance_create_layer(x, y, "Instances", gm::object_index<T>());
        return *gm::instance_find<T>(id);
    }
    void frames(int count = 1);
    // Runs frames until every load of the resource manager has ended.
    void load_everything();

    // Input for the next frame: held keys and buttons stay held until
    // released.
    static void key(int code, bool down);
    static void button(int code, bool down);
    // A key or button pressed for one frame and released after it.
    void tap_key(int code);
    void tap_button(int code);
    // A left click into the paused game: mouse look on, the game plays.
    void unpause();
    // The night scene from now on.
    static void demo_night();

    std::shared_ptr<QIRNO_Terrain> terrain;
    std::shared_ptr<QIRNO_ResourceManager> manager;
};

// The audio calls logged since the last clear, one line each.
std::vector<std::string> sound_lines();
// The sound assets those calls played, in order.
std::vector<int> sounds_played();
// The name of a machine's current state, "" for none.
std::string state_name(const QIRNO_StateMachine& machine);

} // namespace actors_test
