// The zombies' programs on a real driver: both build from the lit and depth
// sources with the dissolve switched on, and a zombie's apply handler feeds
// them its dissolve and hit flash.
#include <gtest/gtest.h>

#include "demo/actors/zombie.hpp"
#include "demo/actors/zombie_material.hpp"
#include "demo/shared/assets.hpp"
#include "support/fresh_library.hpp"
#include "support/headless_gpu.hpp"

namespace {

// Builds the two zombie programs on a headless driver and checks which uniforms the apply handler
// uploads. The environment prepares the driver and adds the demo's shader manifest once for the
// whole run, while the fixture restarts the library around each test. An upload test sets a
// program, records the calls made by the handler alone, and then looks up values by uniform name
// in the recording.
class ZombieProgramEnvironment : public qirno_test::HeadlessGpuEnvironment {
public:
    ZombieProgramEnvironment() : HeadlessGpuEnvironment(64, "zombie program tests") {}
    void SetUp() override {
        HeadlessGpuEnvironment::SetUp();
        gm::asset_manifest_add(gm::data_directory() + "/demo/shaders.json");
    }
};

// Registration happens while globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ZombieProgramEnvironment());

class ZombieProgram : public ::testing::Test {
protected:
    void SetUp() override { qirno_test::restart_library(); }
    void TearDown() override { qirno_test::stop_library(); }
};

// The values the recorder saw uploaded to `name`, the last time.
std::vector<double> uploaded(const std::string& name) {
    // Later uploads overwrite earlier ones during the walk. The list stays empty if the name was
    // not uploaded at all, which differs from an upload of zero.
    std::vector<double> values;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls())
        if (call.kind == gm::GpuCallKind::Uniform && call.name == name)
            values = call.values;
    return values;
}

// Uploads are single precision.
void expect_uploaded(const std::string& name, const std::vector<double>& want) {
    SCOPED_TRACE(name);
    const std::vector<double> got = uploaded(name);
    // A missing upload fails here as size 0 and leaves the helper before the loop could index past
    // the end of want or skip the comparison silently.
    ASSERT_EQ(got.size(), want.size());
    // The tolerance covers the rounding to float: 0.3 comes back as about 0.300000012, off by
    // 1.2e-8.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7);
}

TEST_F(ZombieProgram, BothProgramsBuild) {
    EXPECT_TRUE(gm::shader_is_compiled(demo::shader_zombie));
    EXPECT_TRUE(gm::shader_is_compiled(demo::shader_zombie_depth));
}

TEST_F(ZombieProgram, ApplyFeedsTheZombiesDissolveAndFlashToEitherProgram) {
    struct Case {
        const char* label;
        gm::Shader program;
        double dissolve, hurt;
    } cases[] = {
        {"lit, living and unhurt", demo::shader_zombie, 0, 0},
        {"lit, just created", demo::shader_zombie, 1, 0},
        {"depth, dissolving and hit", demo::shader_zombie_depth, 0.4, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        demo::OZombie zombie;
        zombie.dissolve = c.dissolve;
        zombie.hurt = c.hurt;
        // The handler acts on the program that is current, so the program is set first. Recording
        // starts after that and stops before the reset, which keeps the uploads of both calls out
        // of the log.
        gm::shader_set(c.program);
        gm::gpu_recorder_start();
        demo::zombie_material_on_apply(zombie);
        gm::gpu_recorder_stop();
        gm::shader_reset();
        expect_uploaded("u_fDissolveThreshold", {c.dissolve});
        expect_uploaded("u_fDissolveRange", {0.3});
        expect_uploaded("u_vDissolveScale", {20, 20});
        // the depth program has no colour to tint or flash
        if (c.program == demo::shader_zombie) {
            expect_uploaded("u_vDissolveColor", {0, 1, 0.5});
            // The flash strength travels in the fourth component. An unhurt zombie still uploads
            // it, as 0, so a flash from an earlier draw cannot remain in the program.
            expect_uploaded("u_vSilhouette", {1, 1, 1, c.hurt});
        }
    }
}

TEST_F(ZombieProgram, OtherProgramsIgnoreTheHandler) {
    demo::OZombie zombie;
    gm::shader_set(gm::Shader(27));
    gm::gpu_recorder_start();
    demo::zombie_material_on_apply(zombie);
    gm::gpu_recorder_stop();
    gm::shader_reset();
    // An empty list means that no threshold was sent; a threshold of 0 would have left one value.
    EXPECT_TRUE(uploaded("u_fDissolveThreshold").empty());
}

} // namespace
