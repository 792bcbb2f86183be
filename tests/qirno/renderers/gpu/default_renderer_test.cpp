// The default renderer's own surfaces follow the render size and their
// scales, the forward pass reads the depth surface or white, and presenting
// through a post-processor shows this frame only.
#include "renderer_test_scene.hpp"

#include "qirno/model/vertex_format_record.hpp"
#include "qirno/shaders/base_shader.hpp"

#include "engine/gpu/recorder.hpp"

#include <map>
#include <string>

namespace qirno_test {
namespace {

using DefaultRendererGpu = RendererGpuTest;

// A surface that does not exist reads as 0 x 0, so the table can state "not made" as a size.
std::array<int, 2> size_of(gm::Surface surface) {
    if (!gm::surface_exists(surface))
        return {0, 0};
    return {gm::surface_get_width(surface), gm::surface_get_height(surface)};
}

// Sizes are render size times the surface's own scale: 1280 * 0.5 = 640. Fractions are dropped, so
// 101 * 0.5 = 50.5 gives 50, and a result of 0 is raised to 1. The work surface is made together
// with the occlusion surface at the same size, and neither exists without the depth pass.
TEST_F(DefaultRendererGpu, SurfacesFollowTheRenderSizeAndTheirScales) {
    struct Case {
        const char* label;
        double width, height, renderScale;
        bool gbuffer, ssao;
        double gbufferScale, ssaoScale;
        std::array<int, 2> depth, occlusion; // 0 x 0: not made
    } cases[] = {
        {"defaults", 64, 64, 1, false, false, 1, 1, {0, 0}, {0, 0}},
        {"depth at half size", 1280, 720, 1, true, false, 0.5, 1, {640, 360}, {0, 0}},
        {"occlusion needs the depth pass", 64, 64, 1, false, true, 1, 1, {0, 0}, {0, 0}},
        {"both at half size", 1280, 720, 1, true, true, 0.5, 0.5, {640, 360}, {640, 360}},
        {"render scale and a fraction", 101, 64, 0.5, true, true, 1, 1, {50, 32}, {50, 32}},
        {"nothing to draw still gives a pixel", 0, 0, 0, true, true, 0, 0, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new renderer for each case, so a surface left from an earlier case cannot pass for one
        // made in this one.
        QIRNO_DefaultRenderer renderer;
        renderer.set_size(c.width, c.height);
        renderer.RenderScale = c.renderScale;
        renderer.EnableGBuffer = c.gbuffer;
        renderer.EnableSSAO = c.ssao;
        renderer.GBufferScale = c.gbufferScale;
        renderer.SSAOScale = c.ssaoScale;
        // The target stays 64 x 64 in every case, so the expected sizes can come only from the
        // renderer's settings and not from the surface being drawn to.
        const gm::Surface target = begin_target(64, 64);
        renderer.render();
        gm::surface_reset_target();
        gm::surface_free(target);
        EXPECT_EQ(size_of(renderer.depth_buffer_surface()), c.depth);
        EXPECT_EQ(size_of(renderer.ssao_surface()), c.occlusion);
        EXPECT_EQ(size_of(renderer.work_surface()), c.occlusion);
        // The handles are copied before destroy(), so the loop tests the surfaces themselves and
        // not what the getters return afterwards.
        const gm::Surface owned[] = {renderer.depth_buffer_surface(), renderer.ssao_surface(), renderer.work_surface()};
        renderer.destroy();
        for (const gm::Surface surface : owned) EXPECT_FALSE(gm::surface_exists(surface));
    }
}

// The radius is scaled along with the occlusion surface, 16 * 0.5 = 8 and 10 * 2 = 20, so it
// covers the same part of the picture at any surface size.
TEST_F(DefaultRendererGpu, OcclusionGetsItsScaledRadiusAndTheCamerasFarPlane) {
    struct Case {
        const char* label;
        double radius, scale, expected;
    } cases[] = {
        {"default radius at half size", 16, 0.5, 8},
        {"full size", 16, 1, 16},
        {"double size", 10, 2, 20},
    };
    qirno_camera_set_zfar(700.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_DefaultRenderer renderer;
        renderer.set_size(64, 64);
        renderer.EnableGBuffer = true;
        renderer.EnableSSAO = true;
        renderer.SSAORadius = c.radius;
        renderer.SSAOScale = c.scale;
        const gm::Surface target = begin_target(64, 64);
        // Recording surrounds the render call alone, which keeps the set-up of the target out of
        // the list.
        gm::gpu_recorder_start();
        renderer.render();
        gm::gpu_recorder_stop();
        gm::surface_reset_target();
        gm::surface_free(target);
        std::map<std::string, double> sent;
        // Only the first component of each uniform is kept, and a name sent several times ends up
        // with its last value.
        for (const gm::GpuCall& call : gm::gpu_recorder_calls())
            if (call.kind == gm::GpuCallKind::Uniform && !call.values.empty())
                sent[call.name] = call.values[0];
        // Looking up a name that was never sent inserts 0, which matches none of the values
        // expected here, so a missing uniform fails too.
        EXPECT_EQ(sent["u_fRadius"], c.expected);
        EXPECT_EQ(sent["u_fClipFar"], 700.0);
        // the rest passes through unchanged
        EXPECT_EQ(sent["u_fPower"], 1.0);
        // 0.03 has no exact float form, so this one is compared with float tolerance.
        EXPECT_FLOAT_EQ(sent["u_fAngleBias"], 0.03);
        EXPECT_EQ(sent["u_fDepthRange"], 10.0);
        renderer.destroy();
    }
}

TEST_F(DefaultRendererGpu, TheForwardPassSeesTheDepthSurfaceOrWhite) {
    // the depth pass paints (10, 20, 30); the forward pass shows what its
    // G-buffer and occlusion samplers hold
    auto material = make_material(gm::make_colour_rgb(10, 20, 30), {QIRNO_ERenderPass::DepthOnly});
    material->set_shader(
        QIRNO_ERenderPass::Forward,
        std::make_shared<QIRNO_BaseShader>(gm::Shader(sampler_program), *qirno::detail::qirno_vformat_default()));
    quads = {make_quad(-1, -1, 2, 2, 1, material)};
    // One renderer serves all the cases on purpose. When "occlusion alone" runs, the depth surface
    // of the case before it still exists, yet white is expected: the flag decides what the
    // samplers get, not the presence of a surface.
    QIRNO_DefaultRenderer renderer;
    renderer.set_size(64, 64);
    renderer.add(quads[0]);
    struct Case {
        const char* label;
        bool gbuffer, ssao;
        // Red and green come from the depth surface, blue from the occlusion surface. With depth
        // only, the painted (10, 20, 30) therefore shows as (10, 20, 255), the last being white
        // standing in for the occlusion.
        std::array<int, 3> expected; // -1: not checked
    } cases[] = {
        {"both off", false, false, {255, 255, 255}},
        {"depth only", true, false, {10, 20, 255}},
        {"occlusion alone does nothing", false, true, {255, 255, 255}},
        {"both on", true, true, {10, 20, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        renderer.EnableGBuffer = c.gbuffer;
        renderer.EnableSSAO = c.ssao;
        const gm::Surface target = begin_target(64, 64);
        renderer.render();
        gm::surface_reset_target();
        const auto p = rgba(target, 32, 32);
        gm::surface_free(target);
        for (int i = 0; i < 3; ++i) {
            if (c.expected[i] < 0)
                continue;
            EXPECT_EQ(p[i], c.expected[i]) << "channel " << i;
        }
    }
    // switched off, the depth surface stays until destroy
    const gm::Surface depth = renderer.depth_buffer_surface();
    EXPECT_TRUE(gm::surface_exists(depth));
    renderer.destroy();
    EXPECT_FALSE(gm::surface_exists(depth));
}

// The order of the frames matters: red comes first, so any of it that survived in the final
// surface would show through the transparent frame after it. The last frame must arrive as blue
// 255 with alpha 128; ordinary alpha blending over the empty target would darken the blue to 255 *
// 128 / 255 = 128.
TEST_F(DefaultRendererGpu, PresentingThroughAPostProcessorShowsThisFrameOnly) {
    QIRNO_DefaultRenderer renderer;
    renderer.set_size(64, 64);
    renderer.UseAppSurface = true;
    const gm::Surface app = gm::application_surface();
    ASSERT_TRUE(gm::surface_exists(app));
    struct Case {
        const char* label;
        double colour, alpha;
        std::array<int, 4> expected;
    } frames[] = {
        {"an opaque frame", gm::make_colour_rgb(255, 0, 0), 1.0, {255, 0, 0, 255}},
        {"then a transparent one", gm::c_black, 0.0, {0, 0, 0, 0}},
        {"then a half-transparent one", gm::make_colour_rgb(0, 0, 255), 128.0 / 255.0, {0, 0, 255, 128}},
    };
    for (const Case& c : frames) {
        SCOPED_TRACE(c.label);
        // The frame is painted straight into the application surface, so present() is tested
        // without a call to render().
        gm::surface_set_target(app);
        gm::draw_clear_alpha(c.colour, c.alpha);
        gm::surface_reset_target();

        // Needed from the second frame on, when the processor set at the end of the loop is still
        // in place.
        renderer.PostProcessor = nullptr;
        // drawn through the target's own 2D view, as into the window
        const gm::Surface direct = gm::surface_create(64, 64);
        gm::surface_set_target(direct);
        gm::draw_clear_alpha(gm::c_black, 0.0);
        renderer.present();
        gm::surface_reset_target();
        EXPECT_EQ(rgba(direct, 10, 10), c.expected);
        gm::surface_free(direct);

        renderer.PostProcessor = std::make_shared<QIRNO_PostProcessor>();
        renderer.present();
        // The test clears the direct target itself but never the final surface, so its freshness
        // here is the renderer's own doing.
        EXPECT_EQ(rgba(renderer.final_surface(), 10, 10), c.expected);
    }
    renderer.UseAppSurface = false; // leave the application surface to the engine
    renderer.destroy();
}

} // namespace
} // namespace qirno_test
