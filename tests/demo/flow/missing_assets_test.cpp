#include "demo/demo_fixture.hpp"
#include "demo/flow/sky.hpp"
#include "support/debug_capture.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// A data folder like the build's, by links, without the sky sphere and the
// day and night sky images.
class MissingSkyAssets : public DemoTest {
protected:
    void SetUp() override {
        const fs::path real = gm::data_directory();
        const fs::path data = fs::path(dir.path()) / "Data";
        link_all_but(real, data, {"QIRNO"});
        link_all_but(real / "QIRNO", data / "QIRNO", {"Models", "Skies"});
        link_all_but(real / "QIRNO" / "Models", data / "QIRNO" / "Models", {"Sphere.qirno"});
        fs::create_directories(data / "QIRNO" / "Skies");
        for (const char* ibl : {"IBL+60.png", "IBL-15.png"})
            fs::create_symlink(real / "QIRNO" / "Skies" / ibl, data / "QIRNO" / "Skies" / ibl);
        ::setenv("QIRNO_DATA_DIR", data.c_str(), 1);
        DemoTest::SetUp();
    }
    void TearDown() override {
        DemoTest::TearDown();
        ::unsetenv("QIRNO_DATA_DIR");
    }
    static void link_all_but(const fs::path& from, const fs::path& to, const std::set<std::string>& skip) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from))
            if (!skip.count(entry.path().filename().string()))
                fs::create_symlink(entry.path(), to / entry.path().filename());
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
    int sphere = 0, sky_image = 0;
    for (const std::string& line : log.lines()) {
        if (line.find("[ERROR]") == std::string::npos)
            continue;
        sphere += line.find(demo::OSky::sphere_path) != std::string::npos ? 1 : 0;
        sky_image += line.find(image) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(sphere, 1);
    EXPECT_EQ(sky_image, 1);
}

} // namespace
