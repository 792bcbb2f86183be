/*
 * Gives GPU tests of materials a restarted library, small programs with known uniforms, and
 * counters over the log of the GPU recorder. A test starts the recorder, applies materials and
 * then calls count_recorded_calls() or last_setter_values(), which read the log without changing
 * it. TearDown stops the recorder and shuts the library down, even when a test ended early.
 */
#include "materials_gpu_fixture.hpp"

#include "support/flat_paint.hpp"
#include "support/fresh_library.hpp"
#include "support/headless_gpu.hpp"

#include <set>

namespace qirno_test {
namespace {

// The variable exists for its initialiser, which registers the environment before the tests run.
// GoogleTest takes ownership of the pointer, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HeadlessGpuEnvironment(64, "material tests"));

// Every uniform feeds the output colour because a GLSL compiler may drop unused ones, and their
// uploads would then go unseen. Reading the last element of an array, such as [7] of 8, keeps its
// full length active.
const char* const fragment_source = R"(#version 450
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform vec2 qirno_TextureOffset;
uniform vec2 qirno_TextureScale;
uniform float qirno_ShadowmapBias;
uniform vec3 qirno_CamPos;
uniform float qirno_TestGlobal;
uniform float qirno_SoftDistance;
uniform float qirno_BaseOpacityUV[8];
uniform float qirno_NormalWUV[8];
uniform float qirno_MaterialUV[8];
uniform vec4 qirno_LightAmbientUp;
uniform vec4 qirno_LightDirectionalColor;
uniform float qirno_LightPunctualDataA[64];
uniform sampler2D qirno_Lightmap;
out vec4 colour;
void main() {
    float uv = qirno_BaseOpacityUV[7] + qirno_NormalWUV[7] + qirno_MaterialUV[7] + qirno_LightPunctualDataA[63];
    colour = qirno_BaseOpacityMultiplier * qirno_AlphaTest + vec4(qirno_TextureOffset, qirno_TextureScale)
        + vec4(qirno_CamPos, qirno_ShadowmapBias + qirno_TestGlobal + qirno_SoftDistance + uv)
        + qirno_LightAmbientUp + qirno_LightDirectionalColor + texture(qirno_Lightmap, vec2(0.5));
}
)";

} // namespace

void MaterialsGpuTest::SetUp() { restart_library(); }

void MaterialsGpuTest::TearDown() {
    // The recorder stops first so that the calls made by the shutdown are not logged.
    gm::gpu_recorder_stop();
    qirno_shutdown();
    gm::shader_reset();
}

void MaterialsGpuTest::use_test_programs(const std::vector<int>& indices) {
    for (int index : indices)
        gm::detail::shader_add_from_source(index, "test" + std::to_string(index), clip_vertex_source, fragment_source);
}

std::vector<int> MaterialsGpuTest::texel(gm::Sprite sprite) {
    const auto* image = gm::detail::sprite_image(sprite);
    // An empty result stands for no readable pixel, and the short-circuit order keeps frames[0]
    // from being read when there are no frames.
    if (image == nullptr || image->frames.empty() || image->frames[0].size() < 4)
        return {};
    const auto& p = image->frames[0];
    return {p[0], p[1], p[2], p[3]};
}

RecordedCalls count_recorded_calls() {
    static const std::set<std::string> setters = {
        "gpu_set_blendmode",      "gpu_set_blendenable", "gpu_set_cullmode",       "gpu_set_zwriteenable",
        "gpu_set_ztestenable",    "gpu_set_zfunc",       "gpu_set_tex_mip_enable", "gpu_set_tex_mip_bias",
        "gpu_set_tex_mip_filter", "gpu_set_tex_min_mip", "gpu_set_tex_max_mip",    "gpu_set_tex_max_aniso",
        "gpu_set_tex_filter",     "gpu_set_tex_repeat"};
    RecordedCalls out;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls()) {
        // The total includes calls of kinds that the switch ignores, so it can exceed the sum of
        // the other counters.
        ++out.total;
        switch (call.kind) {
        case gm::GpuCallKind::ShaderSet: ++out.shaderSets; break;
        case gm::GpuCallKind::State:
            // For example, "gpu_set_tex_filter_ext" with first value -2 loses its four-character
            // suffix and counts as a setter. The same call for a real stage does not count.
            if (call.name == "gpu_push_state")
                ++out.pushes;
            else if (call.name == "gpu_pop_state")
                ++out.pops;
            // the all-stage texture setters are recorded as their per-stage
            // form on stage -2
            else if (setters.count(call.name) != 0 ||
                     (call.name.ends_with("_ext") && !call.values.empty() && call.values[0] == -2 &&
                      setters.count(call.name.substr(0, call.name.size() - 4)) != 0))
                ++out.setters;
            break;
        case gm::GpuCallKind::Uniform:
            // rfind with position 0 is a prefix test, so a recorded name with something after the
            // uniform's name still counts.
            if (call.name.rfind("qirno_CamPos", 0) == 0)
                ++out.onSet;
            else if (call.name.rfind("qirno_TestGlobal", 0) == 0)
                ++out.globals;
            else if (call.name.rfind("qirno_BaseOpacityMultiplier", 0) == 0)
                ++out.material;
            break;
        default: break;
        }
    }
    return out;
}

std::vector<double> last_setter_values(const std::string& name) {
    std::vector<double> out;
    // Later matches overwrite earlier ones. The name must match exactly, so for a texture setter
    // recorded in its per-stage form the caller passes the name with "_ext".
    for (const gm::GpuCall& call : gm::gpu_recorder_calls())
        if (call.kind == gm::GpuCallKind::State && call.name == name)
            out = call.values;
    return out;
}

} // namespace qirno_test
