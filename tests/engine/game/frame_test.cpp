/*
 * Runs whole frames on small objects that log what happens to them, then compares the log line by
 * line. The tests cover the order of events, alarms, instances made or destroyed halfway, room
 * changes, the end of the game and async results. The usual path is to register object types,
 * start a room, create instances, call game_frame and read trace(), which the fixture shares
 * between all objects and empties before each test. Expected traces therefore depend on the order
 * of creation as well as on depth.
 */
#include "tests/engine/game/game_fixture.hpp"

#include <filesystem>

#include "engine/core/async.hpp"
#include "engine/core/buffer.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/error.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/keys.hpp"

namespace {

// An instance without a name gives "undefined", which the room change test relies on.
std::string name_of(const gm::Object& inst) { return gm::string(inst.variable_get("name")); }

// Logs every frame event with its name.
struct Tracer : gm::Object {
    // This log hides the fixture's function of the same name, so the call must be qualified or it
    // would call itself.
    void log(const char* event) { GameTest::log(name_of(*this) + "." + event); }
    void on_begin_step() override { log("begin_step"); }
    void on_alarm(int n) override { log(n == 0 ? "alarm0" : "alarm"); }
    void on_global_left_pressed() override { log("left_pressed"); }
    void on_step() override { log("step"); }
    void on_end_step() override { log("end_step"); }
    void on_draw_begin() override { log("draw_begin"); }
    void on_draw() override { log("draw"); }
    void on_draw_end() override { log("draw_end"); }
    void on_draw_post() override { log("draw_post"); }
    void on_draw_gui() override { log("draw_gui"); }
};

class FrameTest : public GameTest {
protected:
    void SetUp() override {
        // The base step shuts the engine down, so Tracer has to be registered after it, anew for
        // each test.
        GameTest::SetUp();
        tracer = gm::object_add<Tracer>("Tracer");
    }
    static gm::Value named(const char* name) {
        gm::Value vars = gm::Value::make_struct();
        vars.set("name", name);
        return vars;
    }
    gm::ObjectIndex tracer = -1;
};

// Greater depth runs first: Back at 10 comes before Front at -10, although "front" was created
// first. At equal depth the older instance leads, so each event gives back1, back2, front.
TEST_F(FrameTest, EventsRunInFrameOrderThenDepthThenCreation) {
    gm::game_start(add_room({{"Front", -10}, {"Back", 10}}));
    gm::instance_create_layer(0, 0, "Front", tracer, named("front"));
    gm::instance_create_layer(0, 0, "Back", tracer, named("back1"));
    gm::instance_create_layer(0, 0, "Back", tracer, named("back2"));
    // Injected before the frame so that the press falls inside it; without it the left_pressed
    // lines would be missing.
    gm::platform_inject_mouse_button(gm::mb_left, true);
    gm::game_frame();
    // The event is the outer loop: a phase finishes for all three instances before the next one
    // begins, which makes 9 * 3 = 27 lines.
    std::vector<std::string> expected;
    for (const char* event : {"begin_step", "left_pressed", "step", "end_step", "draw_begin", "draw", "draw_end",
                              "draw_post", "draw_gui"}) {
        for (const char* name : {"back1", "back2", "front"}) expected.push_back(std::string(name) + "." + event);
    }
    EXPECT_EQ(trace(), expected);

    // a depth set during a frame reorders from the next frame on; invisible
    // instances get no Draw events
    gm::with(tracer, [](gm::Object& inst) {
        // 50 is greater than the 10 of the Back layer, so front moves from last place to first.
        if (name_of(inst) == "front")
            inst.depth = 50;
        if (name_of(inst) == "back2")
            inst.visible = false;
    });
    trace().clear();
    gm::game_frame();
    // read with the alarms: Begin Step still runs in the old order
    std::vector<std::string> begin_steps, steps;
    for (const auto& line : trace()) {
        if (line.ends_with(".begin_step"))
            begin_steps.push_back(line);
        // The dot matters: ".step" matches "front.step" but neither "front.begin_step" nor
        // "front.end_step", where an underscore stands before "step".
        if (line.ends_with(".step"))
            steps.push_back(line);
    }
    EXPECT_EQ(begin_steps, (std::vector<std::string>{"back1.begin_step", "back2.begin_step", "front.begin_step"}));
    EXPECT_EQ(steps, (std::vector<std::string>{"front.step", "back1.step", "back2.step"}));
    EXPECT_EQ(std::count(trace().begin(), trace().end(), "back2.draw"), 0);
    EXPECT_EQ(std::count(trace().begin(), trace().end(), "back1.draw"), 1);
}

// Makes a Tracer in its Step, destroys itself in End Step after logging.
struct Spawner : gm::Object {
    void on_step() override {
        if (!made) {
            made = true;
            gm::Value vars = gm::Value::make_struct();
            vars.set("name", "spawned");
            gm::instance_create_layer(0, 0, "Main", gm::object_index<Tracer>(), vars);
        }
    }
    // Clean Up runs inside this call, so its line is logged before "after destroy". The object
    // itself must stay usable until the handler returns.
    void on_end_step() override {
        gm::instance_destroy();
        GameTest::log("after destroy");
    }
    void on_clean_up() override { GameTest::log("spawner.clean_up"); }
    void on_draw() override { GameTest::log("spawner.draw"); }
    bool made = false;
};

// The spawned instance is made during Step, so its first line is end_step, with no begin_step or
// step before it. The spawner is older at the same depth, so its End Step lines come first.
TEST_F(FrameTest, InstancesMadeOrDestroyedInAPhase) {
    gm::object_add<Spawner>("Spawner");
    gm::game_start(add_room({{"Main", 0}}));
    gm::instance_create_layer(0, 0, "Main", gm::object_index<Spawner>());
    gm::game_frame();
    // the new instance joins at the next phase; code after the destroy runs;
    // the destroyed instance draws no more
    EXPECT_EQ(trace(),
              (std::vector<std::string>{"spawner.clean_up", "after destroy", "spawned.end_step", "spawned.draw_begin",
                                        "spawned.draw", "spawned.draw_end", "spawned.draw_post", "spawned.draw_gui"}));
    EXPECT_FALSE(gm::instance_exists(gm::object_index<Spawner>()));
}

// One past the last valid alarm index, used below to check the bounds.
constexpr int alarm_count_for_test = gm::alarm_count;

// Counts its alarms; alarm 0 sets itself again.
struct Timer : gm::Object {
    void on_create() override {
        // Alarms armed in Create count down from the first frame on, so a value of n fires in the
        // n-th frame.
        alarm[0] = 2;
        alarm[3] = 1;
    }
    void on_alarm(int n) override {
        GameTest::log("frame " + std::to_string(frame) + " alarm " + std::to_string(n));
        if (n == 0)
            alarm[0] = 3;
    }
    void on_step() override { ++frame; }
    // Starts at 1 and rises in Step. Alarms run before Step, so an alarm logs the number of the
    // frame it fires in.
    int frame = 1;
};

// Alarm 3 goes from 1 to 0 in frame 1. Alarm 0 goes 2, 1, 0 and fires in frame 2, sets itself to 3
// and fires again in frame 5. Set to 3 once more, it stands at 2 after frame 6. An alarm that has
// fired and is not set again rests at -1.
TEST_F(FrameTest, AlarmsFireWhenTheyReachZero) {
    gm::object_add<Timer>("Timer");
    gm::game_start(add_room({{"Main", 0}}));
    const gm::InstanceId id = gm::instance_create_layer(0, 0, "Main", gm::object_index<Timer>());
    for (int i = 0; i < 6; ++i) gm::game_frame();
    EXPECT_EQ(trace(), (std::vector<std::string>{"frame 1 alarm 3", "frame 2 alarm 0", "frame 5 alarm 0"}));
    const auto* timer = gm::instance_find<Timer>(id);
    EXPECT_EQ(timer->alarm[3], -1);
    EXPECT_EQ(timer->alarm[0], 2);
    EXPECT_THROW(timer->alarm[alarm_count_for_test], gm::Error);
    EXPECT_THROW(timer->alarm[-1], gm::Error);
}

// Overrides no event at all, to show that the countdown does not depend on an Alarm handler.
struct Idle : gm::Object {};

TEST_F(FrameTest, AlarmsSetFromOutsideRunAndDestroyedOnesStop) {
    gm::object_add<Timer>("Timer");
    const gm::ObjectIndex idle = gm::object_add<Idle>("Idle");
    gm::game_start(add_room({{"Main", 0}}));
    // no Alarm event: its alarm still counts down
    const gm::InstanceId plain = gm::instance_create_layer(0, 0, "Main", idle);
    const gm::InstanceId doomed = gm::instance_create_layer(0, 0, "Main", gm::object_index<Timer>());
    gm::with(idle, [](gm::Object& inst) { inst.alarm[5] = 2; });
    gm::instance_destroy(doomed); // armed, then gone: never counted again
    gm::game_frame();
    EXPECT_EQ(gm::instance_find(plain)->alarm[5], 1);
    // The first of these two frames takes the alarm from 1 to its end, and the second shows that
    // it stays at -1 instead of counting further down.
    gm::game_frame();
    gm::game_frame();
    EXPECT_EQ(gm::instance_find(plain)->alarm[5], -1);
    // set again after running down: armed again
    gm::instance_find(plain)->alarm[1] = 1;
    gm::game_frame();
    EXPECT_EQ(gm::instance_find(plain)->alarm[1], -1);
    EXPECT_TRUE(trace().empty()); // the destroyed timer never fired
}

// Goes to room 1 in its Step; its Clean Up reads the other instance.
struct Leaver : gm::Object {
    void on_step() override {
        // This only asks for the change: the handler goes on, and the room is switched once the
        // Step phase is over.
        gm::room_goto(1);
        GameTest::log("goto asked");
    }
    void on_clean_up() override {
        // Null when no Tracer is left, so the log would say "nothing" if the other instances were
        // removed before this Clean Up ran.
        auto* partner = gm::first<Tracer>();
        GameTest::log(std::string("leaver.clean_up sees ") + (partner ? name_of(*partner) : "nothing") + " in " +
                      std::to_string(gm::instance_number(gm::object_index<Tracer>())));
    }
};
struct Keeper : gm::Object {
    void on_clean_up() override {
        GameTest::log("keeper.clean_up exists " + std::to_string(gm::instance_exists(other_id)));
    }
    // Set by the test after both instances exist, since neither id is known earlier.
    gm::InstanceId other_id = gm::noone;
};

TEST_F(FrameTest, RoomChangeWaitsForThePhaseAndCleansUpEveryone) {
    gm::object_add<Leaver>("Leaver");
    gm::object_add<Keeper>("Keeper");
    gm::RoomDescription first;
    first.name = "first";
    first.layers = {{"Main", 0}};
    // Leaver is placed first, so its request is made before the Tracer's Step; "old.step" in the
    // trace then proves that the phase was not cut short.
    first.instances = {{"Main", gm::object_index<Leaver>(), 0, 0, {}},
                       {"Main", tracer, 0, 0, [](gm::Object& inst) { inst.variable_set("name", "old"); }}};
    gm::RoomDescription second;
    second.name = "second";
    second.layers = {{"Other", 0}};
    // Placed without a name, so the creation code reads "undefined" and then sets "new", the name
    // that the later events carry.
    second.instances = {{"Other", tracer, 0, 0, [](gm::Object& inst) {
                             GameTest::log("creation code after create: " + name_of(inst));
                             inst.variable_set("name", "new");
                         }}};
    second.creation_code = [] { GameTest::log("room creation code"); };
    gm::room_add(first);
    gm::room_add(second);
    gm::game_start(0);
    EXPECT_EQ(gm::room_current(), 0);
    trace().clear();
    gm::game_frame();
    // The change falls between Step and End Step, so the new Tracer starts with end_step and has
    // no begin_step or step in this frame. Instance creation code runs before the room's own.
    const std::vector<std::string> expected = {"old.begin_step",
                                               "goto asked",
                                               "old.step",                      // the phase finishes in the old room
                                               "leaver.clean_up sees old in 1", // everyone is readable during Clean Up
                                               "creation code after create: undefined",
                                               "room creation code",
                                               "new.end_step",
                                               "new.draw_begin",
                                               "new.draw",
                                               "new.draw_end",
                                               "new.draw_post",
                                               "new.draw_gui"};
    EXPECT_EQ(trace(), expected);
    EXPECT_EQ(gm::room_current(), 1);
    EXPECT_EQ(gm::layer_get_id("Main"), -1);
    // Two rooms exist, so 7 is refused at the call itself and not at the end of a phase.
    EXPECT_THROW(gm::room_goto(7), gm::Error);
    EXPECT_THROW(gm::instance_create_layer(0, 0, "Main", tracer), gm::Error);
}

// Each part repairs the mistake before it and makes one new: two layers of one name, an instance
// on a layer the room lacks, then an object index that was not registered.
TEST_F(FrameTest, RoomDescriptionsAreCheckedWhenAdded) {
    gm::RoomDescription room;
    room.name = "bad";
    room.layers = {{"A", 0}, {"A", 1}};
    EXPECT_THROW(gm::room_add(room), gm::Error);
    room.layers = {{"A", 0}};
    room.instances = {{"B", tracer, 0, 0, {}}};
    EXPECT_THROW(gm::room_add(room), gm::Error);
    room.instances = {{"A", 12, 0, 0, {}}};
    EXPECT_THROW(gm::room_add(room), gm::Error);
}

// Each Keeper looks for the other one in its Clean Up. Both log 1, so the one cleaned up first
// still counts as existing while the second runs: removal waits until every Clean Up is done.
TEST_F(FrameTest, GameEndCleansUpAndReadsEachOther) {
    gm::object_add<Keeper>("Keeper");
    gm::game_start(add_room({{"Main", 0}}));
    const gm::InstanceId a = gm::instance_create_layer(0, 0, "Main", gm::object_index<Keeper>());
    const gm::InstanceId b = gm::instance_create_layer(0, 0, "Main", gm::object_index<Keeper>());
    gm::instance_find<Keeper>(a)->other_id = b;
    gm::instance_find<Keeper>(b)->other_id = a;
    trace().clear();
    gm::game_end();
    EXPECT_EQ(trace(), (std::vector<std::string>{"keeper.clean_up exists 1", "keeper.clean_up exists 1"}));
    EXPECT_FALSE(gm::instance_exists(a));
    EXPECT_EQ(gm::room_current(), -1);
}

// Destroys the other instance from its own Clean Up.
struct Killer : gm::Object {
    void on_clean_up() override {
        GameTest::log("killer.clean_up");
        // Runs while the end of the game is already walking the instances, so the victim is
        // reached twice: by this call and by that walk.
        gm::instance_destroy(victim);
    }
    gm::InstanceId victim = gm::noone;
};

TEST_F(FrameTest, ADestroyInsideTheRoomEndCleansUpOnce) {
    gm::object_add<Keeper>("Keeper");
    gm::object_add<Killer>("Killer");
    gm::game_start(add_room({{"Main", 0}}));
    const gm::InstanceId killer = gm::instance_create_layer(0, 0, "Main", gm::object_index<Killer>());
    const gm::InstanceId keeper = gm::instance_create_layer(0, 0, "Main", gm::object_index<Keeper>());
    gm::instance_find<Killer>(killer)->victim = keeper;
    gm::instance_find<Keeper>(keeper)->other_id = killer;
    trace().clear();
    gm::game_end();
    // One line from the keeper shows that the second visit does not repeat its Clean Up. It sees 1
    // because the killer, still inside its own Clean Up, has not been removed.
    EXPECT_EQ(trace(), (std::vector<std::string>{"killer.clean_up", "keeper.clean_up exists 1"}));
}

// Logs the async events it gets.
struct Loader : gm::Object {
    void on_async_save_load(gm::DsMap async_load) override {
        GameTest::log("async " + gm::string(gm::ds_map_find_value(async_load, "status")));
    }
    void on_async_image_loaded(gm::DsMap async_load) override {
        GameTest::log("image " + gm::string(gm::ds_map_find_value(async_load, "id")) + " " +
                      gm::string(gm::ds_map_find_value(async_load, "status")));
    }
    void on_begin_step() override { GameTest::log("begin step"); }
    void on_step() override { GameTest::log("step"); }
};

// The image results are posted before the load is even asked for, yet the load's event arrives
// first. The second frame logs just its two steps, so each result was delivered once.
TEST_F(FrameTest, AsyncEventsArriveOnceBeforeBeginStepLoadsFirst) {
    gm::object_add<Loader>("Loader");
    gm::game_start(add_room({{"Main", 0}}));
    gm::instance_create_layer(0, 0, "Main", gm::object_index<Loader>());
    const gm::Buffer buffer = gm::buffer_create(4, gm::buffer_grow, 1);
    gm::async_image_loaded_post(7, true);
    gm::async_image_loaded_post(8, false);
    // A missing file does not throw here; it comes back as an event whose status is false.
    gm::buffer_load_async(buffer, (std::filesystem::temp_directory_path() / "no such file here").string(), 0, -1);
    // Waits for the load to finish, so that its result is there for the next frame; otherwise the
    // trace would depend on how fast the load runs. The buffer is kept until after that.
    gm::async_wait_idle();
    gm::game_frame();
    gm::game_frame();
    EXPECT_EQ(trace(), (std::vector<std::string>{"async false", "image 7 true", "image 8 false", "begin step", "step",
                                                 "begin step", "step"}));
    gm::buffer_delete(buffer);
}

} // namespace
