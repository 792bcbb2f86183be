/*
 * Sends uniforms, textures and sampler settings through the engine and then asks OpenGL, or the
 * engine's call recorder, what arrived. The fixture builds one program and makes it current; tests
 * look up handles in it by name, set values and read them back with raw GL queries. Sampler
 * settings are inspected only after a vertex_submit, because the draw is what carries them to the
 * driver. Raw queries must leave the GL state as the engine expects it, so the active texture unit
 * is put back to 0 after use.
 */
#include "gpu_fixture.hpp"

#include "engine/gpu/backend/gl_device.hpp"

#include <epoxy/gl.h>

#include <string>

namespace gm::test {
namespace {

// A uniform that has no part in the result may be dropped when the program is linked, and then has
// no location. u_Batch is therefore added to the position, scaled by 1e-20 so that it does not
// visibly move a vertex, and indexed by vertex number so that all 96 elements stay in use.
constexpr const char* vertex_source = R"(#version 450 core
in vec3 in_Position;
uniform mat4 gm_Matrices[5];
uniform vec4 u_Batch[96];
void main() { gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0) + u_Batch[gl_VertexID % 96] * 1e-20; }
)";

// Each uniform feeds the output for the same reason, and index 15 keeps both arrays at their full
// 16 elements. u_Second is declared before u_First, so stages given out in declaration order would
// differ from those given out in name order.
constexpr const char* fragment_source = R"(#version 450 core
uniform vec4 u_LightsA[16];
uniform vec3 u_LightsB[16];
uniform float u_Scalar;
uniform vec2 u_Pair;
uniform int u_Count;
uniform mat4 u_Matrix;
uniform sampler2D u_Second;
uniform sampler2D u_First;
uniform sampler2D gm_BaseTexture;
out vec4 o;
void main() {
    o = u_LightsA[15] + vec4(u_LightsB[15], u_Scalar) + vec4(u_Pair, float(u_Count), 0.0) + u_Matrix[3]
      + texture(u_First, vec2(0.5)) + texture(u_Second, vec2(0.5)) + texture(gm_BaseTexture, vec2(0.5));
}
)";

class Uniforms : public GpuTest {
protected:
    void SetUp() override {
        // The base set-up comes first because compiling a program needs a current GL context. A
        // failed assertion in SetUp keeps the test body from running, so the tests can rely on
        // program_ being compiled and current.
        GpuTest::SetUp();
        program_ = detail::shader_add_from_source(901, "uniform test", vertex_source, fragment_source);
        ASSERT_TRUE(shader_is_compiled(program_));
        shader_set(program_);
    }

    // The floats the program holds from `name` on.
    std::vector<float> read_back(const std::string& name, int floats) {
        // Looks up the declared type of the uniform, since GL returns whole elements and the
        // caller counts floats, then queries one element after another. It suits float, vec2, vec3
        // and vec4 uniforms; the matrix and the integer are read directly by their test.
        const GLuint id = detail::shader_gl_program(program_);
        std::vector<float> out;
        const int location = glGetUniformLocation(id, name.c_str());
        GLint size = 0;
        GLenum type = 0;
        // glGetActiveUniform wants an index into the list of active uniforms, which is a different
        // number from the location used for reading values.
        const GLuint index = [&] {
            GLuint i = 0;
            const char* n = name.c_str();
            glGetUniformIndices(id, 1, &n, &i);
            return i;
        }();
        glGetActiveUniform(id, index, 0, nullptr, &size, &type, nullptr);
        const int per_element = type == GL_FLOAT_VEC4 ? 4 : type == GL_FLOAT_VEC3 ? 3 : type == GL_FLOAT_VEC2 ? 2 : 1;
        // Elements of an array have consecutive locations, so 384 floats of a vec4 array take 96
        // queries, from location to location + 95.
        for (int element = 0; element * per_element < floats; ++element) {
            // GL writes as many floats as the type holds, so the room is for the largest here, a
            // mat4.
            float v[16] = {};
            glGetUniformfv(id, location + element, v);
            out.insert(out.end(), v, v + per_element);
        }
        // Drops the surplus when the requested count ends inside an element.
        out.resize(static_cast<std::size_t>(floats));
        return out;
    }

    Shader program_;
};

TEST_F(Uniforms, FloatArraysFillTheDeclaredElementType) {
    struct Case {
        const char* label;
        const char* name;
        int floats;
    };
    // The counts fill each array completely. The vec3 case is packed tightly, 16 * 3 = 48, with no
    // fourth float between elements.
    const Case cases[] = {
        {"384 floats into vec4[96]", "u_Batch", 384},
        {"64 floats into vec4[16]", "u_LightsA", 64},
        {"48 floats into vec3[16]", "u_LightsB", 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> values(static_cast<std::size_t>(c.floats));
        // Halves are exact in a float, so the comparison can be exact too: the values run from -7
        // up to 383 * 0.5 - 7 = 184.5, and no two are equal, so a shifted element shows.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i) * 0.5 - 7.0;
        shader_set_uniform_f_array(shader_get_uniform(program_, c.name), values);
        const std::vector<float> expected(values.begin(), values.end());
        EXPECT_EQ(read_back(c.name, c.floats), expected);
    }
}

TEST_F(Uniforms, ScalarsVectorsIntsAndMatricesFollowTheirTypes) {
    shader_set_uniform_f(shader_get_uniform(program_, "u_Scalar"), 2.5);
    shader_set_uniform_f(shader_get_uniform(program_, "u_Pair"), 1.25, -4);
    shader_set_uniform_i(shader_get_uniform(program_, "u_Count"), 7);
    std::vector<double> m(16);
    // The numbers 1 to 16 make the order visible: a transposed upload would read back as 1, 5, 9,
    // 13 and so on.
    for (int i = 0; i < 16; ++i) m[static_cast<std::size_t>(i)] = i + 1;
    shader_set_uniform_matrix_array(shader_get_uniform(program_, "u_Matrix"), m);
    EXPECT_EQ(read_back("u_Scalar", 1), (std::vector<float>{2.5f}));
    EXPECT_EQ(read_back("u_Pair", 2), (std::vector<float>{1.25f, -4.0f}));
    GLint count = 0;
    glGetUniformiv(detail::shader_gl_program(program_),
                   glGetUniformLocation(detail::shader_gl_program(program_), "u_Count"), &count);
    EXPECT_EQ(count, 7);
    float matrix[16] = {};
    glGetUniformfv(detail::shader_gl_program(program_),
                   glGetUniformLocation(detail::shader_gl_program(program_), "u_Matrix"), matrix);
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16), std::vector<float>(m.begin(), m.end())) << "not transposed";

    // an element name reaches from that element on
    const std::vector<double> two{9, 8, 7, 6, 5, 4, 3, 2};
    // The array has 16 elements, so eight floats from element 14 on fill exactly the last two.
    shader_set_uniform_f_array(shader_get_uniform(program_, "u_LightsA[14]"), two);
    EXPECT_EQ(read_back("u_LightsA[14]", 8), std::vector<float>(two.begin(), two.end()));
}

// One element set with too few values is padded with zeros and one with
// too many cut to the declared type, on a program in use (plain uniform
// calls) and one that is not (calls naming the program).
TEST_F(Uniforms, ElementSetsPadAndCutToTheDeclaredType) {
    struct Case {
        const char* label;
        const char* name;
        std::vector<double> values;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"one value into a vec2", "u_Pair", {1.5}, {1.5f, 0.0f}},
        {"four values into a vec2", "u_Pair", {1, 2, 3, 4}, {1.0f, 2.0f}},
        {"three values into the first vec4 of an array", "u_LightsA", {-1, 2, -3}, {-1.0f, 2.0f, -3.0f, 0.0f}},
        {"four values into a float", "u_Scalar", {6, 7, 8, 9}, {6.0f}},
        {"four values into a mat4",
         "u_Matrix",
         {1, 2, 3, 4},
         {1.0f, 2.0f, 3.0f, 4.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const GLuint id = detail::shader_gl_program(program_);
    for (const bool inUse : {false, true}) {
        // The program is switched through the engine's cache, not with glUseProgram, so that the
        // cache and GL agree on which one is bound. Zero leaves no program in use, which undoes
        // the shader_set from SetUp for the first round.
        detail::GlCache& cache = detail::gl_device_if_started()->cache();
        cache.use_program(inUse ? id : 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (inUse ? ", program in use" : ", program not in use"));
            const int handle = shader_get_uniform(program_, c.name);
            // a set of other values first, so that a value left unwritten shows
            shader_set_uniform_f(handle, 77, 77, 77, 77);
            const auto& v = c.values;
            // The setter takes separate arguments, so the length picks the call. The default
            // branch reads four values, so a new case with two would need a branch of its own.
            switch (v.size()) {
            case 1: shader_set_uniform_f(handle, v[0]); break;
            case 3: shader_set_uniform_f(handle, v[0], v[1], v[2]); break;
            default: shader_set_uniform_f(handle, v[0], v[1], v[2], v[3]); break;
            }
            // Sixteen floats hold the largest type, the mat4. The handle serves directly as the GL
            // location, and the result is then cut to the length of expected, which also states
            // how many components the type has.
            std::vector<float> got(16);
            glGetUniformfv(id, handle, got.data());
            got.resize(c.expected.size());
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST_F(Uniforms, UnknownNamesAreMinusOneAndSetsOnThemAreIgnored) {
    EXPECT_EQ(shader_get_uniform(program_, "u_Missing"), -1);
    // Elements run from 0 to 15, so 16 is the first index outside the array.
    EXPECT_EQ(shader_get_uniform(program_, "u_LightsA[16]"), -1);
    EXPECT_EQ(shader_get_uniform(Shader(123456), "u_Scalar"), -1);
    EXPECT_EQ(shader_get_sampler_index(program_, "u_Missing"), -1);
    // Recording starts here so that an empty log proves the sets on handle -1 were dropped before
    // they counted as calls. Making an unknown shader current is not ignored in this way but
    // throws.
    gpu_recorder_start();
    shader_set_uniform_f(-1, 1.0);
    shader_set_uniform_f_array(-1, std::vector<double>{1, 2, 3, 4});
    shader_set_uniform_i(-1, 3);
    shader_set_uniform_matrix(-1);
    EXPECT_TRUE(gpu_recorder_calls().empty());
    EXPECT_THROW(shader_set(Shader(123456)), Error);
}

TEST_F(Uniforms, SamplersHaveFixedStagesInNameOrder) {
    // The stages follow the sorted names, although the fragment source declares u_Second first and
    // gm_BaseTexture last.
    EXPECT_EQ(shader_get_sampler_index(program_, "gm_BaseTexture"), 0);
    EXPECT_EQ(shader_get_sampler_index(program_, "u_First"), 1);
    EXPECT_EQ(shader_get_sampler_index(program_, "u_Second"), 2);
}

TEST_F(Uniforms, BuildFailuresAreReportedWithTheNameAndLog) {
    std::vector<std::string> lines;
    // The hook holds a reference to lines, so the previous one is put back before lines goes away,
    // and before the assertions, which can leave the test early.
    const auto previous = set_debug_output_hook([&](const std::string& line) { lines.push_back(line); });
    // The undeclared nope makes the vertex stage fail to compile. The failure is not thrown: it
    // shows in shader_is_compiled, in one line of debug output and in lookups that give -1.
    const Shader broken = detail::shader_add_from_source(902, "broken program",
                                                         "#version 450 core\nvoid main() { nope }\n", fragment_source);
    set_debug_output_hook(previous);
    EXPECT_FALSE(shader_is_compiled(broken));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("broken program"), std::string::npos);
    EXPECT_NE(lines[0].find("vertex shader"), std::string::npos);
    EXPECT_EQ(shader_get_uniform(broken, "u_Scalar"), -1);
}

TEST_F(Uniforms, SamplerStateStaysOnItsStageAcrossProgramSwitches) {
    const Surface s = target(2, 2);
    (void)s;
    // Stage 2 belongs to u_Second. The draws below go from program_ to the default program and
    // back, and the settings have to come through both switches.
    gpu_set_tex_filter_ext(2, true);
    gpu_set_tex_repeat_ext(2, true);
    gpu_set_tex_mip_enable_ext(2, mip_off);
    shader_set(program_);
    vertex_submit(keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0}, c_white)), pr_trianglelist, Texture{});
    shader_reset();
    vertex_submit(keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0}, c_white)), pr_trianglelist, Texture{});
    shader_set(program_);
    vertex_submit(keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0}, c_white)), pr_trianglelist, Texture{});

    GLint bound = 0, mag = 0, wrap = 0, other_mag = 0;
    // GL_SAMPLER_BINDING is answered for the active unit, so the unit is chosen first. The filter
    // and wrap values are then read from the sampler object bound there, not from the texture.
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    glGetSamplerParameteriv(static_cast<GLuint>(bound), GL_TEXTURE_MAG_FILTER, &mag);
    glGetSamplerParameteriv(static_cast<GLuint>(bound), GL_TEXTURE_WRAP_S, &wrap);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    glGetSamplerParameteriv(static_cast<GLuint>(bound), GL_TEXTURE_MAG_FILTER, &other_mag);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(other_mag, GL_NEAREST) << "stage 1 keeps its own state";
    EXPECT_TRUE(gpu_get_state().samplers[2].filter);
}

// A draw with a program that samples fewer stages must not leave a later
// program's stages with parameters from before the change.
TEST_F(Uniforms, SamplerStateReachesAStageFirstSampledAfterTheChange) {
    target(2, 2);
    // Reads one parameter of the sampler object bound to a unit and makes unit 0 active again
    // before returning.
    const auto stage = [](GLenum unit, GLenum parameter) {
        GLint bound = 0, value = 0;
        glActiveTexture(unit);
        glGetIntegerv(GL_SAMPLER_BINDING, &bound);
        glGetSamplerParameteriv(static_cast<GLuint>(bound), parameter, &value);
        glActiveTexture(GL_TEXTURE0);
        return value;
    };
    const VertexBuffer vb = keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0}, c_white));
    vertex_submit(vb, pr_trianglelist, Texture{}); // every stage of program_ sent once
    // Confirms the starting point: clamping has already reached stage 2, so a later GL_REPEAT can
    // only come from the change below.
    ASSERT_EQ(stage(GL_TEXTURE2, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    // These forms without a stage number apply to the stages together, which is why units 0, 1 and
    // 2 are all expected to change.
    gpu_set_tex_filter(true);
    gpu_set_tex_repeat(true);
    shader_reset();
    vertex_submit(vb, pr_trianglelist, Texture{}); // the pass-through program samples stage 0 alone
    shader_set(program_);
    vertex_submit(vb, pr_trianglelist, Texture{});
    for (const GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}) {
        SCOPED_TRACE(unit - GL_TEXTURE0);
        EXPECT_EQ(stage(unit, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(stage(unit, GL_TEXTURE_WRAP_S), GL_REPEAT);
    }
    shader_reset();
}

// llvmpipe's anisotropic path can spin on one draw for good, so there the
// driver keeps anisotropy 1 while the rest of the stage's state goes through.
TEST_F(Uniforms, AnisotropicSamplingReachesLlvmpipeAsAnisotropyOne) {
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The value 1 is expected from this driver only, so on others the test is skipped rather than
    // failed.
    if (renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "the driver is " << renderer;
    target(2, 2);
    // Without mipmapping the minification filter would not be a mipmap one, and the check of min
    // below depends on that.
    gpu_set_tex_mip_enable(mip_on);
    gpu_set_tex_mip_filter(tf_anisotropic);
    gpu_set_tex_max_aniso(16);
    vertex_submit(keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0}, c_white)), pr_trianglelist, Texture{});
    GLint bound = 0, min = 0;
    GLfloat anisotropy = 0.0f;
    glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    glGetSamplerParameteriv(static_cast<GLuint>(bound), GL_TEXTURE_MIN_FILTER, &min);
    glGetSamplerParameterfv(static_cast<GLuint>(bound), GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    // Texels within a level are still taken by nearest, as linear filtering was not asked for;
    // only the blend between two levels is linear.
    EXPECT_EQ(min, GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(anisotropy, 1.0f);
    EXPECT_EQ(gpu_get_state().samplers[0].max_aniso, 16) << "the state keeps what was asked";
    shader_reset();
}

TEST_F(Uniforms, RecorderLogsCallsInOrder) {
    gpu_recorder_start();
    shader_set(program_);
    shader_set_uniform_f(shader_get_uniform(program_, "u_Pair"), 3, 4);
    gpu_set_cullmode(cull_clockwise);
    texture_set_stage(1, Texture{});
    const VertexBuffer vb = keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0}, c_white));
    const Surface s = target(2, 2);
    (void)s;
    vertex_submit(vb, pr_trianglelist, Texture{});
    shader_reset();
    gpu_recorder_stop();

    // The log stays readable after the recorder has stopped.
    const auto& calls = gpu_recorder_calls();
    std::vector<GpuCallKind> kinds;
    for (const GpuCall& c : calls) kinds.push_back(c.kind);
    // Looking up the uniform and building the vertex buffer leave no entry, while target(2, 2)
    // accounts for both TargetSet and Clear. The indices used below depend on this order, so an
    // added call shifts them.
    EXPECT_EQ(kinds, (std::vector<GpuCallKind>{GpuCallKind::ShaderSet, GpuCallKind::Uniform, GpuCallKind::State,
                                               GpuCallKind::TextureStage, GpuCallKind::TargetSet, GpuCallKind::Clear,
                                               GpuCallKind::Submit, GpuCallKind::ShaderSet}));
    EXPECT_EQ(calls[1].name, "u_Pair");
    EXPECT_EQ(calls[1].values, (std::vector<double>{3, 4}));
    EXPECT_EQ(calls[2].name, "gpu_set_cullmode");
    // 901 is the number under which SetUp registered the program. The last entry has shader -1
    // because shader_reset is logged as a ShaderSet with no shader.
    EXPECT_EQ(calls[6].shader, 901);
    EXPECT_EQ(calls[6].format, position_colour_format().id);
    EXPECT_EQ(calls[6].primitive, pr_trianglelist);
    EXPECT_EQ(calls[6].vertex_count, 3);
    EXPECT_EQ(calls[7].shader, -1);
}

} // namespace
} // namespace gm::test
