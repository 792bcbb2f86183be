/*
 * Checks what the sprite, particle and lightmap shaders upload and bind when a material that uses
 * them is applied. The fixture's apply() puts a new shader on test program 40, starts the recorder
 * and applies the material; sent() and bound() then search the log. The current material and
 * shader are remembered between applies, so the tests call qirno_material_reset() wherever a
 * shader has to be set afresh.
 */
#include "materials_gpu_fixture.hpp"

#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/lightmap_shader.hpp"
#include "qirno/materials/particle_material.hpp"
#include "qirno/materials/particle_shader.hpp"
#include "qirno/materials/sprite_shader.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/scene/ambient_light.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/punctual_lights.hpp"

#include <functional>
#include <optional>

namespace {

using namespace qirno_test;
using qirno::detail::qirno_vformat_default;

// The values of the last upload of a uniform whose name starts with `name`;
// none when it was not sent.
std::optional<std::vector<double>> sent(const std::string& name) {
    // An empty optional means never sent, which differs from an upload of zeros. The name is
    // matched as a prefix, so it must be specific: "qirno_BaseOpacity" alone would match both the
    // multiplier and the rectangle.
    std::optional<std::vector<double>> out;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls())
        if (call.kind == gm::GpuCallKind::Uniform && call.name.rfind(name, 0) == 0)
            out = call.values;
    return out;
}

// The textures bound to a stage, in order.
std::vector<std::int64_t> bound(int stage) {
    // Repeated bindings are kept, so a test can see that one texture was bound and then replaced
    // by another.
    std::vector<std::int64_t> out;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls())
        if (call.kind == gm::GpuCallKind::TextureStage && call.stage == stage)
            out.push_back(call.texture);
    return out;
}

class SubsystemShaders : public MaterialsGpuTest {
protected:
    void SetUp() override {
        // The base class restarts the library, so the test program is put in place after it.
        MaterialsGpuTest::SetUp();
        use_test_programs({40});
    }
    // Applies the material with a new shader of the class on program 40,
    // with the recorder on from the apply on.
    template <class Shader>
    std::shared_ptr<Shader> apply(QIRNO_Material& material) {
        auto shader = std::make_shared<Shader>(gm::Shader(40), *qirno_vformat_default());
        material.set_shader(3, shader);
        // Starting here keeps the work of building the shader out of the log.
        gm::gpu_recorder_start();
        // EXPECT and not ASSERT, as GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(material.apply(*qirno_vformat_default()));
        return shader;
    }
};

// The texture choice is first checked alone through sprite_shader_bound_texture(), then through
// the uploads of real materials with some of their textures removed.
TEST_F(SubsystemShaders, TheSpriteShaderSendsTheRectanglesOfTheBoundTextures) {
    const gm::Texture t1(1), t2(2);
    struct Pair {
        const char* label;
        std::optional<gm::Texture> first, second, bound;
    };
    const Pair pairs[] = {
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"the first alone", t1, std::nullopt, t1},
        {"the second alone", std::nullopt, t2, t2},
        // the default shader binds the second last, so its rectangle is sent
        {"both", t1, t2, t2},
        {"a null first and a second", gm::Texture(), t2, t2},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.label);
        EXPECT_EQ(qirno::detail::sprite_shader_bound_texture(p.first, p.second), p.bound);
    }

    struct Case {
        const char* label;
        std::function<void(QIRNO_DefaultMaterial&)> setup;
        // Whether the rectangle of the base, the normal and the surface texture is expected to be
        // sent.
        bool base, normal, surface;
    };
    // The first row shows the defaults: a new material has a normal and a surface texture but no
    // base texture. The other rows change one of these at a time.
    const Case cases[] = {
        {"no base texture", [](QIRNO_DefaultMaterial&) {}, false, true, true},
        {"a base texture", [](QIRNO_DefaultMaterial& m) { m.BaseOpacity = gm::Texture(5); }, true, true, true},
        {"no normal texture at all",
         [](QIRNO_DefaultMaterial& m) {
             // Both twins are emptied, since either one alone would still supply a rectangle, as
             // the roughness row shows.
             m.NormalSmoothness.reset();
             m.NormalRoughness.reset();
         },
         false, false, true},
        {"roughness only",
         [](QIRNO_DefaultMaterial& m) {
             m.NormalSmoothness.reset();
             m.NormalRoughness = gm::Texture(5);
         },
         false, true, true},
        {"no surface texture at all",
         [](QIRNO_DefaultMaterial& m) {
             m.SpecularColor.reset();
             m.MetallicAO.reset();
         },
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without the reset a case could start with the shader or material of the one before still
        // current.
        qirno_material_reset();
        QIRNO_DefaultMaterial material;
        c.setup(material);
        apply<QIRNO_DefaultSpriteShader>(material);
        EXPECT_EQ(sent("qirno_BaseOpacityUV").has_value(), c.base);
        EXPECT_EQ(sent("qirno_NormalWUV").has_value(), c.normal);
        EXPECT_EQ(sent("qirno_MaterialUV").has_value(), c.surface);
        if (c.normal) {
            // Both groups of four values hold the full 0 to 1 rectangle. The check is limited to
            // rows that expect an upload because it dereferences the optional.
            EXPECT_EQ(*sent("qirno_NormalWUV"), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
        }
        gm::gpu_recorder_stop();
        // The material is local to this pass of the loop, so it is given up as current before it
        // goes out of scope.
        qirno_material_reset();
    }
}

TEST_F(SubsystemShaders, TheParticleShaderSendsTheSoftDistance) {
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_DefaultMaterial> material;
        double distance;
    };
    auto two = std::make_shared<QIRNO_ParticleMaterial>();
    two->SoftDistance = 2;
    // The order matters: the plain material follows the distance of 2 on the same program. It has
    // no SoftDistance, so the shader must send 0, or the 2 would stay in the uniform.
    const Case cases[] = {
        {"the default distance", std::make_shared<QIRNO_ParticleMaterial>(), 0},
        {"a distance of 2", two, 2},
        {"a material of another class", std::make_shared<QIRNO_DefaultMaterial>(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_material_reset();
        apply<QIRNO_ParticleShader>(*c.material);
        // The optional is compared with a plain vector, so an upload that did not happen fails as
        // well.
        EXPECT_EQ(sent("qirno_SoftDistance"), std::vector<double>{c.distance});
        gm::gpu_recorder_stop();
        qirno_material_reset();
    }
}

TEST_F(SubsystemShaders, TheLightmapShaderBindsTheGlobalThenTheMaterialsOwn) {
    // The sampler index is negative when the program lacks the sampler; without the ASSERT,
    // bound() would then search for a stage that does not exist.
    const int stage = gm::shader_get_sampler_index(gm::Shader(40), "qirno_Lightmap");
    ASSERT_GE(stage, 0);
    const gm::Texture global = qirno_lightmap_get();
    QIRNO_DefaultLightmapMaterial own;
    own.Lightmap = gm::Texture(77);
    const auto shader = apply<QIRNO_DefaultLightmapShader>(own);
    // The global lightmap is bound when the shader is set and the material's own comes after it on
    // the same stage, so the later one, 77, is in effect for drawing.
    EXPECT_EQ(bound(stage), (std::vector<std::int64_t>{global.id, 77}));
    gm::gpu_recorder_stop();

    // the shader stays current: a material without a lightmap binds nothing
    QIRNO_DefaultLightmapMaterial none(shader);
    // Starting the recorder again must also drop the earlier log, or the two bindings above would
    // still be found.
    gm::gpu_recorder_start();
    ASSERT_TRUE(none.apply(*qirno_vformat_default()));
    EXPECT_TRUE(bound(stage).empty());
    gm::gpu_recorder_stop();
    qirno_material_reset();

    // a new global reaches the next on_set
    qirno_lightmap_set(gm::Texture(88));
    // The reset before this made the shader no longer current, so this apply sets it again and
    // picks up the new global. The material has no lightmap, so the single 88 can only be the
    // global one.
    gm::gpu_recorder_start();
    ASSERT_TRUE(none.apply(*qirno_vformat_default()));
    EXPECT_EQ(bound(stage), std::vector<std::int64_t>{88});
    gm::gpu_recorder_stop();
    qirno_material_reset();
}

TEST_F(SubsystemShaders, TheLightmapShaderPassesOnlyLightThatAffectsLightmaps) {
    auto sun = std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(255, 255, 255, 1), QIRNO_Vec3(0, 0, -1));
    qirno_light_directional_set(sun);
    // The excluded light is added first. If it were not filtered out it would fill the start of
    // the packed array, where the check below expects the green one.
    auto skipped = std::make_shared<QIRNO_PointLight>(QIRNO_Color(255, 0, 0, 1), QIRNO_Vec3(1, 2, 3), 10);
    skipped->AffectLightmaps = false;
    auto admitted = std::make_shared<QIRNO_PointLight>(QIRNO_Color(0, 255, 0, 1), QIRNO_Vec3(4, 5, 6), 20);
    qirno_light_punctual_add(skipped);
    qirno_light_punctual_add(admitted);

    QIRNO_DefaultLightmapMaterial material;
    apply<QIRNO_DefaultLightmapShader>(material);
    EXPECT_EQ(sent("qirno_LightDirectionalColor"), (std::vector<double>{1, 1, 1, 1}));
    const auto packed = sent("qirno_LightPunctualDataA");
    ASSERT_TRUE(packed);
    ASSERT_EQ(packed->size(), 64u);
    // Eight numbers per light: position 4, 5, 6 and range 20, then green as 0, 1, 0 with the
    // colour's alpha 1. An array of 64 therefore has room for eight lights.
    EXPECT_EQ(std::vector<double>(packed->begin(), packed->begin() + 8),
              (std::vector<double>{4, 5, 6, 20, 0, 1, 0, 1}));
    // The next light's slot starts at index 8; a 0 there shows that the excluded light, whose X is
    // 1, was not packed second.
    EXPECT_EQ((*packed)[8], 0);
    gm::gpu_recorder_stop();
    qirno_material_reset();

    sun->AffectLightmaps = false;
    qirno_light_ambient_set_affect_lightmaps(false);
    apply<QIRNO_DefaultLightmapShader>(material);
    // Excluded light must be sent as zeros and not left out, since the white from the apply above
    // would otherwise remain in the program.
    EXPECT_EQ(sent("qirno_LightDirectionalColor"), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(sent("qirno_LightAmbientUp"), (std::vector<double>{0, 0, 0, 0}));
    gm::gpu_recorder_stop();
    qirno_material_reset();

    // the plain default shader passes them all
    QIRNO_DefaultMaterial plain;
    apply<QIRNO_DefaultShader>(plain);
    EXPECT_EQ(sent("qirno_LightDirectionalColor"), (std::vector<double>{1, 1, 1, 1}));
    // The light with X = 1 was added first and is ignored only by the lightmap shader, so here it
    // leads the array.
    EXPECT_EQ((*sent("qirno_LightPunctualDataA"))[0], 1);
    gm::gpu_recorder_stop();
    qirno_material_reset();
}

} // namespace
