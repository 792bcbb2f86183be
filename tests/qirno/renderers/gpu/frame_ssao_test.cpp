// Ambient occlusion in the fixture's frame: the crease where the box stands
// on the ground darkens, open ground does not, and with the occlusion off
// the depth pass alone changes nothing in the picture.
#include "frame_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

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

// The occlusion picture is drawn at SSAOScale of the frame; the frame finds
// each point's occlusion by its place in the frame, so at every scale the
// same creases darken as at scale 1: on the application surface, and drawn
// straight into a target larger than the renderer, placed off the origin.
TEST_F(FrameSsao, AtEveryOcclusionScaleTheSameCreasesDarken) {
    struct Case {
        const char* label;
        bool appSurface;
        int target; // side of the target drawn into without the application surface
        double x, y;
        std::vector<double> scales; // compared with scale 1
    };
    const Case cases[] = {
        {"into a target of the renderer's size", false, size, 0, 0, {0.5}},
        {"on the application surface", true, size, 0, 0, {0.5}},
        {"into a larger target, the renderer at (30, 20)", false, 200, 30, 20, {0.5}},
    };
    // the pixels that the occlusion darkens by more than 8 percent
    const auto darkened = [](const Picture& on, const Picture& off) {
        std::vector<bool> out(on.rgba.size() / 4);
        for (int y = 0; y < on.height; ++y)
            for (int x = 0; x < on.width; ++x) {
                const int lit = off.luma(x, y);
                out[y * on.width + x] = lit > 30 && on.luma(x, y) < 0.92 * lit;
            }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        renderer->UseAppSurface = c.appSurface;
        renderer->set_position(c.x, c.y);
        const auto frame = [&](bool occlusion, double scale) {
            renderer->EnableGBuffer = occlusion;
            renderer->EnableSSAO = occlusion;
            renderer->SSAOScale = scale;
            if (c.appSurface)
                return render_frame();
            const gm::Surface target = gm::surface_create(c.target, c.target);
            gm::surface_set_target(target);
            gm::draw_clear(gm::make_colour_rgb(sky_red, sky_green, sky_blue));
            camera->apply();
            scene->record();
            renderer->render();
            gm::surface_reset_target();
            Picture picture = read_picture(target);
            gm::surface_free(target);
            return picture;
        };
        const Picture off = frame(false, 1.0);
        const auto reference = darkened(frame(true, 1.0), off);
        const int referenceCount = static_cast<int>(std::count(reference.begin(), reference.end(), true));
        EXPECT_GT(referenceCount, off.width * off.height / 200) << "the creases darken at scale 1";
        const int side = off.width;
        const QIRNO_Vec2 crease = fixture_project(QIRNO_Vec3(0.0, -1.12, 0.0), side, side);
        for (double scale : c.scales) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            const Picture on = frame(true, scale);
            save_picture(on, "frame_ssao_" + std::to_string(&c - cases) + "_scale_" + std::to_string(int(scale * 100)));
            const auto got = darkened(on, off);
            int both = 0, either = 0;
            for (std::size_t i = 0; i < got.size(); ++i) {
                both += got[i] && reference[i];
                either += got[i] || reference[i];
            }
            const double overlap = double(both) / std::max(either, 1);
            // to look at: red where scale 1 darkens, green where this scale
            // does, yellow where both do
            Picture masks{off.width, off.height, std::vector<std::uint8_t>(off.rgba.size(), 0)};
            for (std::size_t i = 0; i < got.size(); ++i) {
                masks.rgba[i * 4] = reference[i] ? 255 : 0;
                masks.rgba[i * 4 + 1] = got[i] ? 255 : 0;
                masks.rgba[i * 4 + 3] = 255;
            }
            save_picture(masks,
                         "frame_ssao_" + std::to_string(&c - cases) + "_darkened_" + std::to_string(int(scale * 100)));
            const double creaseRatio = on.patch_luma(crease, side / 64) / off.patch_luma(crease, side / 64);
            SCOPED_TRACE("overlap " + std::to_string(overlap) + ", crease " + std::to_string(creaseRatio));
            // a coarser picture blurs its edges and softens the darkening: most,
            // not all, of the pixels agree
            EXPECT_GT(overlap, 0.6);
            EXPECT_LT(creaseRatio, 0.95);
        }
        renderer->destroy();
        renderer = std::make_shared<QIRNO_DefaultRenderer>();
        renderer->set_size(size, size);
    }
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
