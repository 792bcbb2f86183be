// Which light casts the shadow, the slot the shaders see it in, and views of
// the casting lights that stay sound when a light points straight down.
#include "qirno/renderers/shadow_pass.hpp"

#include "qirno/scene/camera_state.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/punctual_lights.hpp"
#include "qirno/scene/spot_light.hpp"
#include "qirno/startup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ShadowCasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_shutdown();
        qirno_startup();
    }
    void TearDown() override { qirno_shutdown(); }
};

// One punctual light of a case: 's' spot, 'p' point; upper case casts; a
// trailing '-' marks it disabled, a trailing 'x' one that does not affect
// lightmaps; 'n' a spot without its callbacks.
std::shared_ptr<QIRNO_PunctualLight> make_light(const std::string& code) {
    std::shared_ptr<QIRNO_PunctualLight> light;
    if (std::tolower(code[0]) == 'p')
        light = std::make_shared<QIRNO_PointLight>();
    else
        light = std::make_shared<QIRNO_SpotLight>(QIRNO_Color(), QIRNO_Vec3(), 300.0);
    light->CastShadows = std::isupper(code[0]) || code[0] == 'n';
    light->Enabled = code.find('-') == std::string::npos;
    light->AffectLightmaps = code.find('x') == std::string::npos;
    if (code[0] == 'n')
        light->get_zfar_callback() = nullptr;
    return light;
}

// The caster's index is its place in the punctual-light list, from which
// each program finds its own slot; a caster that no program packs casts
// nothing, as no program could show its shadow.
TEST_F(ShadowCasterTest, ChoosesTheSunThenTheFirstEnabledCastingSpotThatAProgramPacks) {
    const std::vector<std::string> eightOn(8, "s");
    const std::vector<std::string> eightOnOutsideLightmaps(8, "sx");
    const auto then = [](std::vector<std::string> lights, std::vector<std::string> more) {
        lights.insert(lights.end(), more.begin(), more.end());
        return lights;
    };
    struct Case {
        const char* label;
        bool shadows;
        const char* sun; // "" none, "S" casting, "s" not casting, "S-" casting but disabled
        std::vector<std::string> lights;
        int expectedLight; // -2 none, -1 the sun, else the index in the list
        double expectedIndex;
        double expectedZFar;
    } cases[] = {
        {"shadows off", false, "S", {"S"}, -2, -1.0, 0.0},
        {"the sun before every spot", true, "S", {"S", "S"}, -1, -1.0, 2048.0},
        {"no sun: the first casting spot", true, "", {"s", "p", "S", "s", "s", "S"}, 2, 2.0, 300.0},
        {"a sun that does not cast", true, "s", {"s", "S"}, 1, 1.0, 300.0},
        {"point lights never cast", true, "", {"P", "P"}, -2, -1.0, 0.0},
        {"a light without callbacks is passed over", true, "", {"n", "S"}, 1, 1.0, 300.0},
        {"a disabled sun gives way", true, "S-", {"S"}, 0, 0.0, 300.0},
        {"a disabled spot gives way", true, "", {"S-", "S"}, 1, 1.0, 300.0},
        {"the index counts disabled lights", true, "", {"p-", "s", "s-", "S"}, 3, 3.0, 300.0},
        {"nothing casts", true, "s", {"s", "p"}, -2, -1.0, 0.0},
        {"the eighth enabled light is packed", true, "", then({"s-"}, then(std::vector<std::string>(7, "s"), {"S"})), 8,
         8.0, 300.0},
        {"after eight enabled lights: packed by no program", true, "", then(eightOn, {"S"}), -2, -1.0, 0.0},
        {"after eight outside the lightmaps: the lightmap program packs it", true, "",
         then(eightOnOutsideLightmaps, {"S"}), 8, 8.0, 300.0},
        {"after eight, itself outside the lightmaps", true, "", then(eightOnOutsideLightmaps, {"Sx"}), -2, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_light_punctual_clear();
        std::shared_ptr<QIRNO_DirectionalLight> sun;
        if (c.sun[0] != '\0') {
            sun = std::make_shared<QIRNO_DirectionalLight>();
            sun->CastShadows = c.sun[0] == 'S';
            sun->Enabled = c.sun[1] != '-';
            sun->ShadowmapArea = 2048.0;
        }
        qirno_light_directional_set(sun);
        std::vector<std::shared_ptr<QIRNO_PunctualLight>> lights;
        for (const std::string& code : c.lights) {
            lights.push_back(make_light(code));
            qirno_light_punctual_add(lights.back());
        }

        const auto caster = qirno::detail::qirno_shadow_caster_choose(c.shadows);
        if (c.expectedLight == -2) {
            EXPECT_EQ(caster.Light, nullptr);
            continue;
        }
        const std::shared_ptr<QIRNO_Light> expected =
            c.expectedLight == -1 ? std::shared_ptr<QIRNO_Light>(sun) : lights[c.expectedLight];
        EXPECT_EQ(caster.Light, expected);
        EXPECT_EQ(caster.Index, c.expectedIndex);
        EXPECT_EQ(caster.ZFar, c.expectedZFar);
        EXPECT_EQ(caster.Matrix, expected->get_shadowmap_matrix_callback()(*expected));
    }
}

// A view matrix whose rotation rows are unit length and at right angles, and
// which carries the light's direction as its forward axis.
void expect_sound_view(const std::vector<double>& view, QIRNO_Vec3 direction) {
    ASSERT_EQ(view.size(), 16u);
    for (double v : view) ASSERT_TRUE(std::isfinite(v));
    // columns 0 to 2 of the upper 3 x 3 are the camera's right, up and forward
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0.0;
            for (int r = 0; r < 3; ++r) dot += view[r * 4 + a] * view[r * 4 + b];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-5) << "axes " << a << ", " << b;
        }
    direction = direction.Normalize();
    EXPECT_NEAR(view[2], direction.X, 1e-5);
    EXPECT_NEAR(view[6], direction.Y, 1e-5);
    EXPECT_NEAR(view[10], direction.Z, 1e-5);
}

TEST_F(ShadowCasterTest, CasterViewsStaySoundForLightsAlongTheVertical) {
    qirno_camera_set_position(QIRNO_Vec3(10.0, 20.0, 30.0));
    const QIRNO_Vec3 directions[] = {{0.0, 0.0, -1.0}, {0.0, 0.0, 5.0}, {0.0001, 0.0, -1.0}, {-1.0, 0.0, -1.0}};
    for (const QIRNO_Vec3& direction : directions) {
        SCOPED_TRACE(std::to_string(direction.X) + " " + std::to_string(direction.Z));
        QIRNO_DirectionalLight sun(QIRNO_Color(), direction);
        expect_sound_view(sun.get_view_matrix_callback()(sun), direction);
        QIRNO_SpotLight spot(QIRNO_Color(), QIRNO_Vec3(1.0, 2.0, 3.0), 50.0, direction);
        expect_sound_view(spot.get_view_matrix_callback()(spot), direction);
    }
}

} // namespace
