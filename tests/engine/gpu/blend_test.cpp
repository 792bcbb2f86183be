/*
 * Draws one flat colour over a cleared 2x2 surface and compares the resulting bytes, to check
 * blend modes, colour write masks and the saving and restoring of GPU state. Each row resets the
 * state, applies its own settings and then calls blend(), which clears, draws and reads back one
 * pixel. The last test draws nothing and compares whole state records instead.
 */
#include "gpu_fixture.hpp"

namespace gm::test {
namespace {

class Blend : public GpuTest {
protected:
    // Clears to `dest` (RGBA bytes), draws `src` over the whole target and
    // returns the bytes.
    std::vector<int> blend(const std::vector<int>& dest, const std::vector<int>& src) {
        // Red is the lowest byte of a packed colour: {200, 100, 50} becomes 200 + 25600 + 3276800
        // = 3302600. Alpha is passed separately as a fraction.
        draw_clear_alpha(dest[0] + dest[1] * 256.0 + dest[2] * 65536.0, dest[3] / 255.0);
        // Two triangles span clip space from -1 to 1 and so cover every pixel, which is why
        // reading (0, 0) is enough.
        vertex_submit(keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0},
                                     src[0] + src[1] * 256.0 + src[2] * 65536.0, src[3] / 255.0)),
                      pr_trianglelist, Texture{});
        return rgba(surface_, 0, 0);
    }

    void SetUp() override {
        GpuTest::SetUp();
        surface_ = target(2, 2);
        use_clip_space();
    }

    Surface surface_;
};

TEST_F(Blend, ModesGiveTheExpectedBytes) {
    struct Case {
        const char* label;
        std::function<void()> set;
        std::vector<int> dest, src, expected;
    };
    // In the translucent row alpha comes to 102 * 0.4 + 255 * 0.6 = 193.8, stored as 194. In the
    // add row red would reach 355 and is clamped to 255. Where the destination alpha is kept, 51
    // is a fifth of 255, so colour becomes 51 while alpha is 0 * 51 + 1 * 200.
    const Case cases[] = {
        {"normal, opaque source",
         [] { gpu_set_blendmode(bm_normal); },
         {10, 20, 30, 255},
         {200, 100, 50, 255},
         {200, 100, 50, 255}},
        // 0.4 * 255 = 102: out = src * a + dest * (1 - a), alpha likewise
        {"normal, translucent source",
         [] { gpu_set_blendmode(bm_normal); },
         {0, 0, 255, 255},
         {255, 0, 0, 102},
         {102, 0, 153, 194}},
        {"add", [] { gpu_set_blendmode(bm_add); }, {100, 100, 100, 255}, {255, 40, 0, 255}, {255, 140, 100, 255}},
        {"blending off writes the source",
         [] { gpu_set_blendenable(false); },
         {1, 2, 3, 4},
         {50, 60, 70, 0},
         {50, 60, 70, 0}},
        {"separate alpha keeps the destination alpha",
         [] { gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_zero, bm_one); },
         {0, 0, 0, 200},
         {255, 255, 255, 51},
         {51, 51, 51, 200}},
        {"separate alpha writes the source alpha",
         [] { gpu_set_blendmode_ext_sepalpha(bm_one, bm_zero, bm_one, bm_zero); },
         {9, 9, 9, 9},
         {30, 40, 50, 60},
         {30, 40, 50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Stops one row's mode or disabled blending from carrying into the next.
        detail::gpu_reset_state();
        c.set();
        EXPECT_EQ(blend(c.dest, c.src), c.expected);
    }
}

TEST_F(Blend, ColourWriteMasksHold) {
    struct Case {
        const char* label;
        bool r, g, b, a;
        std::vector<int> expected;
    };
    // Masked channels must show the cleared value. The "all" row leaves 150, 100 and 50 behind,
    // yet "red only" expects 2, 3 and 4, so the clear has to write every channel even though the
    // mask is already set.
    const Case cases[] = {
        {"all", true, true, true, true, {200, 150, 100, 50}},
        {"red only", true, false, false, false, {200, 2, 3, 4}},
        {"no alpha", true, true, true, false, {200, 150, 100, 4}},
        {"alpha only", false, false, false, true, {1, 2, 3, 50}},
        {"none", false, false, false, false, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        detail::gpu_reset_state();
        // With blending off, a written channel holds the source byte exactly, so only the mask
        // decides the result.
        gpu_set_blendenable(false);
        gpu_set_colorwriteenable(c.r, c.g, c.b, c.a);
        EXPECT_EQ(blend({1, 2, 3, 4}, {200, 150, 100, 50}), c.expected);
    }
}

TEST_F(Blend, StateRecordsRoundTripThroughTheStack) {
    const GpuState start = gpu_get_state();
    gpu_push_state();
    gpu_set_blendmode(bm_add);
    gpu_set_cullmode(cull_clockwise);
    gpu_set_zfunc(cmpfunc_equal);
    // Filtering is set per stage; stage 2 is checked below to show that its neighbour is
    // untouched.
    gpu_set_tex_filter_ext(3, true);
    const GpuState changed = gpu_get_state();
    EXPECT_NE(changed, start);
    EXPECT_TRUE(changed.samplers[3].filter);
    EXPECT_FALSE(changed.samplers[2].filter);
    gpu_pop_state();
    EXPECT_EQ(gpu_get_state(), start);
    // The record is a copy that the pop did not alter, so it can be applied again as a whole.
    gpu_set_state(changed);
    EXPECT_EQ(gpu_get_state(), changed);

    // bad values are reported and ignored, never applied
    gpu_set_zfunc(99);
    gpu_set_cullmode(-3);
    gpu_set_blendmode(42);
    // The stage count is itself one past the last valid stage.
    gpu_set_tex_filter_ext(gpu_texture_stages, true);
    EXPECT_EQ(gpu_get_state(), changed);
    gpu_pop_state(); // empty: ignored
    EXPECT_EQ(gpu_get_state(), changed);
}

} // namespace
} // namespace gm::test
