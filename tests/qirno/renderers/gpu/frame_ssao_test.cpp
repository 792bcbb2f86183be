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

// How much darker `on` is than `off` at each pixel, 0 where `off` is black.
std::vector<double> darkening(const Picture& on, const Picture& off) {
    std::vector<double> out(off.rgba.size() / 4, 0.0);
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x)
            if (const int lit = off.luma(x, y); lit > 0)
                out[y * off.width + x] = 1.0 - double(on.luma(x, y)) / lit;
    return out;
}

// To look at: white where nothing darkens, black at a tenth darker or more.
Picture darkening_picture(const std::vector<double>& d, int width, int height) {
    Picture picture{width, height, std::vector<std::uint8_t>(d.size() * 4, 255)};
    for (std::size_t i = 0; i < d.size(); ++i)
        for (int k = 0; k < 3; ++k)
            picture.rgba[i * 4 + k] = static_cast<std::uint8_t>(std::clamp(255.0 - 2550.0 * d[i], 0.0, 255.0));
    return picture;
}

// The occlusion picture and the depth picture it reads may differ in size:
// whatever the two scales, open ground is as lit as without the occlusion
// (no band of it darkens) and the crease beside the box darkens.
TEST_F(FrameSsao, AtEveryScaleOpenGroundStaysLitAndTheCreaseDarkens) {
    struct Case {
        const char* label;
        double gbufferScale, ssaoScale;
    };
    const Case cases[] = {
        {"both at 1", 1, 1},
        {"occlusion at 0.9", 1, 0.9},
        {"occlusion at 0.75", 1, 0.75},
        {"occlusion at 0.6", 1, 0.6},
        {"occlusion at 0.5", 1, 0.5},
        {"occlusion at 0.25", 1, 0.25},
        {"both at 0.75", 0.75, 0.75},
        {"depth at 0.5, occlusion at 0.75", 0.5, 0.75},
    };
    // open ground: the pixels where only ground 2.5 units or more from every
    // object's footprint shows
    std::vector<int> open(size * size, 0); // 1 open, -1 not
    for (double y = -14.0; y <= 10.0; y += 0.1)
        for (double x = -12.0; x <= 12.0; x += 0.1) {
            const QIRNO_Vec3 p(x, y, 0.0);
            const QIRNO_Vec2 pixel = fixture_project(p, size, size);
            if (pixel.X < 0 || pixel.Y < 0 || pixel.X >= size || pixel.Y >= size)
                continue;
            bool near = false;
            for (const FixtureObject& o : scene->objects)
                near = near || (o.name != "ground" && x > o.boxMin.X - 2.5 && x < o.boxMax.X + 2.5 &&
                                y > o.boxMin.Y - 2.5 && y < o.boxMax.Y + 2.5);
            const QIRNO_Vec3 toEye = FixtureScene::eye().Sub(p);
            int& here = open[int(pixel.Y) * size + int(pixel.X)];
            here = (near || scene->blocked(p, toEye, toEye.Length()) || here < 0) ? -1 : 1;
        }
    const int count = static_cast<int>(std::count(open.begin(), open.end(), 1));
    ASSERT_GT(count, size * size / 8);
    const Picture off = render_frame();
    save_picture(off, "frame_ssao_scales_off");
    const QIRNO_Vec2 crease = fixture_project(QIRNO_Vec3(0.0, -1.12, 0.0), size, size);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        renderer->EnableGBuffer = true;
        renderer->EnableSSAO = true;
        renderer->GBufferScale = c.gbufferScale;
        renderer->SSAOScale = c.ssaoScale;
        const Picture on = render_frame();
        const std::vector<double> d = darkening(on, off);
        const std::string name = "frame_ssao_scales_" + std::to_string(&c - cases);
        save_picture(on, name);
        save_picture(darkening_picture(d, size, size), name + "_darkening");
        // over all of the open ground, and over each row of it: a band is a row
        double sum = 0, worstRow = 0;
        for (int y = 0; y < size; ++y) {
            double rowSum = 0;
            int rowCount = 0;
            for (int x = 0; x < size; ++x)
                if (open[y * size + x] > 0) {
                    rowSum += d[y * size + x];
                    ++rowCount;
                }
            sum += rowSum;
            if (rowCount >= 16)
                worstRow = std::max(worstRow, rowSum / rowCount);
        }
        const double mean = sum / count;
        const double creaseRatio = on.patch_luma(crease) / off.patch_luma(crease);
        SCOPED_TRACE("open ground " + std::to_string(mean) + ", its darkest row " + std::to_string(worstRow) +
                     ", crease " + std::to_string(creaseRatio));
        // a band of false occlusion darkens rows of the ground by a per cent
        // or more, and the ground as a whole by a few tenths of one
        EXPECT_LT(mean, 0.0025);
        EXPECT_LT(worstRow, 0.015);
        EXPECT_LT(creaseRatio, 1.0 - mean - 0.03);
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
