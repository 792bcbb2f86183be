#include "demo/actors/character.hpp"
#include "demo/demo_fixture.hpp"
#include "demo/flow/sky.hpp"
#include "support/debug_capture.hpp"
#include "support/temp_dir.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Links `from` into `to` entry by entry, but for the paths (relative to
// the top) in `skip`; a folder holding one of them is made and filled alike.
void link_all_but(const fs::path& from, const fs::path& to, const std::set<fs::path>& skip, const fs::path& at = {}) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        const fs::path relative = at / name;
        if (skip.count(relative))
            continue;
        const bool holdsSkipped = std::any_of(skip.begin(), skip.end(), [&](const fs::path& path) {
            return path.string().rfind(relative.string() + "/", 0) == 0;
        });
        if (holdsSkipped)
            link_all_but(entry.path(), to / name, skip, relative);
        else
            fs::create_symlink(entry.path(), to / name);
    }
}

// The number of error lines that name `file`.
int errors_naming(const qirno_test::DebugCapture& log, const std::string& file) {
    int count = 0;
    for (const std::string& line : log.lines())
        if (line.find("[ERROR]") != std::string::npos && line.find(file) != std::string::npos)
            ++count;
    return count;
}

// A data folder like the build's, by links, without the sky sphere and the
// day and night sky images.
class MissingSkyAssets : public DemoTest {
protected:
    void SetUp() override {
        const fs::path data = fs::path(dir.path()) / "Data";
        link_all_but(gm::data_directory(), data,
                     {"QIRNO/Models/Sphere.qirno", "QIRNO/Skies/Sky+60.png", "QIRNO/Skies/Sky-15.png"});
        ::setenv("QIRNO_DATA_DIR", data.c_str(), 1);
        DemoTest::SetUp();
    }
    void TearDown() override {
        DemoTest::TearDown();
        ::unsetenv("QIRNO_DATA_DIR");
    }
    qirno_test::TempDir dir;
};

// Each missing file is said once on the log as an error naming it; the game
// goes on without a sky, and the sky material keeps no stale image.
TEST_F(MissingSkyAssets, AreReportedByPathAndTheGameGoesOn) {
    qirno_test::DebugCapture log;
    gm::game_start(demo::room_start);
    frames(5);
    EXPECT_EQ(gm::room_current(), demo::room_demo);
    const demo::OSky& sky = *gm::first<demo::OSky>();
    EXPECT_FALSE(sky.modSky->IsLoaded);
    EXPECT_TRUE(sky.matSky->BaseOpacity.is_none());
    const std::string image = demo::global().day ? "Data/QIRNO/Skies/Sky+60.png" : "Data/QIRNO/Skies/Sky-15.png";
    EXPECT_EQ(errors_naming(log, demo::OSky::sphere_path), 1);
    EXPECT_EQ(errors_naming(log, image), 1);
}

// Each case starts the game on a data folder of its own, so the fixture's
// start and end are the table's.
class ChangedCharacterAssets : public DemoTest {
protected:
    void SetUp() override {}
    void TearDown() override {}
};

// A character file that is missing or not what its name says is said once on
// the log as an error naming it, and the game goes on without it.
TEST_F(ChangedCharacterAssets, AreReportedByPathAndTheGameGoesOn) {
    struct Case {
        const char* label;
        std::string file;
        bool missing;
    };
    const Case cases[] = {
        {"a missing model", demo::OCharacter::model_path, true},
        {"a corrupt animation", "Data/Assets/Character/Character_Walk.qianim", false},
        {"a corrupt animation without a callback", "Data/Assets/Character/Zombie_Idle.qianim", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_test::TempDir dir;
        const fs::path data = fs::path(dir.path()) / "Data";
        const fs::path relative = c.file.substr(std::string("Data/").size());
        link_all_but(gm::data_directory(), data, {relative});
        if (!c.missing)
            std::ofstream(data / relative, std::ios::binary) << "QIANIM\x03\x04 not an animation";
        ::setenv("QIRNO_DATA_DIR", data.c_str(), 1);
        DemoTest::SetUp();
        {
            qirno_test::DebugCapture log;
            gm::game_start(demo::room_start);
            frames(10);
            EXPECT_EQ(gm::room_current(), demo::room_demo);
            EXPECT_EQ(errors_naming(log, c.file), 1);
        }
        DemoTest::TearDown();
        ::unsetenv("QIRNO_DATA_DIR");
    }
}

} // namespace
