// A run may begin in any room: what a room's objects share with the rest of
// the run is made by whichever of them needs it first.
#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/demo_fixture.hpp"
#include "demo/effects/particle_emitters.hpp"
#include "demo/flow/game_over.hpp"
#include "demo/flow/init.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/flow/sky.hpp"

#include <string>
#include <vector>

namespace {

class FirstRoom : public DemoTest {
protected:
    // A fresh run, for the next row of a table.
    void restart() {
        TearDown();
        SetUp();
    }
    static gm::RoomDescription::Placed placed(const char* layer, gm::ObjectIndex object) {
        gm::RoomDescription::Placed instance;
        instance.layer = layer;
        instance.object = object;
        instance.x = 512;
        instance.y = 512;
        return instance;
    }
    // The game as it plays once the demo room has been reached, however the run
    // began: the run's objects are made once, with the depth pass in every
    // material cloned after it.
    static void expect_the_game_plays() {
        ASSERT_EQ(gm::room_current(), demo::room_demo);
        const auto& terrain = demo::run_objects().terrain;
        ASSERT_NE(terrain, nullptr);
        ASSERT_NE(demo::run_objects().resourceManager, nullptr);
        const demo::OMain& main = *gm::first<demo::OMain>();
        ASSERT_EQ(main.renderer->Renderables.size(), 2u);
        EXPECT_EQ(main.renderer->Renderables[1], terrain);
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(terrain->Layer[i]->has_shader(QIRNO_ERenderPass::DepthOnly)) << i;
        EXPECT_TRUE(main.matGun1->has_shader(QIRNO_ERenderPass::DepthOnly));
        EXPECT_TRUE(main.matShell->has_shader(QIRNO_ERenderPass::DepthOnly));
    }
    // The loads the demo room's objects begin arrive: the controller forwards
    // their events to the manager they were asked of.
    static void expect_its_loads_arrive() {
        const demo::OSky& sky = *gm::first<demo::OSky>();
        EXPECT_TRUE(frames_until([&] { return sky.modSky->IsLoaded; }, 10));
        EXPECT_TRUE(frames_until([] { return gm::first<demo::OPlayer>()->modCharacter->IsLoaded; }, 10));
    }

    // From the game-over room a click after its first half second starts a game.
    static void click_to_play() {
        frames(40);
        gm::platform_inject_mouse_button(gm::mb_left, true);
        frames(1);
        gm::platform_inject_mouse_button(gm::mb_left, false);
        frames(1);
    }
};

TEST_F(FirstRoom, EveryRoomOfTheGameCanBeTheFirst) {
    const struct {
        const char* label;
        int room;
    } rooms[] = {
        {"the start room", demo::room_start},
        {"the demo room", demo::room_demo},
        {"the game-over room", demo::room_game_over},
    };
    for (const auto& c : rooms) {
        SCOPED_TRACE(c.label);
        gm::game_start(c.room);
        frames(3);
        if (c.room == demo::room_game_over) {
            EXPECT_NE(gm::first<demo::OGameOver>(), nullptr);
            click_to_play();
        }
        expect_the_game_plays();
        expect_its_loads_arrive();
        // a second game shares what the first made
        const auto terrain = demo::run_objects().terrain;
        const auto manager = demo::run_objects().resourceManager;
        gm::room_goto(demo::room_game_over);
        gm::room_goto(demo::room_demo);
        EXPECT_EQ(demo::run_objects().terrain, terrain);
        EXPECT_EQ(demo::run_objects().resourceManager, manager);
        frames(3);
        restart();
    }
}

// A start room that places the sky before the start object: the sky's load
// waits on the manager it asked, which the start object keeps.
TEST_F(FirstRoom, AnObjectBeforeTheStartObjectKeepsWhatItMade) {
    gm::RoomDescription room;
    room.name = "RmSkyFirst";
    room.layers = {{"Sky", 100}, {"Instances", 0}};
    room.instances = {placed("Sky", gm::object_index<demo::OSky>()),
                      placed("Instances", gm::object_index<demo::OInit>())};
    const int first = gm::room_add(room);
    gm::game_start(first);
    const std::shared_ptr<QIRNO_Model> sphere = gm::first<demo::OSky>()->modSky;
    const auto manager = demo::run_objects().resourceManager;
    frames(1);
    EXPECT_EQ(demo::run_objects().resourceManager, manager);
    expect_the_game_plays();
    expect_its_loads_arrive();
    EXPECT_TRUE(sphere->IsLoaded) << "the first sky's load arrived";
}

// Each object that the game's rooms place, alone in the first room, plays
// on its own and leaves the game it leads to whole. (A load it begins there
// waits for the controller, which forwards the load events in the demo room.)
TEST_F(FirstRoom, EachObjectOfTheRoomsAloneInTheFirstRoomPlays) {
    const struct {
        const char* label;
        gm::ObjectIndex object;
    } objects[] = {
        {"OMain", gm::object_index<demo::OMain>()},     {"OSky", gm::object_index<demo::OSky>()},
        {"OPlayer", gm::object_index<demo::OPlayer>()}, {"ODirtEmitter", gm::object_index<demo::ODirtEmitter>()},
        {"OZombie", gm::object_index<demo::OZombie>()}, {"OGameOver", gm::object_index<demo::OGameOver>()},
    };
    for (const auto& c : objects) {
        SCOPED_TRACE(c.label);
        gm::RoomDescription room;
        room.name = std::string("RmOnly") + c.label;
        room.layers = {{"Instances", 0}};
        room.instances = {placed("Instances", c.object)};
        gm::game_start(gm::room_add(room));
        frames(30);
        gm::room_goto(demo::room_demo);
        expect_the_game_plays();
        restart();
    }
}

} // namespace
