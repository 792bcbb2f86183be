// The fixture's frame presented through the post-processor: with no effect
// it is the plain frame, each effect changes it the way it should, and FXAA
// softens the hard edges of the objects while flat areas stay.
#include "frame_fixture.hpp"

#include <cmath>
#include <cstdlib>

namespace qirno_test {
namespace {

class FramePost : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        renderer->UseAppSurface = true;
        renderer->EnableShadows = true;
    }
    // The frame presented without a post-processor, then with `post`.
    std::pair<Picture, Picture> plain_and(const std::shared_ptr<QIRNO_PostProcessor>& post) {
        renderer->PostProcessor = nullptr;
        Picture plain = render_frame();
        renderer->PostProcessor = post;
        Picture processed = render_frame();
        return {std::move(plain), std::move(processed)};
    }
    static int largest_difference(const Picture& a, const Picture& b) {
        int d = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i) d = std::max(d, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        return d;
    }
    // Sum of the luma steps between neighbours: lower where edges are soft.
    static double total_variation(const Picture& p) {
        double sum = 0.0;
        for (int y = 0; y + 1 < p.height; ++y)
            for (int x = 0; x + 1 < p.width; ++x)
                sum += std::abs(p.luma(x + 1, y) - p.luma(x, y)) + std::abs(p.luma(x, y + 1) - p.luma(x, y));
        return sum;
    }
};

TEST_F(FramePost, WithNoEffectThePictureIsThePlainFrame) {
    const auto [plain, processed] = plain_and(std::make_shared<QIRNO_PostProcessor>());
    save_picture(plain, "frame_post_plain");
    EXPECT_LE(largest_difference(plain, processed), 1);
}

TEST_F(FramePost, GreyscaleGivesEqualChannels) {
    auto post = std::make_shared<QIRNO_PostProcessor>();
    post->Grayscale = 1.0;
    const auto [plain, grey] = plain_and(post);
    save_picture(grey, "frame_post_grey");
    int coloured = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const auto p = grey.at(x, y), q = plain.at(x, y);
            coloured += std::abs(q[0] - q[2]) > 20 ? 1 : 0;
            ASSERT_LE(std::abs(p[0] - p[1]), 1) << x << ", " << y << " " << describe(p);
            ASSERT_LE(std::abs(p[1] - p[2]), 1) << x << ", " << y << " " << describe(p);
        }
    EXPECT_GT(coloured, size * size / 4) << "the plain frame has colour to lose";
}

TEST_F(FramePost, VignetteDarkensTheCornersAndNotTheCentre) {
    auto post = std::make_shared<QIRNO_PostProcessor>();
    post->Vignette = 1.0;
    const auto [plain, vignetted] = plain_and(post);
    save_picture(vignetted, "frame_post_vignette");
    const QIRNO_Vec2 corners[] = {{2, 2}, {size - 3.0, 2}, {2, size - 3.0}, {size - 3.0, size - 3.0}};
    for (const auto& c : corners) {
        SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
        EXPECT_LT(vignetted.patch_luma(c), 0.8 * plain.patch_luma(c));
    }
    const QIRNO_Vec2 centre(size / 2.0, size / 2.0);
    EXPECT_NEAR(vignetted.patch_luma(centre), plain.patch_luma(centre), 0.05 * plain.patch_luma(centre) + 2);
}

TEST_F(FramePost, FxaaSoftensTheObjectsEdgesAndLeavesFlatAreas) {
    // against the same post-processor without antialiasing, so that only
    // FXAA differs
    auto post = std::make_shared<QIRNO_PostProcessor>();
    renderer->PostProcessor = post;
    const Picture plain = render_frame();
    post->Antialiasing = QIRNO_EAntialiasing::FXAA;
    const Picture smoothed = render_frame();
    save_picture(smoothed, "frame_post_fxaa");
    const double before = total_variation(plain), after = total_variation(smoothed);
    SCOPED_TRACE("total variation " + std::to_string(before) + " -> " + std::to_string(after));
    EXPECT_LT(after, 0.97 * before);
    // the sky above the horizon is flat: nothing to soften there
    for (int x = 0; x < size; ++x) EXPECT_EQ(smoothed.at(x, 2), plain.at(x, 2)) << x;
    // along the box's silhouette colours between the two sides appear
    int changed = 0;
    for (std::size_t i = 0; i < plain.rgba.size(); i += 4) changed += plain.rgba[i] != smoothed.rgba[i] ? 1 : 0;
    EXPECT_GT(changed, 20);
    EXPECT_LT(changed, size * size / 3) << "only the edges change";
}

} // namespace
} // namespace qirno_test
