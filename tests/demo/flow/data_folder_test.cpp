// A data folder named anything: every file of the game comes from it.
#include "demo/actors/player.hpp"
#include "demo/demo_fixture.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/flow/sky.hpp"
#include "support/debug_capture.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The build's data, by links, in a folder not named Data, beside an empty
// folder that is: a file read from anywhere but the one folder named fails.
class DataFolder : public DemoTest {
protected:
    void SetUp() override {
        const fs::path real = gm::data_directory();
        const fs::path data = fs::path(dir.path()) / "Shipped";
        fs::create_directories(data);
        fs::create_directories(fs::path(dir.path()) / "Data");
        for (const auto& entry : fs::directory_iterator(real))
            fs::create_symlink(entry.path(), data / entry.path().filename());
        ::setenv("QIRNO_DATA_DIR", data.c_str(), 1);
        DemoTest::SetUp();
    }
    void TearDown() override {
        DemoTest::TearDown();
        ::unsetenv("QIRNO_DATA_DIR");
    }
    qirno_test::TempDir dir;
};

// Named either way, every model, animation, image and room is the named
// folder's, and nothing fails to load.
TEST_F(DataFolder, NotNamedDataHoldsEveryFileTheGameReads) {
    const fs::path data = fs::path(dir.path()) / "Shipped";
    const struct {
        const char* label;
        std::string name;
    } namings[] = {
        {"absolute", data.string()},
        {"relative to where the program started", fs::relative(data).string()},
    };
    for (const auto& c : namings) {
        SCOPED_TRACE(c.label);
        ::setenv("QIRNO_DATA_DIR", c.name.c_str(), 1);
        DemoTest::TearDown();
        DemoTest::SetUp();
        qirno_test::DebugCapture log;
        gm::game_start(demo::room_start);
        frames(1);
        ASSERT_EQ(gm::room_current(), demo::room_demo);
        const demo::OSky& sky = *gm::first<demo::OSky>();
        const demo::OPlayer& player = *gm::first<demo::OPlayer>();
        EXPECT_TRUE(frames_until([&] { return sky.modSky->IsLoaded && player.modCharacter->IsLoaded; }, 10));
        EXPECT_TRUE(frames_until([&] { return player.animIdle->IsLoaded && player.animWalk->IsLoaded; }, 10));
        EXPECT_FALSE(sky.matSky->BaseOpacity.is_none());
        EXPECT_FALSE(gm::first<demo::OMain>()->modGun->Meshes.empty());
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
    }
}

} // namespace
