// The ambient occlusion on the GPU: what the two programs receive, the
// surfaces' clears, the handles kept from the first call, the occlusion of
// a hand-made depth picture (a floor meeting a wall), and the same result
// whatever GPU state the caller left.
#include "qirno/renderers/renderers_state.hpp"
#include "qirno/renderers/ssao.hpp"

#include "qirno.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/shaders/global_uniforms.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"

#include "depth_draw.hpp"
#include "support/fresh_library.hpp"
#include "support/surface_pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The view the depth pictures are made for: 60 degrees, square, the
// vertical scale negated as the library's cameras do.
constexpr double zfar = 10.0;
const double tan_half = std::tan(M_PI / 6.0);

std::vector<double> projection() { return gm::matrix_build_projection_perspective_fov(60, -1, 0.1, zfar); }

// A depth as the depth program packs it: the fraction of the far distance
// in red, green and blue, most significant first.
void pack(double depth, std::uint8_t* rgba) {
    const auto q = static_cast<std::uint32_t>(std::lround(std::clamp(depth, 0.0, 1.0) * 16581375.0));
    const std::uint32_t red = std::min<std::uint32_t>(q / 65025, 255);
    rgba[0] = static_cast<std::uint8_t>(red);
    rgba[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>((q - red * 65025) / 255, 255));
    rgba[2] = static_cast<std::uint8_t>(q % 255);
    rgba[3] = 255;
}

// A size x size depth surface whose pixel (x, y) holds depthAt(u, v) at
// its centre, in uv of the picture (v = 0 at the top).
gm::Surface depth_surface(int size, const std::function<double(double, double)>& depthAt) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pack(depthAt((x + 0.5) / size, (y + 0.5) / size), &pixels[(y * size + x) * 4]);
    return qirno_test::surface_of_bytes(size, size, std::move(pixels));
}

// A floor one unit below the eye meeting a wall 6 units ahead: each pixel
// takes the nearer of the two along its ray.
double floor_and_wall(double, double v) {
    const double down = (v * 2.0 - 1.0) * tan_half;
    const double wall = 6.0;
    const double floorDepth = down > 0.0 ? 1.0 / down : wall;
    return std::min(floorDepth, wall) / zfar;
}

class SsaoDraw : public ::testing::Test {
protected:
    static constexpr int size = 64;

    void SetUp() override {
        qirno_test::restart_library();
        ssao = gm::surface_create(size, size);
        work = gm::surface_create(size, size);
    }
    void TearDown() override {
        gm::gpu_recorder_stop();
        gm::surface_free(ssao);
        gm::surface_free(work);
        qirno_test::stop_library();
    }

    void draw(gm::Surface depth) { qirno_ssao_draw(8, 1, 0.03, 4, ssao, work, depth, projection(), zfar); }

    // The red channel of the result (grey: red = green = blue).
    int ao(int x, int y) const { return static_cast<int>(gm::surface_getpixel_ext(ssao, x, y) & 0xFF); }
    // The mean over columns 8 to 55 of a row, away from the picture's sides.
    double row_ao(int y) const {
        double sum = 0;
        for (int x = 8; x < 56; ++x) sum += ao(x, y);
        return sum / 48.0;
    }
    std::vector<std::int64_t> pixels(gm::Surface surface) const {
        std::vector<std::int64_t> out;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) out.push_back(gm::surface_getpixel_ext(surface, x, y));
        return out;
    }
    void save(const std::string& name) const { qirno_test::save_test_picture(ssao, name); }

    gm::Surface ssao;
    gm::Surface work;
};

// The recorded uploads of the program `shader` made current by the
// `pass`-th ShaderSet of it, by name prefix.
std::vector<double> uploaded(std::int64_t shader, int pass, const std::string& name) {
    int seen = -1;
    bool inside = false;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls()) {
        if (call.kind == gm::GpuCallKind::ShaderSet) {
            if (call.shader == shader)
                ++seen;
            inside = call.shader == shader && seen == pass;
        } else if (inside && call.kind == gm::GpuCallKind::Uniform && call.name.rfind(name, 0) == 0)
            return call.values;
    }
    return {};
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "element " << i;
}

TEST_F(SsaoDraw, EachProgramReceivesItsInputsByName) {
    // a 40 x 24 result: sizes and texels follow it, not the depth surface
    gm::surface_resize(ssao, 40, 24);
    gm::surface_resize(work, 40, 24);
    const gm::Surface depth = depth_surface(32, floor_and_wall);
    std::vector<double> p = projection();
    p[0] = 2;
    p[5] = -4;
    gm::gpu_recorder_start();
    qirno_ssao_draw(12, 1.5, 0.25, 7, ssao, work, depth, p, 50);
    gm::gpu_recorder_stop();

    struct Case {
        const char* name;
        std::vector<double> values;
    } ssaoInputs[] = {
        {"u_vTexel", {1.0 / 40, 1.0 / 24}},
        {"u_fClipFar", {50}},
        {"u_vTanAspect", {0.5, 0.25}},
        {"u_vSampleKernel", qirno::detail::renderers_state().ssaoKernel},
        {"u_fRadius", {12}},
        {"u_fPower", {1.5}},
        {"u_vNoiseScale", {10, 6}},
        {"u_fAngleBias", {0.25}},
        {"u_fDepthRange", {7}},
    };
    for (const Case& c : ssaoInputs) {
        SCOPED_TRACE(c.name);
        expect_values(uploaded(12, 0, c.name), c.values);
    }
    struct Blur {
        int pass;
        std::vector<double> texel;
    } blurs[] = {{0, {1.0 / 40, 0}}, {1, {0, 1.0 / 24}}};
    for (const Blur& b : blurs) {
        SCOPED_TRACE("blur pass " + std::to_string(b.pass));
        expect_values(uploaded(0, b.pass, "u_vTexel"), b.texel);
        expect_values(uploaded(0, b.pass, "u_fClipFar"), {50});
    }
    gm::surface_free(depth);
}

TEST_F(SsaoDraw, TargetsClearsAndSourcesFollowThePasses) {
    const gm::Surface depth = depth_surface(32, floor_and_wall);
    gm::gpu_recorder_start();
    draw(depth);
    gm::gpu_recorder_stop();

    // target, clear colour, program, texture drawn: one line per pass
    struct Pass {
        std::int64_t target = -1;
        double clear = -1;
        std::int64_t program = -1;
        std::int64_t source = -1;
    };
    std::vector<Pass> passes;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls()) {
        if (call.kind == gm::GpuCallKind::TargetSet)
            passes.push_back({call.surface});
        else if (passes.empty())
            continue;
        else if (call.kind == gm::GpuCallKind::Clear)
            passes.back().clear = call.values.at(0);
        else if (call.kind == gm::GpuCallKind::ShaderSet && call.shader >= 0)
            passes.back().program = call.shader;
        else if (call.kind == gm::GpuCallKind::Submit)
            passes.back().source = call.texture;
    }
    ASSERT_EQ(passes.size(), 3u);
    const Pass expected[] = {
        {ssao.id, gm::c_white, 12, gm::surface_get_texture(depth).id},
        {work.id, gm::c_black, 0, gm::surface_get_texture(ssao).id},
        {ssao.id, gm::c_black, 0, gm::surface_get_texture(work).id},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(passes[i].target, expected[i].target);
        EXPECT_EQ(passes[i].clear, expected[i].clear);
        EXPECT_EQ(passes[i].program, expected[i].program);
        EXPECT_EQ(passes[i].source, expected[i].source);
    }
    EXPECT_EQ(gm::matrix_get(gm::matrix_world), gm::matrix_build_identity());
    gm::surface_free(depth);
}

TEST_F(SsaoDraw, ASecondCallUsesTheHandlesOfTheFirst) {
    const gm::Surface depth = depth_surface(32, floor_and_wall);
    draw(depth);
    // a handle looked up again would bring the radius back
    qirno::detail::renderers_state().ssaoHandles.radius = -1;
    gm::gpu_recorder_start();
    draw(depth);
    gm::gpu_recorder_stop();
    EXPECT_TRUE(uploaded(12, 0, "u_fRadius").empty());
    EXPECT_FALSE(uploaded(12, 0, "u_fPower").empty());
    gm::surface_free(depth);
}

TEST_F(SsaoDraw, TheCreaseIsDarkerThanOpenFloorAndWall) {
    // the depth at twice the result's size is drawn scaled down onto it
    const gm::Surface depth = depth_surface(2 * size, floor_and_wall);
    draw(depth);
    save("ssao_floor_and_wall");
    // the floor meets the wall where v = 0.5 + 1 / (12 tan 30°), row 41
    const double crease = std::min(row_ao(40), row_ao(42));
    const double openFloor = row_ao(60);
    const double openWall = row_ao(12);
    EXPECT_LT(crease, openFloor - 40) << "crease " << crease << ", floor " << openFloor;
    EXPECT_LT(crease, openWall - 40) << "crease " << crease << ", wall " << openWall;
    EXPECT_GT(openFloor, 230);
    EXPECT_GT(openWall, 230);
    // grey, and opaque
    const std::int64_t p = gm::surface_getpixel_ext(ssao, 30, 41);
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    EXPECT_EQ((p >> 24) & 0xFF, 255);
    gm::surface_free(depth);
}

// Each point is rebuilt where the depth it reads lies, so a flat floor or
// wall occludes itself at no ratio of the two sizes.
TEST_F(SsaoDraw, OpenFloorAndWallStayWhiteWhateverTheDepthPictureSize) {
    struct Case {
        const char* label;
        int side;
    } cases[] = {
        {"half the size", size / 2}, {"three quarters", 48},     {"the same size", size},      {"a ninth larger", 71},
        {"a third larger", 85},      {"two thirds larger", 107}, {"twice the size", 2 * size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const gm::Surface depth = depth_surface(c.side, floor_and_wall);
        draw(depth);
        save("ssao_floor_and_wall_depth_" + std::to_string(c.side));
        // the floor below the crease (rows 40 to 42) and the wall above it
        double floor = 255, wall = 255;
        for (int y = 48; y < 62; ++y) floor = std::min(floor, row_ao(y));
        for (int y = 4; y < 30; ++y) wall = std::min(wall, row_ao(y));
        const double crease = std::min(row_ao(40), row_ao(42));
        EXPECT_GE(floor, 253) << "the floor's darkest row";
        EXPECT_GE(wall, 253) << "the wall's darkest row";
        EXPECT_LT(crease, floor - 40) << "crease " << crease;
        gm::surface_free(depth);
    }
}

TEST_F(SsaoDraw, AFarBackgroundStaysWhite) {
    struct Case {
        const char* label;
        double clear;
    } cases[] = {{"cleared to white", gm::c_white}, {"cleared to red", gm::c_red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const gm::Surface depth = gm::surface_create(size, size);
        gm::surface_set_target(depth);
        gm::draw_clear(c.clear);
        gm::surface_reset_target();
        draw(depth);
        for (int y = 0; y < size; y += 7)
            for (int x = 0; x < size; x += 7) ASSERT_EQ(ao(x, y), 255) << x << ", " << y;
        gm::surface_free(depth);
    }
}

TEST_F(SsaoDraw, TheResultIgnoresTheStateTheCallerLeft) {
    const gm::Surface depth = depth_surface(2 * size, floor_and_wall);
    draw(depth);
    const std::vector<std::int64_t> plain = pixels(ssao);

    struct Case {
        const char* label;
        std::function<void()> set;
    } cases[] = {
        {"blending that keeps the target", [] { gm::gpu_set_blendmode_ext(gm::bm_zero, gm::bm_one); }},
        {"additive blending", [] { gm::gpu_set_blendmode(gm::bm_add); }},
        {"clockwise culling", [] { gm::gpu_set_cullmode(gm::cull_clockwise); }},
        {"counter-clockwise culling", [] { gm::gpu_set_cullmode(gm::cull_counterclockwise); }},
        {"a depth test that passes nothing",
         [] {
             gm::gpu_set_ztestenable(true);
             gm::gpu_set_zfunc(gm::cmpfunc_never);
         }},
        {"red and alpha not written", [] { gm::gpu_set_colourwriteenable(false, true, true, false); }},
        {"linear filtering and repeat everywhere",
         [] {
             gm::gpu_set_tex_filter(true);
             gm::gpu_set_tex_repeat(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::detail::gpu_reset_state();
        c.set();
        const gm::GpuState before = gm::gpu_get_state();
        draw(depth);
        EXPECT_TRUE(gm::gpu_get_state() == before) << "the caller's state is given back";
        gm::detail::gpu_reset_state();
        EXPECT_TRUE(pixels(ssao) == plain);
    }
    gm::surface_free(depth);
}

TEST_F(SsaoDraw, AProjectionOfAnotherLengthIsRefusedBeforeAnyDraw) {
    const gm::Surface depth = depth_surface(32, floor_and_wall);
    gm::surface_set_target(ssao);
    gm::draw_clear(gm::make_colour_rgb(10, 20, 30));
    gm::surface_reset_target();
    const gm::GpuState before = gm::gpu_get_state();
    EXPECT_THROW(qirno_ssao_draw(8, 1, 0.03, 4, ssao, work, depth, {1, 0, 0, 1}, zfar), QIRNO_Exception);
    EXPECT_EQ(gm::surface_getpixel(ssao, 5, 5), gm::make_colour_rgb(10, 20, 30));
    EXPECT_TRUE(gm::gpu_get_state() == before);
    gm::surface_free(depth);
}

// Axis-aligned boxes' faces in the default format, each with its outward
// normal: the ground as a flat box top, and a cube standing on it.
gm::VertexBuffer ground_and_cube() {
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, qirno::detail::qirno_vformat_default()->Raw);
    const auto face = [&](std::array<double, 3> o, std::array<double, 3> u, std::array<double, 3> v,
                          std::array<double, 3> n) {
        const double corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            gm::vertex_position_3d(vb, o[0] + u[0] * c[0] + v[0] * c[1], o[1] + u[1] * c[0] + v[1] * c[1],
                                   o[2] + u[2] * c[0] + v[2] * c[1]);
            gm::vertex_normal(vb, n[0], n[1], n[2]);
            gm::vertex_texcoord(vb, 0.5, 0.5);
            gm::vertex_float4(vb, 1, 0, 0, 1);
        }
    };
    face({-30, -30, 0}, {60, 0, 0}, {0, 60, 0}, {0, 0, 1});
    face({-2, -2, 4}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1});
    face({-2, -2, 0}, {0, 4, 0}, {0, 0, 4}, {-1, 0, 0});
    face({2, -2, 0}, {0, 4, 0}, {0, 0, 4}, {1, 0, 0});
    face({-2, -2, 0}, {4, 0, 0}, {0, 0, 4}, {0, -1, 0});
    face({-2, 2, 0}, {4, 0, 0}, {0, 0, 4}, {0, 1, 0});
    gm::vertex_end(vb);
    return vb;
}

TEST_F(SsaoDraw, TheDepthPassOfACubeOnTheGroundFeedsTheOcclusion) {
    constexpr double far = 50;
    const std::vector<double> view = gm::matrix_build_lookat(-14, -3, 8, 0, 0, 1, 0, 0, 1);
    const std::vector<double> proj = gm::matrix_build_projection_perspective_fov(-60, -1, 0.1, far);
    const gm::Surface depth = gm::surface_create(size, size);
    auto material = std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
    material->set_shader(QIRNO_ERenderPass::DepthOnly, qirno::detail::qirno_shader_default_depth());
    material->Culling = gm::cull_noculling;
    const gm::VertexBuffer vb = ground_and_cube();
    ASSERT_TRUE(
        qirno_test::draw_depth(depth, gm::c_white, QIRNO_ERenderPass::DepthOnly, view, proj, far, *material, vb));

    // the renderer's default settings
    qirno_ssao_draw(16, 1, 0.03, 10, ssao, work, depth, proj, far);
    save("ssao_cube_on_ground");
    // where a world point shows in the picture
    const std::vector<double> m = gm::matrix_multiply(view, proj);
    const auto at = [&](double x, double y, double z) {
        const double w = x * m[3] + y * m[7] + z * m[11] + m[15];
        const double px = ((x * m[0] + y * m[4] + z * m[8] + m[12]) / w * 0.5 + 0.5) * size;
        const double py = ((x * m[1] + y * m[5] + z * m[9] + m[13]) / w * 0.5 + 0.5) * size;
        return ao(static_cast<int>(px), static_cast<int>(py));
    };
    const int crease = at(-2.3, 0, 0);
    const int openGround = at(-7, -1, 0);
    const int openFace = at(-2, 0, 2.5);
    EXPECT_LT(crease, openGround - 30) << "crease " << crease << ", open ground " << openGround;
    EXPECT_GT(openGround, 230);
    EXPECT_GT(openFace, 200);
    gm::vertex_delete_buffer(vb);
    gm::surface_free(depth);
}

} // namespace
