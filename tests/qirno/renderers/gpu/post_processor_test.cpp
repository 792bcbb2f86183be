// How the post-processor draws: straight, through one pass, or through a
// work surface and FXAA; what it leaves of the caller's state; the values its
// programs receive.
#include "post_picture.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"
#include "qirno/renderers/post_processor.hpp"

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

namespace qirno_test {
namespace {

using PostProcessorDraw = PostPictureTest;

// The alpha of 128 tells the two ways of drawing apart: copied, the pixel reads back as it is;
// blended over white, it does not.
constexpr Rgba half_red{255, 0, 0, 128};

Rgba solid(int, int) { return half_red; }

TEST_F(PostProcessorDraw, DisabledDrawsThePictureUnderTheCallersStateAndIgnoresTheEffects) {
    const gm::Surface picture = make_picture(8, 8, solid);
    QIRNO_PostProcessor post;
    post.Enabled = false;
    post.Grayscale = 1;
    post.Vignette = 1;
    post.Antialiasing = QIRNO_EAntialiasing::FXAA;
    const gm::GpuState before = gm::gpu_get_state();
    // The 8 x 8 picture covers x 4..11 and y 2..9, so (5, 3) is inside and (3, 3) just outside.
    // Blending gives green 255 * 127 / 255 = 127 and alpha 128 * 128 / 255 + 127 = 191.
    const Pixels out = draw_to_pixels(16, 16, {255, 255, 255, 255}, [&] { post.draw(picture, 4, 2); });
    // the caller's blending stands: half red over white
    EXPECT_EQ(out.at(5, 3), (Rgba{255, 127, 127, 191}));
    EXPECT_EQ(out.at(3, 3), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(gm::gpu_get_state(), before);
    // Being disabled wins over the FXAA setting: no work surface is made.
    EXPECT_EQ(post.get_work_surface(), gm::Surface(gm::noone));
    gm::surface_free(picture);
}

// The same placement in every mode: the caller's world matrix moves the
// picture, the target's pixels are replaced, and the caller's state and
// matrix come back.
TEST_F(PostProcessorDraw, EachModeShowsThePictureWhereTheCallerPutsIt) {
    struct Case {
        const char* label;
        QIRNO_EAntialiasing antialiasing;
        bool keepsWorkSurface;
    } cases[] = {
        {"none", QIRNO_EAntialiasing::None, false},
        {"fxaa", QIRNO_EAntialiasing::FXAA, true},
        // a value past the enumeration draws straight, as None does
        {"unknown", static_cast<QIRNO_EAntialiasing>(2), false},
    };
    const gm::Surface picture = make_picture(8, 6, solid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_PostProcessor post;
        post.Antialiasing = c.antialiasing;
        // The move by (5, 3) adds to the draw position (4, 2), which puts the 8 x 6 picture at (9,
        // 5); its last pixel is (16, 10).
        const std::vector<double> world = gm::matrix_build(5, 3, 0, 0, 0, 0, 1, 1, 1);
        gm::matrix_set(gm::matrix_world, world);
        const gm::GpuState before = gm::gpu_get_state();
        const Pixels out = draw_to_pixels(24, 24, {255, 255, 255, 255}, [&] { post.draw(picture, 4, 2); });
        // Has to come before the reset below, which would overwrite the world matrix being
        // checked.
        EXPECT_EQ(gm::matrix_get(gm::matrix_world), world);
        EXPECT_EQ(gm::gpu_get_state(), before);
        gm::detail::reset_current_matrices();

        // picture at (9, 5) to (17, 11): not blended over the white
        EXPECT_EQ(out.at(9, 5), half_red);
        EXPECT_EQ(out.at(16, 10), half_red);
        EXPECT_EQ(out.at(8, 5), (Rgba{255, 255, 255, 255}));
        EXPECT_EQ(out.at(17, 11), (Rgba{255, 255, 255, 255}));

        const gm::Surface work = post.get_work_surface();
        EXPECT_EQ(gm::surface_exists(work), c.keepsWorkSurface);
        if (c.keepsWorkSurface) {
            // the first pass filled all of it, at (0, 0) under no world matrix
            const Pixels first = read(work);
            EXPECT_EQ(first.width, 8);
            EXPECT_EQ(first.height, 6);
            EXPECT_EQ(first.at(0, 0), half_red);
            EXPECT_EQ(first.at(7, 5), half_red);
        }
        post.destroy();
        // For the modes without a work surface this holds trivially; for FXAA it shows that
        // destroy released the surface.
        EXPECT_FALSE(gm::surface_exists(work));
    }
    gm::surface_free(picture);
}

TEST_F(PostProcessorDraw, TheWorkSurfaceFollowsThePicturesSizeAndDestroyFreesIt) {
    QIRNO_PostProcessor post;
    post.Antialiasing = QIRNO_EAntialiasing::FXAA;
    int destroyed = 0;
    post.add_destroy_action([&](QIRNO_Class&) { ++destroyed; });
    const gm::Surface target = gm::surface_create(32, 32);
    gm::Surface first;
    // The second size changes both sides and the third repeats it, so the draw is checked both
    // when the work surface must be resized and when it already fits.
    for (const auto& [width, height] : {std::array{16, 16}, std::array{24, 8}, std::array{24, 8}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const gm::Surface picture = make_picture(width, height, solid);
        gm::surface_set_target(target);
        post.draw(picture, 0, 0);
        gm::surface_reset_target();
        gm::surface_free(picture);
        // The handle is taken in the first round only. Later rounds compare against it, so the
        // post-processor has to resize its surface and not replace it.
        if (first == gm::Surface())
            first = post.get_work_surface();
        EXPECT_EQ(post.get_work_surface(), first);
        EXPECT_EQ(gm::surface_get_width(first), width);
        EXPECT_EQ(gm::surface_get_height(first), height);
    }
    post.destroy();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(gm::surface_exists(first));
    // a second destroy, and one on a post-processor that never antialiased
    post.destroy();
    QIRNO_PostProcessor plain;
    plain.destroy();
    gm::surface_free(target);
}

std::vector<float> uniform_value(int asset, const char* name, int count) {
    const GLuint program = gm::detail::shader_gl_program(gm::Shader(asset));
    // Four floats hold the largest uniform asked for, as glGetUniformfv writes all its components
    // whatever count says. The filler -99 stays when the program has no such active uniform, so
    // the comparison fails visibly instead of matching a zero.
    std::vector<float> value(4, -99.0f);
    const GLint location = glGetUniformLocation(program, name);
    if (location >= 0)
        glGetUniformfv(program, location, value.data());
    value.resize(static_cast<std::size_t>(count));
    return value;
}

// What the programs receive, read back from them after the draw.
TEST_F(PostProcessorDraw, ProgramsReceiveTheTexelSizeTheOffsetsAndTheVignetteColour) {
    struct Case {
        const char* label;
        int width, height;
        double aberration;
        double vignetteColour;
        // Red first, each byte over 255: 51 / 255 = 0.2 and 102 / 255 = 0.4.
        std::vector<float> colour;
    } cases[] = {
        {"full hd, default black", 1920, 1080, 0, 0, {0, 0, 0}},
        {"red vignette, strong aberration", 64, 32, 7, gm::c_red, {1, 0, 0}},
        {"mixed colour", 10, 20, 0.5, gm::make_colour_rgb(51, 102, 255), {0.2f, 0.4f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const gm::Surface picture = make_picture(c.width, c.height, solid);
        QIRNO_PostProcessor post;
        // FXAA takes the route with two passes, so one draw sets the uniforms of both programs
        // read below, 14 and 29.
        post.Antialiasing = QIRNO_EAntialiasing::FXAA;
        post.ChromaticAberration = c.aberration;
        post.VignetteColor = c.vignetteColour;
        // 0.25 and 1.5, like the aberrations in the table, are exact in binary, so the floats can
        // be compared for equality.
        post.Grayscale = 0.25;
        post.Vignette = 1.5;
        // The pixels are thrown away. Uniform values stay with their program after the draw, so
        // they can be queried once the target is gone.
        draw_to_pixels(4, 4, {0, 0, 0, 255}, [&] { post.draw(picture, 0, 0); });
        // From the picture's size, not the 4 x 4 target's: 64 x 32 gives 0.015625 and 0.03125.
        const std::vector<float> texel{1.0f / c.width, 1.0f / c.height};
        EXPECT_EQ(uniform_value(14, "u_vTexel", 2), texel);
        EXPECT_EQ(uniform_value(29, "u_vTexelVS", 2), texel);
        EXPECT_EQ(uniform_value(29, "u_vTexelPS", 2), texel);
        // The offsets are the same in each case; the strength travels apart from them in
        // u_fDistortion.
        EXPECT_EQ(uniform_value(14, "u_vOffset", 3), (std::vector<float>{-1, 0, 1}));
        EXPECT_EQ(uniform_value(14, "u_fDistortion", 1), (std::vector<float>{static_cast<float>(c.aberration)}));
        EXPECT_EQ(uniform_value(14, "u_vVignetteColor", 3), c.colour);
        EXPECT_EQ(uniform_value(14, "u_fGrayscale", 1), (std::vector<float>{0.25f}));
        EXPECT_EQ(uniform_value(14, "u_fVignette", 1), (std::vector<float>{1.5f}));
        post.destroy();
        gm::surface_free(picture);
    }
}

} // namespace
} // namespace qirno_test
