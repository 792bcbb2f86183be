// The fixture's frame compared with stored pictures, so that an unmeant
// change of the picture shows: the plain lit frame, shadows with ambient
// occlusion, and the post-processed, antialiased frame. A pixel may differ
// by 8 in a channel (driver rounding), and 1% of the pixels by more (an
// edge that moves by a pixel). scripts/update-goldens rewrites them.
#include "frame_fixture.hpp"

namespace qirno_test {
namespace {

class GoldenFrames : public FrameTest {
protected:
    static constexpr GoldenTolerance tolerance{8, 0.01};
};

TEST_F(GoldenFrames, PlainLit) {
    const Picture frame = render_frame();
    save_picture(frame, "golden_plain_lit");
    EXPECT_TRUE(matches_golden(frame, "plain_lit", tolerance));
}

TEST_F(GoldenFrames, ShadowsAndAmbientOcclusion) {
    renderer->EnableShadows = true;
    renderer->EnableGBuffer = true;
    renderer->EnableSSAO = true;
    const Picture frame = render_frame();
    save_picture(frame, "golden_shadows_ssao");
    EXPECT_TRUE(matches_golden(frame, "shadows_ssao", tolerance));
}

TEST_F(GoldenFrames, PostProcessedWithFxaa) {
    renderer->EnableShadows = true;
    renderer->EnableGBuffer = true;
    renderer->EnableSSAO = true;
    renderer->UseAppSurface = true;
    auto post = std::make_shared<QIRNO_PostProcessor>();
    post->Vignette = 0.6;
    post->ChromaticAberration = 1.0;
    post->Antialiasing = QIRNO_EAntialiasing::FXAA;
    renderer->PostProcessor = post;
    const Picture frame = render_frame();
    save_picture(frame, "golden_post_fxaa");
    EXPECT_TRUE(matches_golden(frame, "post_fxaa", tolerance));
}

} // namespace
} // namespace qirno_test
