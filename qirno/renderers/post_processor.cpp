/*
 * Draws a picture in one or two shader passes. Without FXAA the graded picture goes straight to
 * the current target at (x, y). With FXAA it goes first to a work surface of the same size, at the
 * origin, and a second program then draws that surface at (x, y). The scopes bring back the GPU
 * state, target and world matrix, and the work surface is kept for later draws.
 */
#include "qirno/renderers/post_processor.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"
#include "qirno/renderers/renderers_assets.hpp"
#include "qirno/renderers/surface_check.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include <optional>
#include <vector>

namespace {

// Shader assets of the game data.
constexpr gm::Shader post_process_shader{14};
constexpr gm::Shader fxaa_shader{29};

} // namespace

QIRNO_PostProcessor::QIRNO_PostProcessor() {
    inherit_(ClassRecord_);
    ColorGradingLUT =
        gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(qirno::detail::sprite_color_grading_identity), 0);
}

QIRNO_PostProcessor& QIRNO_PostProcessor::draw(gm::Surface surface, double x, double y) {
    if (!Enabled) {
        gm::draw_surface(surface, x, y);
        return *this;
    }

    const int width = gm::surface_get_width(surface);
    const int height = gm::surface_get_height(surface);
    // The size of one pixel in texture coordinates: a picture 1280 wide gives 1 / 1280 =
    // 0.00078125.
    const double texelWidth = 1.0 / width;
    const double texelHeight = 1.0 / height;

    const gm::GpuStateScope state;
    gm::gpu_set_tex_filter(true);
    // Without repeat, a read shifted past the picture's edge takes the edge colour instead of
    // wrapping round to the opposite side.
    gm::gpu_set_tex_repeat(false);
    // With blending off the output replaces what is on the target, so the picture's alpha does not
    // mix it with what was there.
    gm::gpu_set_blendenable(false);

    // Only FXAA needs the first pass kept aside: any other value draws the
    // graded picture straight to the target, so that it is never lost in the
    // work surface.
    const bool fxaa = Antialiasing == QIRNO_EAntialiasing::FXAA;
    // Optional, so that the scopes open only for FXAA and can be ended before the second pass.
    std::optional<gm::MatrixScope> world;
    std::optional<gm::SurfaceTargetScope> work;
    if (fxaa) {
        surPostProcess_ = qirno_surface_check(surPostProcess_, width, height);
        world.emplace(gm::matrix_world);
        work.emplace(surPostProcess_);
        // The caller's world matrix must apply once only. Here the picture has to fill the work
        // surface exactly; the second draw, after the matrix is back, places it.
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    }

    gm::ShaderScope program(post_process_shader);
    gm::texture_set_stage(gm::shader_get_sampler_index(post_process_shader, "u_texLut"), ColorGradingLUT);
    gm::shader_set_uniform_f(gm::shader_get_uniform(post_process_shader, "u_vTexel"), texelWidth, texelHeight);
    gm::shader_set_uniform_f(gm::shader_get_uniform(post_process_shader, "u_vOffset"), ChromaticAberrationOffset.X,
                             ChromaticAberrationOffset.Y, ChromaticAberrationOffset.Z);
    gm::shader_set_uniform_f(gm::shader_get_uniform(post_process_shader, "u_fDistortion"), ChromaticAberration);
    gm::shader_set_uniform_f(gm::shader_get_uniform(post_process_shader, "u_fGrayscale"), Grayscale);
    gm::shader_set_uniform_f(gm::shader_get_uniform(post_process_shader, "u_fVignette"), Vignette);
    // The colour's channels run from 0 to 255 and the uniform takes 0 to 1, so a red of 51 is
    // passed as 0.2.
    gm::shader_set_uniform_f(gm::shader_get_uniform(post_process_shader, "u_vVignetteColor"),
                             gm::colour_get_red(VignetteColor) / 255.0, gm::colour_get_green(VignetteColor) / 255.0,
                             gm::colour_get_blue(VignetteColor) / 255.0);
    if (fxaa)
        gm::draw_surface(surface, 0, 0);
    else
        gm::draw_surface(surface, x, y);
    program.end();

    if (fxaa) {
        // The work surface must stop being the target before the second pass can read it as a
        // texture.
        work->end();
        world->end();

        const gm::ShaderScope antialias(fxaa_shader);
        gm::shader_set_uniform_f(gm::shader_get_uniform(fxaa_shader, "u_vTexelVS"), texelWidth, texelHeight);
        gm::shader_set_uniform_f(gm::shader_get_uniform(fxaa_shader, "u_vTexelPS"), texelWidth, texelHeight);
        gm::draw_surface(surPostProcess_, x, y);
    }
    return *this;
}

void QIRNO_PostProcessor::destroy() {
    QIRNO_Class::destroy();
    if (gm::surface_exists(surPostProcess_))
        gm::surface_free(surPostProcess_);
}
