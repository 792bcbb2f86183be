// Every program of the game data builds, and declares the names the library
// sends with the types their uploads need: a name of another width would be
// filled wrongly (or not at all) by the type-aware upload.
#include "shader_gpu_fixture.hpp"

#include <epoxy/gl.h>

#include <map>
#include <string>

namespace qirno_test {
namespace {

// Serves both sides of the comparison: what the driver reports for a linked program, and what the
// library is prepared to send. A uniform that is not an array has size 1.
struct Declared {
    GLenum type = 0;
    GLint size = 0;
};

// Asks the driver for the program's active uniforms and keys them by bare name. Only active ones
// are reported, so a name that the source declares but the linked program never uses can be
// missing from the map.
std::map<std::string, Declared> declared(gm::Shader shader) {
    std::map<std::string, Declared> out;
    const GLuint program = gm::detail::shader_gl_program(shader);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        // The size of this buffer is passed to GL, which cuts a longer name to fit and still ends
        // it with a null, so the conversion to a string stays in bounds.
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        std::string n = name;
        // GL reports an array under its first element, as in "qirno_Bones[0]". Cutting at the
        // bracket gives "qirno_Bones", the form the contract and the tests look up.
        if (const auto b = n.find('['); b != std::string::npos)
            n = n.substr(0, b);
        out[n] = {type, size};
    }
    return out;
}

// What the library sends under each name: the GLSL type it fits and, for
// arrays, the number of elements the upload fills.
const std::map<std::string, Declared>& contract() {
    // Built on the first call and returned by reference afterwards. The test takes find() and
    // end() from separate calls, and those iterators can be compared only because both calls
    // return the same map. An array's size is an upper limit shared by all programs:
    // qirno_BatchData allows 128 although one program uses 96.
    static const std::map<std::string, Declared> c = {
        {"qirno_TextureOffset", {GL_FLOAT_VEC2, 1}},
        {"qirno_TextureScale", {GL_FLOAT_VEC2, 1}},
        {"qirno_Bones", {GL_FLOAT_VEC4, 256}},
        {"qirno_BatchData", {GL_FLOAT_VEC4, 128}},
        {"qirno_AlphaTest", {GL_FLOAT, 1}},
        {"qirno_CamPos", {GL_FLOAT_VEC3, 1}},
        {"qirno_SoftDistance", {GL_FLOAT, 1}},
        {"qirno_GBuffer", {GL_SAMPLER_2D, 1}},
        {"qirno_Exposure", {GL_FLOAT, 1}},
        {"qirno_InstanceID", {GL_FLOAT_VEC4, 1}},
        {"qirno_MaterialIndex", {GL_FLOAT, 1}},
        {"qirno_BaseOpacityMultiplier", {GL_FLOAT_VEC4, 1}},
        {"qirno_ShadowmapBias", {GL_FLOAT, 1}},
        {"qirno_IBL", {GL_SAMPLER_2D, 1}},
        {"qirno_IBLTexel", {GL_FLOAT_VEC2, 1}},
        {"qirno_LightAmbientUp", {GL_FLOAT_VEC4, 1}},
        {"qirno_LightAmbientDown", {GL_FLOAT_VEC4, 1}},
        {"qirno_LightDirectionalDir", {GL_FLOAT_VEC3, 1}},
        {"qirno_LightDirectionalColor", {GL_FLOAT_VEC4, 1}},
        {"qirno_LightPunctualDataA", {GL_FLOAT_VEC4, 16}},
        {"qirno_LightPunctualDataB", {GL_FLOAT_VEC3, 16}},
        {"qirno_FogColor", {GL_FLOAT_VEC4, 1}},
        {"qirno_FogIntensity", {GL_FLOAT, 1}},
        {"qirno_FogStart", {GL_FLOAT, 1}},
        {"qirno_FogRcpRange", {GL_FLOAT, 1}},
        {"qirno_SSAO", {GL_SAMPLER_2D, 1}},
        {"qirno_NormalW", {GL_SAMPLER_2D, 1}},
        {"qirno_IsRoughness", {GL_FLOAT, 1}},
        {"qirno_Material", {GL_SAMPLER_2D, 1}},
        {"qirno_IsMetallic", {GL_FLOAT, 1}},
        {"qirno_Subsurface", {GL_SAMPLER_2D, 1}},
        {"qirno_Emissive", {GL_SAMPLER_2D, 1}},
        {"qirno_Lightmap", {GL_SAMPLER_2D, 1}},
        {"qirno_BaseOpacityUV", {GL_FLOAT_VEC4, 2}},
        {"qirno_NormalWUV", {GL_FLOAT_VEC4, 2}},
        {"qirno_MaterialUV", {GL_FLOAT_VEC4, 2}},
        {"u_texTest", {GL_SAMPLER_2D, 1}},
        {"u_texLut", {GL_SAMPLER_2D, 1}},
        {"u_vTexel", {GL_FLOAT_VEC2, 1}},
        {"u_vColor", {GL_FLOAT_VEC4, 1}},
        {"u_vOffset", {GL_FLOAT_VEC3, 1}},
        {"u_fDistortion", {GL_FLOAT, 1}},
        {"u_fGrayscale", {GL_FLOAT, 1}},
        {"u_fVignette", {GL_FLOAT, 1}},
        {"u_vVignetteColor", {GL_FLOAT_VEC3, 1}},
        {"u_vTexelVS", {GL_FLOAT_VEC2, 1}},
        {"u_vTexelPS", {GL_FLOAT_VEC2, 1}},
        {"qirno_ZFar", {GL_FLOAT, 1}},
        {"qirno_Shadowmap", {GL_SAMPLER_2D, 1}},
        {"qirno_ShadowmapEnableVS", {GL_FLOAT, 1}},
        {"qirno_ShadowmapEnablePS", {GL_FLOAT, 1}},
        {"qirno_ShadowmapTexel", {GL_FLOAT_VEC2, 1}},
        {"qirno_ShadowmapArea", {GL_FLOAT, 1}},
        {"qirno_ShadowmapNormalOffset", {GL_FLOAT, 1}},
        {"qirno_ShadowmapMatrix", {GL_FLOAT_MAT4, 1}},
        {"qirno_ShadowCasterIndex", {GL_FLOAT, 1}},
        {"qirno_ShadowCasterSlot", {GL_FLOAT, 1}},
        {"u_texNoise", {GL_SAMPLER_2D, 1}},
        {"u_fClipFar", {GL_FLOAT, 1}},
        {"u_vTanAspect", {GL_FLOAT_VEC2, 1}},
        {"u_vSampleKernel", {GL_FLOAT_VEC2, 8}},
        {"u_fRadius", {GL_FLOAT, 1}},
        {"u_fPower", {GL_FLOAT, 1}},
        {"u_vNoiseScale", {GL_FLOAT_VEC2, 1}},
        {"u_fAngleBias", {GL_FLOAT, 1}},
        {"u_fDepthRange", {GL_FLOAT, 1}},
        {"u_texDepth", {GL_SAMPLER_2D, 1}},
        // the terrain's layers and its splatmap bake
        {"qirno_Splatmap", {GL_SAMPLER_2D, 1}},
        {"qirno_SplatmapIndex", {GL_INT, 1}},
        {"qirno_NormalMatrix", {GL_FLOAT_MAT4, 1}},
    };
    return c;
}

using ProgramContract = ShaderGpuTest;

// Checks in one direction: whatever a program declares must be in the contract with the same type
// and no more elements. A contract name that no program declares does not fail here. To add a
// uniform to a shader, add it to the contract too.
TEST_F(ProgramContract, EveryProgramBuildsAndDeclaresTheLibrarysWidths) {
    const auto shaders = gm::detail::asset_manifest_of_kind("shader");
    // With an empty manifest the loop below would check nothing and the test would pass.
    ASSERT_FALSE(shaders.empty());
    for (const auto& entry : shaders) {
        SCOPED_TRACE(entry.name + " (" + std::to_string(entry.index) + ")");
        const gm::Shader shader(entry.index);
        // Asserted rather than expected, because the uniforms are read from the linked program
        // next.
        ASSERT_TRUE(gm::shader_is_compiled(shader));
        for (const auto& [name, got] : declared(shader)) {
            // The gm_ names, such as gm_Matrices, belong to the runtime and are not part of the
            // library's contract.
            if (name.rfind("gm_", 0) == 0)
                continue;
            const auto it = contract().find(name);
            // Has to stop the test on failure, since the next lines dereference the iterator.
            ASSERT_NE(it, contract().end()) << name << " is a name the library never sends";
            // Types must be equal, not just compatible: a vec4 qirno_CamPos would fail against the
            // vec3 in the contract, even though it has room for the three values.
            EXPECT_EQ(got.type, it->second.type) << name;
            // a compiler reports an array up to the last element the program reads
            EXPECT_LE(got.size, it->second.size) << name;
        }
    }
}

// The opposite direction for chosen programs: each listed name must still be active after linking.
// A program that stops using one of these inputs can lose the uniform, and the upload for it would
// then have nowhere to go, without any compile error.
TEST_F(ProgramContract, LitProgramsReadTheWholeSceneAndMaterial) {
    // These are indices into the shader assets, so renumbering the assets means changing them here
    // and in the checks below.
    for (int index : {27, 1, 11, 21, 2}) {
        SCOPED_TRACE(index);
        const auto names = declared(gm::Shader(index));
        for (const char* name : {"qirno_BaseOpacityMultiplier",
                                 "qirno_AlphaTest",
                                 "qirno_NormalW",
                                 "qirno_IsRoughness",
                                 "qirno_Material",
                                 "qirno_IsMetallic",
                                 "qirno_Subsurface",
                                 "qirno_Emissive",
                                 "qirno_IBL",
                                 "qirno_IBLTexel",
                                 "qirno_LightAmbientUp",
                                 "qirno_LightAmbientDown",
                                 "qirno_LightDirectionalDir",
                                 "qirno_LightDirectionalColor",
                                 "qirno_LightPunctualDataA",
                                 "qirno_LightPunctualDataB",
                                 "qirno_FogColor",
                                 "qirno_FogIntensity",
                                 "qirno_FogStart",
                                 "qirno_FogRcpRange",
                                 "qirno_CamPos",
                                 "qirno_Exposure",
                                 "qirno_SSAO",
                                 "qirno_TextureOffset",
                                 "qirno_TextureScale"})
            EXPECT_TRUE(names.contains(name)) << name;
    }
    // Inputs that only some programs have: bones, batch data, the lightmap and the instance id are
    // checked one program at a time.
    EXPECT_TRUE(declared(gm::Shader(1)).contains("qirno_Bones"));
    EXPECT_TRUE(declared(gm::Shader(11)).contains("qirno_BatchData"));
    EXPECT_TRUE(declared(gm::Shader(21)).contains("qirno_Lightmap"));
    EXPECT_TRUE(declared(gm::Shader(30)).contains("qirno_BatchData"));
    EXPECT_TRUE(declared(gm::Shader(10)).contains("qirno_InstanceID"));
    // Here the sizes are exact, not limits. 32 copies of 12 numbers are 384 floats, or 96 vec4; 32
    // particles of 16 are 512 floats, or 128 vec4. The at() call throws when the name is missing,
    // which also fails the test.
    EXPECT_EQ(declared(gm::Shader(11)).at("qirno_BatchData").size, 96) << "32 copies of 12 reals";
    EXPECT_EQ(declared(gm::Shader(28)).at("qirno_BatchData").size, 128) << "32 particles of 16 reals";
}

} // namespace
} // namespace qirno_test
