// Ambient occlusion in the fixture's frame: the crease where the box stands
// on the ground darkens, open ground does not, and with the occlusion off
// the depth pass alone changes nothing in the picture.
#include "frame_fixture.hpp"

namespace qirno_test {
namespace {

class FrameSsao : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // occlusion dims the ambient light only: let the sky light the scene
        // alone, so that no direct light or shadow hides the crease
        qirno_light_directional_set(nullptr);
        qirno_light_punctual_clear();
        qirno_light_ambient_set_up(QIRNO_Color(230, 230, 230, 1));
        qirno_light_ambient_set_down(QIRNO_Color(150, 150, 150, 1));
    }
};

TEST_F(FrameSsao, TheCreaseBetweenBoxAndGroundDarkensAndOpenGroundDoesNot) {
    const Picture off = render_frame();
    renderer->EnableGBuffer = true;
    renderer->EnableSSAO = true;
    const Picture on = render_frame();
    save_picture(off, "frame_ssao_off");
    save_picture(on, "frame_ssao_on");

    // the ground just in front of the box's face towards the camera, and
    // ground far from every object
    const QIRNO_Vec2 crease = fixture_project(QIRNO_Vec3(0.0, -1.12, 0.0), size, size);
    const QIRNO_Vec2 open = fixture_project(QIRNO_Vec3(-2.0, -7.0, 0.0), size, size);
    const double creaseRatio = on.patch_luma(crease) / off.patch_luma(crease);
    const double openRatio = on.patch_luma(open) / off.patch_luma(open);
    SCOPED_TRACE("crease " + std::to_string(creaseRatio) + ", open ground " + std::to_string(openRatio));
    EXPECT_LT(creaseRatio, 0.92);
    EXPECT_LT(creaseRatio, openRatio - 0.05);
    EXPECT_GT(openRatio, 0.95);
}

TEST_F(FrameSsao, WithTheOcclusionOffTheDepthPassChangesNothing) {
    const Picture plain = render_frame();
    renderer->EnableGBuffer = true;
    const Picture depthOnly = render_frame();
    EXPECT_EQ(depthOnly.rgba, plain.rgba);
    // the flag alone, without the depth pass, does not switch anything on
    renderer->EnableGBuffer = false;
    renderer->EnableSSAO = true;
    EXPECT_EQ(render_frame().rgba, plain.rgba);
}

} // namespace
} // namespace qirno_test
