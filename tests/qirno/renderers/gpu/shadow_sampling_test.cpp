// The lit program's shadow lookup: a shadow map drawn by the default
// material's shadow pass and published as the shadow pass publishes it,
// then a ground plane drawn with the default material under a directional
// light and read back: dark where the map holds an occluder, lit elsewhere,
// a soft edge, no shadow outside the map or with the flags off, the shadow
// on the light the caster index names, and no acne on a lit slope.
#include "depth_draw.hpp"

#include "qirno.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/scene/ambient_light.hpp"
#include "qirno/scene/camera_state.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/punctual_lights.hpp"
#include "qirno/scene/spot_light.hpp"
#include "qirno/shaders/global_uniforms.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"

#include "support/fresh_library.hpp"
#include "support/surface_pixels.hpp"
#include "support/test_meshes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int frame_size = 128;
constexpr int map_size = 64;
// The map's side in the world, and its far distance: an orthographic view
// centred on the origin, from -area / 2 to area / 2 along the light.
constexpr double area = 24;
// The camera looks straight down on the ground square (-8..8)^2.
constexpr double ground_half = 8;

struct Rect {
    double x0, y0, x1, y1;
};

// Triangles of flat squares in the default format, normal +Z.
gm::VertexBuffer squares(const std::vector<std::pair<Rect, double>>& rects) {
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, qirno::detail::qirno_vformat_default()->Raw);
    for (const auto& [r, z] : rects) qirno_test::add_flat_rect(vb, r.x0, r.y0, r.x1, r.y1, z);
    gm::vertex_end(vb);
    return vb;
}

std::vector<double> light_view(const std::array<double, 3>& dir) {
    return gm::matrix_build_lookat(0, 0, 0, dir[0], dir[1], dir[2], 0, 1, 0);
}

std::vector<double> camera_view() { return gm::matrix_build_lookat(0, 0, 20, 0, 0, 0, 0, 1, 0); }
std::vector<double> camera_projection() {
    return gm::matrix_build_projection_ortho(2 * ground_half, -2 * ground_half, 1, 40);
}

// The pixel of the frame that shows the ground point (x, y).
std::array<int, 2> to_pixel(double x, double y) {
    const std::vector<double> m = gm::matrix_multiply(camera_view(), camera_projection());
    const double cx = x * m[0] + y * m[4] + m[12];
    const double cy = x * m[1] + y * m[5] + m[13];
    return {static_cast<int>((cx * 0.5 + 0.5) * frame_size), static_cast<int>((cy * 0.5 + 0.5) * frame_size)};
}

class ShadowSampling : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_test::restart_library();
        qirno_light_ambient_set(QIRNO_Color(0, 0, 0, 0));
        qirno_light_punctual_clear();
        material = std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
        material->Culling = gm::cull_noculling;
        material->set_shader(QIRNO_ERenderPass::Shadows, qirno::detail::qirno_shader_default_depth());
        ground = squares({{{-ground_half, -ground_half, ground_half, ground_half}, 0.0}});
        map = gm::surface_create(map_size, map_size);
        frame = gm::surface_create(frame_size, frame_size);
    }
    void TearDown() override {
        gm::vertex_delete_buffer(ground);
        gm::surface_free(map);
        gm::surface_free(frame);
        qirno_light_directional_set(nullptr);
        qirno_test::stop_library();
    }

    void submit(gm::VertexBuffer vb) {
        ASSERT_TRUE(material->apply(*qirno::detail::qirno_vformat_default()));
        gm::vertex_submit(vb, gm::pr_trianglelist, material->BaseOpacity);
    }

    // Renders `casters` into the map from a light along `dir` with the
    // material's shadow program, and publishes the map. The map covers
    // `side` x `side` units of the world centred on the origin.
    void render_map(const std::array<double, 3>& dir, gm::VertexBuffer casters, double side = area) {
        render_map(light_view(dir), gm::matrix_build_projection_ortho(side, side, -side / 2, side / 2), side, casters);
    }
    // The same through any view and projection, `far` being the caster's
    // far distance.
    void render_map(const std::vector<double>& view, const std::vector<double>& projection, double far,
                    gm::VertexBuffer casters) {
        ASSERT_TRUE(qirno_test::draw_depth(map, gm::c_red, QIRNO_ERenderPass::Shadows, view, projection, far, *material,
                                           casters));

        const gm::Texture texture = gm::surface_get_texture(map);
        qirno_shader_set_global_f("qirno_ShadowmapEnableVS", 1);
        qirno_shader_set_global_f("qirno_ShadowmapEnablePS", 1);
        qirno_shader_set_global_sampler("qirno_Shadowmap", texture);
        qirno_shader_set_global_sampler_mip_enable("qirno_Shadowmap", true);
        qirno_shader_set_global_sampler_filter("qirno_Shadowmap", true);
        qirno_shader_set_global_sampler_repeat("qirno_Shadowmap", false);
        qirno_shader_set_global_f2("qirno_ShadowmapTexel", gm::texture_get_texel_width(texture),
                                   gm::texture_get_texel_height(texture));
        qirno_shader_set_global_f("qirno_ShadowmapArea", far);
        qirno_shader_set_global_f("qirno_ShadowmapNormalOffset", 1);
        qirno_shader_set_global_matrix_array(
            "qirno_ShadowmapMatrix", std::make_shared<std::vector<double>>(gm::matrix_multiply(view, projection)));
        qirno_shader_set_global_f("qirno_ShadowCasterIndex", -1);
    }

    // Draws the ground from above under a white directional light along
    // `dir` into the frame.
    void render_frame(const std::array<double, 3>& dir, const std::string& picture) {
        qirno_light_directional_set(
            std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(), QIRNO_Vec3(dir[0], dir[1], dir[2])));
        render_frame(picture);
    }
    // The same under the lights set.
    void render_frame(const std::string& picture) {
        gm::surface_set_target(frame);
        gm::draw_clear_alpha(gm::c_black, 0.0);
        gm::matrix_set(gm::matrix_view, camera_view());
        gm::matrix_set(gm::matrix_projection, camera_projection());
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        // far up, so that the view direction, and with it the ground's
        // shade, is the same everywhere
        qirno_camera_set_position(QIRNO_Vec3(0, 0, 1000));
        submit(ground);
        qirno_material_reset();
        gm::surface_reset_target();
        qirno_test::save_test_picture(frame, picture);
    }

    // The red channel at the ground point (x, y) (the ground is grey).
    int at(double x, double y) const {
        const auto p = to_pixel(x, y);
        return static_cast<int>(gm::surface_getpixel_ext(frame, p[0], p[1]) & 0xFF);
    }

    std::shared_ptr<QIRNO_DefaultMaterial> material;
    gm::VertexBuffer ground;
    gm::Surface map;
    gm::Surface frame;
};

// A 4 x 4 occluder 4 units above the ground's centre, with the ground
// itself, as a shadow pass would draw them.
gm::VertexBuffer scene_casters() {
    return squares({{{-ground_half, -ground_half, ground_half, ground_half}, 0.0}, {{-2, -2, 2, 2}, 4.0}});
}

const std::array<double, 3> down{0, 0, -1};

TEST_F(ShadowSampling, TheOccluderDarkensTheGroundBelowIt) {
    const gm::VertexBuffer casters = scene_casters();
    render_map(down, casters);
    render_frame(down, "shadow_sampling_down");
    const int lit = at(6, 6);
    EXPECT_GT(lit, 100);
    EXPECT_EQ(at(-6, 6), lit);
    EXPECT_EQ(at(-6, -5), lit);
    EXPECT_LT(at(0, 0), 8);
    EXPECT_LT(at(1, -1), 8);
    EXPECT_EQ(at(3.5, 0), lit);

    // across the edge at x = 2 the light rises through values in between
    std::vector<int> row;
    for (double x = 0.5; x <= 3.5; x += 1.0 / 8) row.push_back(at(x, 0.5));
    EXPECT_TRUE(std::is_sorted(row.begin(), row.end()));
    const int between =
        static_cast<int>(std::count_if(row.begin(), row.end(), [&](int v) { return v > 20 && v < lit - 20; }));
    EXPECT_GE(between, 3) << "a hard edge has no values in between";
    gm::vertex_delete_buffer(casters);
}

TEST_F(ShadowSampling, OnlyTheNamedLightIsShadowed) {
    struct Case {
        const char* label;
        const char* uniform;
        double value;
        bool shadowed;
    } cases[] = {
        {"the directional light casts", "qirno_ShadowCasterIndex", -1, true},
        {"a punctual light's slot casts", "qirno_ShadowCasterIndex", 0, false},
        {"the flags are off", "qirno_ShadowmapEnablePS", 0, false},
    };
    const gm::VertexBuffer casters = scene_casters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        render_map(down, casters);
        qirno_shader_set_global_f(c.uniform, c.value);
        if (std::string(c.uniform) == "qirno_ShadowmapEnablePS")
            qirno_shader_set_global_f("qirno_ShadowmapEnableVS", 0);
        render_frame(down, std::string("shadow_sampling_") + (c.shadowed ? "cast" : "none"));
        if (c.shadowed)
            EXPECT_LT(at(0, 0), 8);
        else
            EXPECT_EQ(at(0, 0), at(6, 6));
    }
    gm::vertex_delete_buffer(casters);
}

TEST_F(ShadowSampling, NothingOutsideTheMapIsShadowed) {
    // a map 6 units either side of the origin, under a roof wider than the
    // ground: everything the map covers is in shadow
    const gm::VertexBuffer roof = squares({{{-area, -area, area, area}, 5.0}});
    render_map(down, roof, 12);
    render_frame(down, "shadow_sampling_outside");
    EXPECT_LT(at(0, 0), 8);
    EXPECT_LT(at(5.5, 5.5), 8);
    EXPECT_GT(at(7, 0), 100);
    EXPECT_GT(at(-7, -7), 100);
    gm::vertex_delete_buffer(roof);
}

TEST_F(ShadowSampling, ALitSlopeDoesNotShadowItself) {
    // the light comes in at about 37 degrees from the vertical, so the
    // ground's depth in the map changes across each texel; the occluder's
    // shadow falls 3 units towards +X
    const std::array<double, 3> slanted{0.6, 0, -0.8};
    const gm::VertexBuffer casters = scene_casters();
    render_map(slanted, casters);
    render_frame(slanted, "shadow_sampling_slanted");
    EXPECT_LT(at(3, 0), 8);
    int lo = 255, hi = 0;
    for (double y = -7; y <= 7; y += 0.25)
        for (double x = -7; x <= -1; x += 0.25) {
            lo = std::min(lo, at(x, y));
            hi = std::max(hi, at(x, y));
        }
    EXPECT_GT(lo, 100);
    EXPECT_LE(hi - lo, 2) << "the lit ground varies from " << lo << " to " << hi;
    gm::vertex_delete_buffer(casters);
}

TEST_F(ShadowSampling, ASpotLightsPerspectiveMapShadowsItsOwnLight) {
    // above and to the -X side of the occluder, aimed at the origin: the
    // shadow falls on (-1.3..5.3, -3.3..3.3)
    auto spot = std::make_shared<QIRNO_SpotLight>(QIRNO_Color(255, 255, 255, 4), QIRNO_Vec3(-3, 0, 10), 30,
                                                  QIRNO_Vec3(0.3, 0, -1), 35, 45);
    qirno_light_punctual_add(spot);
    qirno_light_directional_set(nullptr);
    const gm::VertexBuffer casters = scene_casters();
    struct Case {
        const char* label;
        double casterIndex;
        bool shadowed;
    } cases[] = {{"the spot light's slot casts", 0, true}, {"the directional light casts", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        render_map(spot->get_shadowmap_view_(), spot->get_shadowmap_projection_(), spot->get_shadowmap_zfar_(),
                   casters);
        qirno_shader_set_global_f("qirno_ShadowCasterIndex", c.casterIndex);
        render_frame(std::string("shadow_sampling_spot_") + (c.shadowed ? "cast" : "none"));
        EXPECT_GT(at(-5, 0), 60);
        if (c.shadowed) {
            EXPECT_LT(at(2, 0), 8);
            EXPECT_LT(at(4.5, 2.5), 8);
        } else
            EXPECT_GT(at(2, 0), 60);
        EXPECT_GT(at(-2.5, 0), 60) << "the ground below the light's side of the occluder is lit";
    }
    gm::vertex_delete_buffer(casters);
}

} // namespace
