/*
 * Checks rooms read from JSON text, first one at a time and then through an asset manifest on
 * disk. A good description must start like a room built in code, and a bad one must throw an error
 * naming the room. The Sky object logs its x when created, which shows which instances were made,
 * in which order and where. The manifest tests add a temporary data folder on top of the same
 * fixture.
 */
#include "tests/engine/game/game_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/error.hpp"
#include "engine/game/room_file.hpp"
#include "engine/core/asset_manifest.hpp"

namespace {

struct Sky : gm::Object {
    // Reads x in the create event, so the trace also proves that the position is set before create
    // runs.
    void on_create() override { GameTest::log("sky at " + gm::string(x)); }
};

class RoomFileTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gm::object_add<Sky>("OSky");
    }
};

TEST_F(RoomFileTest, ARoomReadFromJsonStartsLikeOneInCode) {
    const int room =
        gm::room_add(gm::room_description_from_json("RmDemo", R"({"layers": [{"name": "Instances", "depth": 0}],
                      "instances": [{"layer": "Instances", "object": "OSky", "x": 4, "y": 2},
                                    {"layer": "Instances", "object": "OSky", "x": 5, "y": 0}]})"));
    // Attached after the room is added but before it starts; the trace shows it running after both
    // instances' create events.
    gm::room_set_creation_code(room, [] { GameTest::log("room code"); });
    gm::game_start(room);
    EXPECT_EQ(trace(), (std::vector<std::string>{"sky at 4", "sky at 5", "room code"}));
    EXPECT_EQ(gm::room_get_name(room), "RmDemo");
    EXPECT_THROW(gm::room_set_creation_code(5, {}), gm::Error);
}

TEST_F(RoomFileTest, BadRoomTextIsRefusedByName) {
    struct Case {
        const char* label;
        std::string text;
        // Text the message must contain in addition to the room's name.
        std::string fault = "";
    };
    // The brackets balance, so depth is the only fault in this text. Recursing 300000 levels could
    // exhaust the stack, which is why the parse has to stop at its bound.
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    // The two deep rows put the nesting in a member the room uses and in one it does not know, as
    // the bound must hold for both.
    const std::vector<Case> cases = {
        {"not JSON", "{"},
        {"not an object", "[]"},
        {"no layers", R"({"instances": []})"},
        {"layer depth text", R"({"layers": [{"name": "A", "depth": "0"}]})"},
        {"layer not an object", R"({"layers": [3]})"},
        {"unknown object", R"({"layers": [{"name": "A", "depth": 0}],
                              "instances": [{"layer": "A", "object": "ONone", "x": 0, "y": 0}]})"},
        {"missing x", R"({"layers": [{"name": "A", "depth": 0}],
                         "instances": [{"layer": "A", "object": "OSky", "y": 0}]})"},
        {"layers nested past the parse's bound", R"({"layers": )" + deep + "}", "deeper than 512"},
        {"an unknown member nested past the parse's bound", R"({"layers": [], "notes": )" + deep + "}",
         "deeper than 512"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            gm::room_description_from_json("RmBad", c.text);
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find("room \"RmBad\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

// Points the data folder at a fresh one holding the given manifest and
// files, and back at the build's own after the test.
class ManifestRoomTest : public RoomFileTest {
protected:
    void SetUp() override {
        RoomFileTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("game_rooms_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("QIRNO_DATA_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QIRNO_DATA_DIR");
        // The loaded manifest names files in this folder, so it is dropped before the folder is
        // removed.
        gm::detail::asset_manifest_reset();
        std::filesystem::remove_all(dir);
        RoomFileTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything reads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    void load_manifest(const std::string& text) {
        write("assets.json", text);
        gm::detail::asset_manifest_load((dir / "assets.json").string());
    }
    std::filesystem::path dir;
};

TEST_F(ManifestRoomTest, RoomsComeInIndexOrderOrNotAtAll) {
    write("start.json", R"({"layers": [{"name": "Main", "depth": 0}]})");
    write("demo.json", R"({"layers": [{"name": "Main", "depth": 0}],
                           "instances": [{"layer": "Main", "object": "OSky", "x": 1, "y": 0}]})");
    // Two layers share the name "Main", which is what makes this room bad.
    write("bad.json", R"({"layers": [{"name": "Main", "depth": 0}, {"name": "Main", "depth": 1}]})");
    // Lists index 1 before index 0 on purpose: the rooms must be added by index, not by their
    // place in the list.
    load_manifest(R"({"assets": [{"kind": "room", "index": 1, "name": "RmDemo", "files": ["demo.json"]},
                                 {"kind": "room", "index": 0, "name": "RmStart", "files": ["start.json"]}]})");
    EXPECT_EQ(gm::room_add_from_manifest(), 2);
    EXPECT_EQ(gm::room_get_name(0), "RmStart");
    gm::game_start(1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"sky at 1"}));

    struct Case {
        const char* label;
        const char* manifest;
    };
    // Rooms 0 and 1 exist by now, so the next free index is 2. The first row skips it, the second
    // names a file that was never written, and the third has a good room 2 that must not survive
    // the failure of room 3.
    const std::vector<Case> cases = {
        {"gap", R"({"assets": [{"kind": "room", "index": 3, "name": "RmGap", "files": ["start.json"]}]})"},
        {"missing file", R"({"assets": [{"kind": "room", "index": 2, "name": "RmLost", "files": ["lost.json"]}]})"},
        {"bad room after a good one",
         R"({"assets": [{"kind": "room", "index": 2, "name": "RmOk", "files": ["start.json"]},
                        {"kind": "room", "index": 3, "name": "RmTwice", "files": ["bad.json"]}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        load_manifest(c.manifest);
        EXPECT_THROW(gm::room_add_from_manifest(), gm::Error);
        EXPECT_FALSE(gm::room_exists(2)); // nothing of a refused manifest is kept
    }
}

} // namespace
