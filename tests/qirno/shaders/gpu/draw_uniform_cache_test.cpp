// The per-draw setters keep their uniform locations between draws (and the
// default shader's texture setters their flag and sampler handles); what they
// send must still land on the uniform of the program current at the call,
// after a switch to another program, after the same shader is rebuilt with
// its uniforms at other locations, and after a restart of the graphics layer
// whose new program has the old one's device id.
#include "shader_gpu_fixture.hpp"

#include <string>
#include <vector>

#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/default_shader.hpp"

#include "engine/gpu/draw_pipeline.hpp"

#include "support/clip_vertex.hpp"

namespace qirno_test {
namespace {

// Only the material index, so its location is the first.
constexpr const char* index_only = R"(#version 450 core
uniform float qirno_MaterialIndex;
out vec4 o;
void main() { o = vec4(qirno_MaterialIndex); }
)";

// Uniforms whose names sort first push the material index to another place.
constexpr const char* with_others = R"(#version 450 core
uniform vec4 a_First;
uniform vec4 b_Second;
uniform vec4 qirno_InstanceID;
uniform float qirno_MaterialIndex;
out vec4 o;
void main() { o = a_First + b_Second + qirno_InstanceID + vec4(qirno_MaterialIndex); }
)";

// A texture pair's flag and sampler, and another pair's sampler.
constexpr const char* pair_only = R"(#version 450 core
uniform float qirno_IsRoughness;
uniform sampler2D qirno_NormalW;
uniform sampler2D qirno_Emissive;
out vec4 o;
void main() {
    o = vec4(qirno_IsRoughness) + texture(qirno_NormalW, vec2(0.5)) + texture(qirno_Emissive, vec2(0.5));
}
)";

// Names that sort first move the flag's location and both samplers' stages.
constexpr const char* pair_with_others = R"(#version 450 core
uniform vec4 a_First;
uniform float qirno_IsRoughness;
uniform sampler2D a_Sampler;
uniform sampler2D qirno_NormalW;
uniform sampler2D qirno_Emissive;
out vec4 o;
void main() {
    o = a_First + vec4(qirno_IsRoughness) + texture(a_Sampler, vec2(0.5)) + texture(qirno_NormalW, vec2(0.5))
      + texture(qirno_Emissive, vec2(0.5));
}
)";

class DrawUniformCache : public ShaderGpuTest {
protected:
    void TearDown() override {
        gm::shader_reset();
        ShaderGpuTest::TearDown();
    }
    // The values sent to the uniform by one set_material_index call.
    static std::vector<double> sent_index(QIRNO_BaseShader& shader, double index) {
        gm::gpu_recorder_start();
        shader.set_material_index(index);
        gm::gpu_recorder_stop();
        return last_values("qirno_MaterialIndex");
    }
    // The graphics layer and the library shut down and started again, as
    // the test binary's environment starts them.
    static void restart() {
        qirno_shutdown();
        gm::gpu_shutdown();
        gm::GpuConfig config;
        config.width = 64;
        config.height = 64;
        config.headless = true;
        gm::gpu_startup(config);
        qirno_startup();
    }
};

TEST_F(DrawUniformCache, SettersFollowTheCurrentProgramAndItsRebuilds) {
    const gm::Shader a = gm::detail::shader_add_from_source(981, "cache a", clip_vertex_source, index_only);
    const gm::Shader b = gm::detail::shader_add_from_source(982, "cache b", clip_vertex_source, with_others);
    ASSERT_NE(gm::shader_get_uniform(a, "qirno_MaterialIndex"), gm::shader_get_uniform(b, "qirno_MaterialIndex"));
    QIRNO_BaseShader shader(a);

    gm::shader_set(a);
    EXPECT_EQ(sent_index(shader, 1), std::vector<double>{1});
    gm::shader_set(b);
    EXPECT_EQ(sent_index(shader, 2), std::vector<double>{2});
    gm::shader_set(a);
    EXPECT_EQ(sent_index(shader, 3), std::vector<double>{3});

    // the same asset, rebuilt with the index elsewhere while it is current
    gm::detail::shader_add_from_source(981, "cache a", clip_vertex_source, with_others);
    ASSERT_EQ(gm::shader_get_uniform(a, "qirno_MaterialIndex"), gm::shader_get_uniform(b, "qirno_MaterialIndex"));
    EXPECT_EQ(sent_index(shader, 4), std::vector<double>{4});
    gm::gpu_recorder_start();
    shader.set_instance_id(1);
    gm::gpu_recorder_stop();
    EXPECT_EQ(uniforms_named("qirno_InstanceID").size(), 1u);

    // no shader current: nothing is sent
    gm::shader_reset();
    EXPECT_TRUE(sent_index(shader, 5).empty());
}

// The default shader's texture setters keep their flag and sampler handles
// too: after a rebuild that moves them, the flag still reaches its uniform
// and each texture the stage its sampler now reads.
TEST_F(DrawUniformCache, TextureSettersFollowTheirProgramsRebuilds) {
    const gm::Shader a = gm::detail::shader_add_from_source(983, "cache pair", clip_vertex_source, pair_only);
    QIRNO_DefaultShader shader(a);
    const gm::Texture texture = gm::surface_get_texture(gm::application_surface());
    // the stages each texture was set on by one roughness and one emissive set
    const auto sent = [&] {
        gm::gpu_recorder_start();
        shader.set_normal_roughness(texture);
        shader.set_emissive(texture);
        gm::gpu_recorder_stop();
        std::vector<int> stages;
        for (const gm::GpuCall& call : gm::gpu_recorder_calls())
            if (call.kind == gm::GpuCallKind::TextureStage)
                stages.push_back(call.stage);
        return stages;
    };
    const auto expected = [&] {
        return std::vector<int>{gm::shader_get_sampler_index(a, "qirno_NormalW"),
                                gm::shader_get_sampler_index(a, "qirno_Emissive")};
    };
    gm::shader_set(a);
    const std::vector<int> before = expected();
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(last_values("qirno_IsRoughness"), std::vector<double>{1});

    gm::detail::shader_add_from_source(983, "cache pair", clip_vertex_source, pair_with_others);
    ASSERT_NE(expected(), before);
    EXPECT_EQ(sent(), expected());
    EXPECT_EQ(last_values("qirno_IsRoughness"), std::vector<double>{1});
}

TEST_F(DrawUniformCache, CachedLocationsDoNotOutliveARestart) {
    restart();
    const gm::Shader a = gm::detail::shader_add_from_source(981, "cache a", clip_vertex_source, index_only);
    const auto firstProgram = gm::detail::shader_device_program(a);
    QIRNO_BaseShader shader(a);
    gm::shader_set(a);
    EXPECT_EQ(sent_index(shader, 1), std::vector<double>{1});
    const int firstLocation = gm::shader_get_uniform(a, "qirno_MaterialIndex");

    // the same steps after a restart give the program the same device id;
    // only its uniforms moved
    restart();
    gm::detail::shader_add_from_source(981, "cache a", clip_vertex_source, with_others);
    ASSERT_EQ(gm::detail::shader_device_program(a), firstProgram);
    ASSERT_NE(gm::shader_get_uniform(a, "qirno_MaterialIndex"), firstLocation);
    gm::shader_set(a);
    EXPECT_EQ(sent_index(shader, 2), std::vector<double>{2});
}

} // namespace
} // namespace qirno_test
