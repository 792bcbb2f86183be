// What reaches the current program: on_set and the globals at a program
// switch, the material's values, the per-draw values and the scene lighting,
// as the recorder sees them.
#include "shader_gpu_fixture.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/shaders/sprite_assets.hpp"

namespace qirno_test {
namespace {

// Builds a new object on each call. That works because variants are matched by the hash of the
// flags, not by the identity of the format.
QIRNO_VertexFormat staticFormat() { return QIRNO_VertexFormat(true, true, true, false, true); }

// Lets an array compare equal whether or not its name was recorded with an index: "g_arr[0]"
// becomes "g_arr", and a plain name is returned unchanged.
std::string bare(std::string name) {
    const auto bracket = name.find('[');
    return bracket == std::string::npos ? name : name.substr(0, bracket);
}

class ShaderUpload : public ShaderGpuTest {
protected:
    void SetUp() override {
        ShaderGpuTest::SetUp();
        // Comes after the base SetUp, which clears the slot. The variant is only added here; each
        // test decides when to make it current, so that it can start the recorder before or after
        // the switch.
        shader.add_variant(gm::Shader(27), staticFormat());
    }
    void TearDown() override {
        // A test that ends early on a failed assertion leaves the shader current, while one that
        // has reset it would make a second reset throw.
        if (shader.is_current())
            shader.reset();
        ShaderGpuTest::TearDown();
    }
    // Stages are looked up in program 27, so the number means something only for calls made while
    // that program is in use.
    static int stage(const char* sampler) { return gm::shader_get_sampler_index(gm::Shader(27), sampler); }
    static std::vector<std::string> bare_names() {
        std::vector<std::string> out;
        for (const auto& n : uniform_names()) out.push_back(bare(n));
        return out;
    }
    // Compares in single precision, the width of the GLSL floats. A uniform that was never sent
    // gives an empty list and fails at the size check; that assertion leaves only this helper, and
    // the calling test goes on.
    static void expect_floats(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(static_cast<float>(got[i]), static_cast<float>(want[i])) << "value " << i;
    }

    QIRNO_DefaultShader shader;
};

// Both globals are set before the shader, so a single program switch has to send the scene's
// values and then the globals. The order matters because both write qirno_Exposure.
TEST_F(ShaderUpload, ProgramSwitchSendsTheSceneThenTheGlobalsOnce) {
    qirno_shader_set_global_f("qirno_Exposure", 3.0);
    const gm::Texture ao = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(17), 0);
    qirno_shader_set_global_sampler("qirno_SSAO", ao);

    gm::gpu_recorder_start();
    shader.set(staticFormat());
    // Stopping keeps what was recorded, so the checks below can still read it.
    gm::gpu_recorder_stop();

    // The global sampler is not in this list: textures are recorded as stage bindings, not
    // uniforms, and are checked separately below.
    EXPECT_EQ(bare_names(), (std::vector<std::string>{"qirno_CamPos", "qirno_Exposure", "qirno_IBLTexel",
                                                      "qirno_LightAmbientUp", "qirno_LightAmbientDown",
                                                      "qirno_LightDirectionalDir", "qirno_LightDirectionalColor",
                                                      "qirno_LightPunctualDataA", "qirno_LightPunctualDataB",
                                                      "qirno_ShadowCasterSlot", "qirno_FogColor", "qirno_FogIntensity",
                                                      "qirno_FogStart", "qirno_FogRcpRange", "qirno_Exposure"}));
    // the global of the same name comes last and wins
    EXPECT_EQ(uniforms_named("qirno_Exposure").front().values, std::vector<double>{1.0});
    EXPECT_EQ(uniforms_named("qirno_Exposure").back().values, std::vector<double>{3.0});

    // Collects each texture bound to this one stage, in order. Two are expected: the default from
    // the scene upload, then the global.
    std::vector<std::int64_t> ssao;
    for (const auto& c : gm::gpu_recorder_calls())
        if (c.kind == gm::GpuCallKind::TextureStage && c.stage == stage("qirno_SSAO"))
            ssao.push_back(c.texture);
    const gm::Texture white = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(5), 0);
    EXPECT_EQ(ssao, (std::vector<std::int64_t>{white.id, ao.id})) << "the renderer's texture replaces the default";
}

// Pins the defaults a program gets when no light has been set. The arrays are sent in full as
// zeros, so values from an earlier scene cannot stay behind in the program.
TEST_F(ShaderUpload, StartUpSceneUploadsNoLight) {
    gm::gpu_recorder_start();
    shader.set(staticFormat());
    gm::gpu_recorder_stop();

    expect_floats(last_values("qirno_CamPos"), {0, 0, 0});
    expect_floats(last_values("qirno_IBLTexel"), {0, 0});
    expect_floats(last_values("qirno_LightAmbientUp"), {1, 1, 1, 1});
    // Colour channels are bytes divided by 255, so 128 becomes about 0.502.
    expect_floats(last_values("qirno_LightAmbientDown"), {128 / 255.0, 128 / 255.0, 128 / 255.0, 1});
    expect_floats(last_values("qirno_LightDirectionalDir"), {0, 0, -1});
    // An absent directional light is sent as a zero colour, while its direction stays a usable
    // unit vector.
    expect_floats(last_values("qirno_LightDirectionalColor"), {0, 0, 0, 0});
    // Array A is 16 vec4, or 64 numbers, and array B is 16 vec3, or 48. With 8 lights that is two
    // elements of each array per light.
    expect_floats(last_values("qirno_LightPunctualDataA"), std::vector<double>(64, 0.0));
    expect_floats(last_values("qirno_LightPunctualDataB"), std::vector<double>(48, 0.0));
    expect_floats(last_values("qirno_FogColor"), {1, 1, 1, 1});
    expect_floats(last_values("qirno_FogRcpRange"), {1});

    // the fallback texture with mip-mapping off, filtering on and no repeat
    const int ibl = stage("qirno_IBL");
    const gm::Texture black = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(8), 0);
    std::vector<std::string> seen;
    for (const auto& c : gm::gpu_recorder_calls()) {
        if (c.kind == gm::GpuCallKind::TextureStage && c.stage == ibl)
            seen.push_back("bind " + std::to_string(c.texture));
        // These state calls carry the stage as their first value and the setting as the second, so
        // comparing the first with the stage leaves out the other samplers. Calls without values
        // are skipped before the index is used.
        if (c.kind == gm::GpuCallKind::State && !c.values.empty() && c.values[0] == ibl)
            seen.push_back(c.name + " " + std::to_string(int(c.values[1])));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"bind " + std::to_string(black.id), "gpu_set_tex_mip_enable_ext 0",
                                              "gpu_set_tex_filter_ext 1", "gpu_set_tex_repeat_ext 0"}));
}

TEST_F(ShaderUpload, PublishedLightsAndArgumentsReachTheProgram) {
    auto sun = std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(255, 0, 0, 2.5), QIRNO_Vec3(0, 0, -2));
    qirno_light_directional_set(sun);
    qirno_camera_set_position(QIRNO_Vec3(10, 20, 30));
    qirno_camera_set_exposure(0.5);
    // Made current before the recorder starts. The uploads seen below then come from calling
    // on_set() directly, without a program switch.
    shader.set(staticFormat());

    gm::gpu_recorder_start();
    shader.on_set();
    // The direction is sent as given, with its length of 2 and not normalised.
    expect_floats(last_values("qirno_LightDirectionalDir"), {0, 0, -2});
    // Red 255 becomes 1, but alpha is not divided: it stays 2.5, above 1.
    expect_floats(last_values("qirno_LightDirectionalColor"), {1, 0, 0, 2.5});
    expect_floats(last_values("qirno_CamPos"), {10, 20, 30});
    expect_floats(last_values("qirno_Exposure"), {0.5});

    // The scene shares the light object, so changing it here is enough. A call without an argument
    // reads the scene's light again and finds it disabled, which is sent as a zero colour.
    sun->Enabled = false;
    shader.set_directional_light();
    expect_floats(last_values("qirno_LightDirectionalColor"), {0, 0, 0, 0});
    auto other = std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(0, 255, 0));
    shader.set_directional_light(other);
    {
        SCOPED_TRACE("an argument beats the global");
        expect_floats(last_values("qirno_LightDirectionalColor"), {0, 1, 0, 1});
    }

    // Zero is the case where a test for "no value given" could go wrong and fall back to the
    // scene's exposure of 0.5.
    shader.set_exposure(0.0).set_cam_pos(QIRNO_Vec3(1, 2, 3));
    {
        SCOPED_TRACE("0 is a value, not a missing one");
        expect_floats(last_values("qirno_Exposure"), {0});
    }
    expect_floats(last_values("qirno_CamPos"), {1, 2, 3});

    // Each argument falls back on its own: up is the red passed in, and the missing down colour
    // comes from the scene, still at its start-up grey.
    shader.set_ambient_light(QIRNO_Color(255, 0, 0), std::nullopt);
    expect_floats(last_values("qirno_LightAmbientUp"), {1, 0, 0, 1});
    expect_floats(last_values("qirno_LightAmbientDown"), {128 / 255.0, 128 / 255.0, 128 / 255.0, 1});
}

// The value sent is 1 / (end - start): 0 to 400 gives 1/400 = 0.0025, and 100 to 50 gives -1/50 =
// -0.02, with the sign kept. A range of zero would divide by zero, so a large finite number is
// expected instead.
TEST_F(ShaderUpload, FogRangeIsTheReciprocalAndNeverInfinite) {
    shader.set(staticFormat());
    gm::gpu_recorder_start();
    struct Case {
        const char* label;
        double start, end, rcp;
    };
    const Case cases[] = {
        {"0 to 400", 0, 400, 0.0025},
        {"10 to 100", 10, 100, 1.0 / 90},
        {"start after end", 100, 50, -1.0 / 50},
        {"start at end is a step, not infinity", 100, 100, 1e5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        shader.set_fog(QIRNO_Color(), 1.0, c.start, c.end);
        expect_floats(last_values("qirno_FogRcpRange"), {c.rcp});
        EXPECT_TRUE(std::isfinite(last_values("qirno_FogRcpRange")[0]));
    }
}

TEST_F(ShaderUpload, PunctualLightsArePackedIntoBothArrays) {
    // Light i sits at x = i with range 1 + i, so a packed slot shows by its numbers which light it
    // holds.
    for (int i = 0; i < 10; ++i)
        qirno_light_punctual_add(
            std::make_shared<QIRNO_PointLight>(QIRNO_Color(255, 0, 0), QIRNO_Vec3(i, 0, 0), 1.0 + i));
    // Disabled lights are left out of the packing and do not take up a slot, so the rest move down
    // by one.
    qirno_light_punctual_get(0)->Enabled = false;
    auto spot = std::make_shared<QIRNO_SpotLight>();
    qirno_light_punctual_add(spot);
    shader.set(staticFormat());
    gm::gpu_recorder_start();
    shader.set_point_lights();
    const auto a = last_values("qirno_LightPunctualDataA");
    ASSERT_EQ(a.size(), 64u);
    // Each slot takes 8 numbers in A: position, range, then colour. Slot 0 holds light 1 (x 1,
    // range 2) and slot 7 holds light 8 (x 8, range 9). Light 9 and the spot come after the eight
    // slots are full and are dropped.
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FLOAT_EQ(a[slot * 8], slot + 1) << "light 0 is off: slot k holds light k + 1";
        EXPECT_FLOAT_EQ(a[slot * 8 + 3], slot + 2);
        EXPECT_FLOAT_EQ(a[slot * 8 + 4], 1);
    }
    {
        SCOPED_TRACE("the spot is the tenth enabled light: no slot");
        expect_floats(last_values("qirno_LightPunctualDataB"), std::vector<double>(48, 0.0));
    }

    // A list passed by pointer is used instead of the scene's, so the spot now gets slot 0 and its
    // entries in B are no longer zero.
    QIRNO_PunctualLightList only{spot};
    shader.set_punctual_lights(&only);
    const auto b = last_values("qirno_LightPunctualDataB");
    EXPECT_FLOAT_EQ(b[0], 1);
    // Compared with a tolerance because the expected numbers are rounded to six decimals.
    EXPECT_NEAR(b[1], 0.984808, 1e-6);
    EXPECT_NEAR(b[2], 0.939693, 1e-6);
}

// The shadow's light reaches each program as its slot in that program's own
// packing: the lit programs pack every enabled light, the lightmap one only
// those that affect lightmaps.
TEST_F(ShaderUpload, TheShadowCasterSlotIsTheCastersPlaceInEachProgramsPacking) {
    // Four spots: light 0 is disabled, light 1 does not affect lightmaps, and light 3 casts. The
    // lit program packs lights 1, 2, 3, which puts the caster in slot 2; the lightmap program
    // packs 2 and 3, which puts it in slot 1.
    for (int i = 0; i < 4; ++i) qirno_light_punctual_add(std::make_shared<QIRNO_SpotLight>());
    qirno_light_punctual_get(0)->Enabled = false;
    qirno_light_punctual_get(1)->AffectLightmaps = false;
    // The global counts in the scene's whole list, disabled lights included. It has to be set
    // before apply(), because the slot is worked out during the program switch.
    qirno_shader_set_global_f("qirno_ShadowCasterIndex", 3.0); // the fourth light casts
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_Material> material;
        std::shared_ptr<QIRNO_VertexFormat> format;
        double slot;
    };
    const Case cases[] = {
        {"lit: after one enabled light and one disabled", qirno::detail::qirno_default_material(),
         qirno::detail::qirno_vformat_default(), 2.0},
        {"lightmap: the second light does not count", qirno::detail::qirno_material_default_lightmap(),
         qirno::detail::qirno_vformat_default_lightmap(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::gpu_recorder_start();
        ASSERT_TRUE(c.material->apply(*c.format));
        const auto slot = last_values("qirno_ShadowCasterSlot");
        gm::gpu_recorder_stop();
        // The two materials are different cases of one loop, and a shader left current would make
        // the next one throw. Resetting before the assertions also keeps a failure from leaving it
        // current.
        qirno_material_reset();
        ASSERT_EQ(slot.size(), 1u);
        EXPECT_EQ(slot[0], c.slot);
    }
    qirno_shader_unset_global("qirno_ShadowCasterIndex");
}

TEST_F(ShaderUpload, MaterialValuesAndThePairsOfTextures) {
    // Overrides just the inputs under test and leaves the rest at the base class's values, such as
    // the texture scale of 1, 1 checked below. An empty optional means the material has no such
    // texture.
    struct Inputs : QIRNO_MaterialInputs {
        QIRNO_Color multiplier{255, 128, 0, 0.5};
        std::optional<gm::Texture> smooth, rough, specular, metallic;
        QIRNO_Color input_base_opacity_multiplier() const override { return multiplier; }
        double input_alpha_test() const override { return 0.25; }
        QIRNO_Vec2 input_texture_offset() const override { return {0.5, 0.25}; }
        std::optional<gm::Texture> input_normal_smoothness() const override { return smooth; }
        std::optional<gm::Texture> input_normal_roughness() const override { return rough; }
        std::optional<gm::Texture> input_specular_color() const override { return specular; }
        std::optional<gm::Texture> input_metallic_ao() const override { return metallic; }
    } material;
    const gm::Texture t4 = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(4), 0);
    const gm::Texture t6 = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(6), 0);
    // Gives the normal pair two different textures, so the one left on the stage tells which was
    // bound last. The other pair gets only its specular member.
    material.smooth = t6;
    material.rough = t4;
    material.specular = t4;
    shader.set(staticFormat());

    gm::gpu_recorder_start();
    shader.set_material(material);
    // The multiplier follows the same rule as light colours: 128 becomes 128/255, and alpha 0.5 is
    // sent as it is.
    expect_floats(last_values("qirno_BaseOpacityMultiplier"), {1, 128 / 255.0, 0, 0.5});
    expect_floats(last_values("qirno_AlphaTest"), {0.25});
    expect_floats(last_values("qirno_TextureOffset"), {0.5, 0.25});
    expect_floats(last_values("qirno_TextureScale"), {1, 1});
    // both members of the normal pair: the second wins
    expect_floats(last_values("qirno_IsRoughness"), {1});
    EXPECT_EQ(gm::texture_get_stage(stage("qirno_NormalW")), t4);
    // Only the specular texture is present, so the flag is 0 and that texture is on the shared
    // stage.
    expect_floats(last_values("qirno_IsMetallic"), {0});
    EXPECT_EQ(gm::texture_get_stage(stage("qirno_Material")), t4);

    // a pair with neither member sends nothing; subsurface and emission always go
    gm::gpu_recorder_clear();
    // These calls empty the optionals; they do not touch the shader. The specular texture stays
    // set, so only the normal pair is missing on the second upload.
    material.smooth.reset();
    material.rough.reset();
    shader.set_material(material);
    EXPECT_TRUE(uniforms_named("qirno_IsRoughness").empty());
    EXPECT_EQ(gm::texture_get_stage(stage("qirno_NormalW")), t4) << "keeps the last material's texture";
    // The recording was cleared before the second upload, so a count of one belongs to that upload
    // alone.
    int subsurface = 0;
    for (const auto& c : gm::gpu_recorder_calls())
        if (c.kind == gm::GpuCallKind::TextureStage && c.stage == stage("qirno_Subsurface"))
            ++subsurface;
    EXPECT_EQ(subsurface, 1);
}

TEST_F(ShaderUpload, PerDrawValues) {
    shader.set(staticFormat());
    gm::gpu_recorder_start();
    shader.set_instance_id(0x04030201);
    // the lit program has no id: nothing to see there, so use the id program
    shader.reset();
    // The first shader has to be reset before this one is set, since only one shader can be
    // current at a time.
    QIRNO_BaseShader id(gm::Shader(10), staticFormat());
    id.set(staticFormat());
    // Drops what the switch itself sent, leaving only the per-draw calls.
    gm::gpu_recorder_clear();
    // The id is split into bytes, lowest first, each divided by 255: 258 = 2 + 1 * 256 gives
    // 2/255, 1/255, 0, 0.
    id.set_instance_id(258.0).set_material_index(2);
    expect_floats(last_values("qirno_InstanceID"), {2 / 255.0, 1 / 255.0, 0, 0});
    id.reset();
}

// Sets globals of each kind, some of which must not be sent, on a small program made for the test.
// The expected list follows the order in which the globals were first set, not the order of the
// declarations in the shader.
TEST_F(ShaderUpload, GlobalsUploadInListOrderAndSkipWhatTheyMust) {
    const char* vs = R"(#version 450 core
in vec3 in_Position;
uniform mat4 gm_Matrices[5];
void main() { gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0); })";
    // The output uses all the uniforms, because a linker may remove one that has no effect and its
    // global would then be skipped as absent.
    const char* fs = R"(#version 450 core
uniform float g_f;
uniform vec2 g_v2;
uniform int g_i;
uniform float g_arr[4];
uniform mat4 g_m;
uniform sampler2D g_s;
out vec4 o;
void main() { o = vec4(g_f + g_v2.x + float(g_i) + g_arr[3] + g_m[3][3]) + texture(g_s, vec2(0.5)); })";
    const gm::Shader program = gm::detail::shader_add_from_source(900, "globals test", vs, fs);
    ASSERT_TRUE(gm::shader_is_compiled(program));
    const QIRNO_VertexFormat positions;
    // A plain QIRNO_Shader sends no scene values of its own, so whatever is recorded at the switch
    // comes from the globals.
    QIRNO_Shader plain(program, positions);

    const gm::Texture tex = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(5), 0);
    qirno_shader_set_global_f("g_f", 1.5);
    // A global without a value is kept but not uploaded; the integer one at the end is the same
    // case.
    qirno_shader_set_global_f("g_undefined", std::nullopt);
    qirno_shader_set_global_sampler("g_s", tex);
    // Filter and repeat are stored apart from the texture but are applied to the same sampler,
    // right after its bind in the expected list.
    qirno_shader_set_global_sampler_filter("g_s", true);
    qirno_shader_set_global_sampler_repeat("g_s", false);
    qirno_shader_set_global_f2("g_v2", 2, 3);
    // The program does not declare these names. For the sampler, neither the bind nor the filter
    // setting may reach the GPU, since there is no stage to apply them to.
    qirno_shader_set_global_f("g_absent", 9.0);
    qirno_shader_set_global_sampler("g_absent_sampler", tex);
    qirno_shader_set_global_sampler_filter("g_absent_sampler", true);
    // Goes through the internal setter to store a type code that the typed setters used here do
    // not offer. The upload must pass over it and carry on with the globals that follow.
    qirno::detail::qirno_shader_set_global_impl("g_f_bad_code", 99, 1.0);
    // Cut down to a whole number, not rounded: 7.9 is sent as 7.
    qirno_shader_set_global_i("g_i", 7.9);
    qirno_shader_set_global_f_array("g_arr", std::make_shared<std::vector<double>>(std::vector<double>{1, 2, 3, 4}));
    // No matrix is passed, and the expected upload is the identity.
    qirno_shader_set_global_matrix("g_m");
    qirno_shader_set_global_i("g_undefined_int", std::nullopt);

    gm::gpu_recorder_start();
    plain.set(positions);
    plain.reset();
    gm::gpu_recorder_stop();

    std::vector<std::string> seen;
    for (const auto& c : gm::gpu_recorder_calls()) {
        if (c.kind == gm::GpuCallKind::Uniform) {
            std::string v;
            // Multiplying by ten keeps one decimal in an integer, so 1.5 shows as 15 and a 7 as
            // 70. An integer global sent unrounded would show as 79.
            for (double x : c.values) v += " " + std::to_string(int(x * 10));
            seen.push_back(bare(c.name) + v);
        } else if (c.kind == gm::GpuCallKind::TextureStage) {
            seen.push_back("bind " + std::to_string(c.texture));
        } else if (c.kind == gm::GpuCallKind::State) {
            seen.push_back(c.name);
        }
    }
    const std::string m = " 10 0 0 0 0 10 0 0 0 0 10 0 0 0 0 10";
    EXPECT_EQ(seen, (std::vector<std::string>{"g_f 15", "bind " + std::to_string(tex.id), "gpu_set_tex_filter_ext",
                                              "gpu_set_tex_repeat_ext", "g_v2 20 30", "g_i 70", "g_arr 10 20 30 40",
                                              "g_m" + m}));
}

// The first apply must switch the program and send the scene, the globals and the material. The
// second, with the same format and unchanged values, must send nothing.
TEST_F(ShaderUpload, ApplyingAMaterialSwitchesTheProgramOnceWithTheSceneAndTheGlobals) {
    qirno_shader_set_global_f("qirno_FogStart", 42.0);
    auto material = qirno::detail::qirno_default_material();
    const QIRNO_VertexFormat& format = *qirno::detail::qirno_vformat_default();
    gm::gpu_recorder_start();
    ASSERT_TRUE(material->apply(format));
    // The recorder runs on without being cleared, so these are running totals, and equal totals
    // mean the second apply added no calls of any kind.
    const std::size_t first = gm::gpu_recorder_calls().size();
    ASSERT_TRUE(material->apply(format));
    const std::size_t second = gm::gpu_recorder_calls().size();
    // Done while still recording, but after both totals are taken, so calls made by the reset do
    // not affect the comparison.
    qirno_material_reset();
    gm::gpu_recorder_stop();

    EXPECT_EQ(uniforms_named("qirno_CamPos").size(), 1u) << "on_set once, at the switch";
    const auto fogStart = uniforms_named("qirno_FogStart");
    ASSERT_EQ(fogStart.size(), 2u) << "on_set's value, then the global's";
    EXPECT_EQ(fogStart[1].values, std::vector<double>{42.0});
    EXPECT_EQ(uniforms_named("qirno_BaseOpacityMultiplier").size(), 1u) << "the material's values once";
    EXPECT_EQ(first, second) << "applying it again with nothing changed sends nothing";
}

} // namespace
} // namespace qirno_test
