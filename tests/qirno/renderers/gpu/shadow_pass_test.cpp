// The shadow pass draws the recorded queues into a red-cleared square map
// seen from the caster, publishes it and its parameters by name, type and
// value, hands the caller's matrices back, and frees the map when nothing
// casts.
#include "renderer_test_scene.hpp"

#include "qirno/shaders/global_uniforms.hpp"

#include <algorithm>

namespace qirno_test {
namespace {

class ShadowRenderer : public QIRNO_BaseRenderer {
public:
    using QIRNO_BaseRenderer::render_shadowmap_;
};

const QIRNO_GlobalUniform* find_global(const std::string& name) {
    const auto& globals = qirno::detail::qirno_shader_get_globals();
    const auto it = std::find_if(globals.begin(), globals.end(), [&](const auto& g) { return g.Name == name; });
    return it == globals.end() ? nullptr : &*it;
}

double global_number(const std::string& name) {
    const QIRNO_GlobalUniform* global = find_global(name);
    return global != nullptr && std::holds_alternative<double>(global->Value) ? std::get<double>(global->Value)
                                                                              : -999.0;
}

class ShadowPass : public RendererGpuTest {
protected:
    void SetUp() override {
        RendererGpuTest::SetUp();
        // a ceiling spot straight over a quad; a disabled light before it
        // takes no slot of the shaders' light arrays
        qirno_light_punctual_add(std::make_shared<QIRNO_PointLight>());
        qirno_light_punctual_get(0)->Enabled = false;
        spot = std::make_shared<QIRNO_SpotLight>(QIRNO_Color(), QIRNO_Vec3(0, 0, 10), 300.0, QIRNO_Vec3(0, 0, -1), 30.0,
                                                 45.0);
        spot->CastShadows = true;
        spot->ShadowmapResolution = 300.6;
        qirno_light_punctual_add(spot);
        quads = {
            make_quad(-2, -2, 4, 4, 1, make_material(gm::make_colour_rgb(0, 255, 0), {QIRNO_ERenderPass::Shadows}))};
        renderer.EnableShadows = true;
        renderer.ShadowmapNormalOffset = 2.5;
        view = gm::matrix_build_lookat(5, -20, 10, 0, 0, 0, 0, 0, 1);
        projection = gm::matrix_build_projection_perspective_fov(60, 1, 1, 1000);
        gm::matrix_set(gm::matrix_view, view);
        gm::matrix_set(gm::matrix_projection, projection);
        view = gm::matrix_get(gm::matrix_view); // as the engine stores them
        projection = gm::matrix_get(gm::matrix_projection);
    }

    ShadowRenderer renderer;
    std::shared_ptr<QIRNO_SpotLight> spot;
    std::vector<double> view, projection;
};

TEST_F(ShadowPass, DrawsTheQueuesFromTheCasterAndPublishesTheMap) {
    quads[0]->render();
    const std::size_t recorded = qirno_render_queue_get_default()->commands().size();
    renderer.render_shadowmap_();

    const gm::Surface map = renderer.shadowmap_surface();
    ASSERT_TRUE(gm::surface_exists(map));
    EXPECT_EQ(gm::surface_get_width(map), 301);
    EXPECT_EQ(gm::surface_get_height(map), 301);
    save_picture(map, "shadow_pass_map");
    EXPECT_EQ(rgba(map, 150, 150), (std::array<int, 4>{0, 255, 0, 255})); // the quad under the light
    EXPECT_EQ(rgba(map, 2, 2), (std::array<int, 4>{255, 0, 0, 255}));     // cleared red, reads as far
    EXPECT_EQ(qirno_render_pass_get(), QIRNO_ERenderPass::Shadows);
    EXPECT_EQ(qirno_render_queue_get_default()->commands().size(), recorded); // not cleared
    // the target's reset gave the caller's matrices back
    EXPECT_EQ(gm::matrix_get(gm::matrix_view), view);
    EXPECT_EQ(gm::matrix_get(gm::matrix_projection), projection);
    EXPECT_EQ(global_number("qirno_ZFar"), 300.0);

    struct Case {
        const char* name;
        int type;
        double value; // for the numbers
    } numbers[] = {
        {"qirno_ShadowmapEnableVS", QIRNO_EGlobalUniformType::Float, 1.0},
        {"qirno_ShadowmapEnablePS", QIRNO_EGlobalUniformType::Float, 1.0},
        {"qirno_ShadowmapArea", QIRNO_EGlobalUniformType::Float, 300.0},
        {"qirno_ShadowmapNormalOffset", QIRNO_EGlobalUniformType::Float, 2.5},
        // its place in the list; the programs find their slots from it
        {"qirno_ShadowCasterIndex", QIRNO_EGlobalUniformType::Float, 1.0},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.name);
        const QIRNO_GlobalUniform* global = find_global(c.name);
        ASSERT_NE(global, nullptr);
        EXPECT_EQ(global->Type, c.type);
        EXPECT_EQ(std::get<double>(global->Value), c.value);
    }
    const QIRNO_GlobalUniform* texel = find_global("qirno_ShadowmapTexel");
    ASSERT_NE(texel, nullptr);
    EXPECT_EQ(texel->Type, QIRNO_EGlobalUniformType::Float2);
    EXPECT_EQ(*std::get<QIRNO_RealArray>(texel->Value), (std::vector<double>{1.0 / 301.0, 1.0 / 301.0}));
    const QIRNO_GlobalUniform* matrix = find_global("qirno_ShadowmapMatrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->Type, QIRNO_EGlobalUniformType::MatrixArray);
    EXPECT_EQ(*std::get<QIRNO_RealArray>(matrix->Value), spot->get_shadowmap_matrix_callback()(*spot));
    const QIRNO_GlobalUniform* sampler = find_global("qirno_Shadowmap");
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->Type, QIRNO_EGlobalUniformType::Sampler);
    const auto& settings = *std::get<std::shared_ptr<QIRNO_SamplerSettings>>(sampler->Value);
    EXPECT_EQ(settings.texture, gm::surface_get_texture(map));
    EXPECT_EQ(settings.mipEnable, 1);
    EXPECT_EQ(settings.filter, true);
    EXPECT_EQ(settings.repeat, false);
    EXPECT_FALSE(settings.maxAniso || settings.maxMip || settings.minMip || settings.mipBias || settings.mipFilter);
}

TEST_F(ShadowPass, KeepsOneMapAcrossCastersAndFreesItWhenNothingCasts) {
    auto sun = std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(), QIRNO_Vec3(0, 0, -1));
    sun->CastShadows = true;
    sun->ShadowmapResolution = 64;
    sun->ShadowmapArea = 2048;
    qirno_light_directional_set(sun);

    renderer.render_shadowmap_(); // the sun, with nothing recorded
    const gm::Surface map = renderer.shadowmap_surface();
    EXPECT_EQ(gm::surface_get_width(map), 64);
    EXPECT_EQ(rgba(map, 32, 32), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(global_number("qirno_ShadowCasterIndex"), -1.0);
    EXPECT_EQ(global_number("qirno_ShadowmapArea"), 2048.0);

    sun->CastShadows = false;
    spot->ShadowmapResolution = 0.4;
    renderer.render_shadowmap_(); // the spot: the same surface, resized
    EXPECT_EQ(renderer.shadowmap_surface(), map);
    EXPECT_EQ(gm::surface_get_width(map), 1);
    EXPECT_EQ(global_number("qirno_ShadowCasterIndex"), 1.0);

    qirno_shader_set_global_f("qirno_ZFar", 77.0);
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    renderer.EnableShadows = false;
    renderer.render_shadowmap_();
    EXPECT_FALSE(gm::surface_exists(map));
    EXPECT_EQ(renderer.shadowmap_surface().id, gm::noone);
    EXPECT_EQ(find_global("qirno_Shadowmap"), nullptr);
    EXPECT_EQ(global_number("qirno_ShadowmapEnableVS"), 0.0);
    EXPECT_EQ(global_number("qirno_ShadowmapEnablePS"), 0.0);
    EXPECT_EQ(global_number("qirno_ShadowmapArea"), 300.0); // the numbers stay
    EXPECT_EQ(global_number("qirno_ZFar"), 77.0);
    EXPECT_EQ(qirno_render_pass_get(), QIRNO_ERenderPass::Forward);
    EXPECT_EQ(gm::matrix_get(gm::matrix_view), view);
}

// A caster behind eight enabled lights has no slot in any program: nothing
// would show its shadow, so no map is drawn; one that still has a slot in the
// lightmap program's packing is drawn for it.
TEST_F(ShadowPass, ACasterThatNoProgramPacksDrawsNoMap) {
    // the disabled light and the spot are already in the list: eight enabled
    // lights go between them
    qirno_light_punctual_remove(spot);
    std::vector<std::shared_ptr<QIRNO_PointLight>> before;
    for (int i = 0; i < 8; ++i) {
        before.push_back(std::make_shared<QIRNO_PointLight>());
        qirno_light_punctual_add(before.back());
    }
    qirno_light_punctual_add(spot);
    renderer.render_shadowmap_();
    EXPECT_FALSE(gm::surface_exists(renderer.shadowmap_surface()));
    EXPECT_EQ(global_number("qirno_ShadowmapEnablePS"), 0.0);
    EXPECT_EQ(find_global("qirno_Shadowmap"), nullptr);

    for (const auto& light : before) light->AffectLightmaps = false;
    renderer.render_shadowmap_();
    EXPECT_TRUE(gm::surface_exists(renderer.shadowmap_surface()));
    EXPECT_EQ(global_number("qirno_ShadowmapEnablePS"), 1.0);
    EXPECT_EQ(global_number("qirno_ShadowCasterIndex"), 9.0);
}

} // namespace
} // namespace qirno_test
