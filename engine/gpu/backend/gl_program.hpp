#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

namespace gm::detail {

// A uniform as the linker reports it.
struct UniformInfo {
    std::string name; // without "[0]"
    GLenum type = 0;
    int size = 1;       // array elements from this location on
    int components = 1; // floats or ints per element (16 for mat4)
    bool is_int = false;
    bool is_unsigned = false;
    bool is_matrix = false;
    bool is_sampler = false;
};

// Engine-fed uniforms, -1 where the program lacks them.
struct EngineUniforms {
    GLint matrices = -1;
    GLint alpha_test_enabled = -1;
    GLint alpha_ref = -1;
    GLint fog_colour = -1;
    GLint fog_start = -1;
    GLint fog_rcp_range = -1;
    GLint fog_vs_enabled = -1;
    GLint fog_ps_enabled = -1;
};

// What was last sent for the engine-fed uniforms, so a draw that changes none
// of them uploads nothing.
struct EngineUniformCache {
    std::uint64_t matrices_version = 0; // of the device's matrix feed; 0: none sent
    std::uint64_t state_revision = 0;   // of the GPU state `fixed` was made from; 0: none sent
    std::array<float, 8> fixed{};
};

struct GlProgram {
    GLuint id = 0;
    bool compiled = false;
    std::string log;
    std::unordered_map<std::string, GLint> locations; // name, name[0] and lazily name[k]
    std::unordered_map<GLint, UniformInfo> uniforms;  // by location
    // The same for the locations below 1024 (all of them on the drivers
    // seen), indexed directly, for the per-draw uploads; type 0 where the
    // location holds none.
    std::vector<UniformInfo> dense_uniforms;
    std::unordered_map<std::string, int> sampler_units; // sampler name -> texture stage
    std::uint32_t sampler_stages = 0;                   // bit k: a sampler reads stage k
    EngineUniforms engine;
    EngineUniformCache sent;
};

// Compiles and links; never throws. On failure `compiled` is false and `log`
// holds the driver's messages. Binds the engine's input names first and
// gives each sampler its texture stage.
GlProgram build_program(const std::string& vertex_source, const std::string& fragment_source);
void delete_program(GlProgram& program);

// -1 when absent; "name[k]" resolves to element k with the elements after it.
GLint find_uniform(GlProgram& program, const std::string& name);

// Uploads `count` values to the uniform at `location`, mapped onto its
// declared type (see shader_set_uniform_f). `as_array` uploads as many whole
// elements as the values fill; otherwise one element, padded with zeros.
// When `sent` is given it receives the values as sent, for the recorder
// (empty when nothing was sent). `bound` says the program is the one in use.
void upload_uniform(GlProgram& program, GLint location, const double* values, std::size_t count, bool as_array,
                    std::vector<double>* sent, bool bound);
// upload_uniform of one element with nothing reported back, the per-draw
// case: a vector of at most four floats goes straight to the driver.
void upload_uniform_element(GlProgram& program, GLint location, const double* values, std::size_t count, bool bound);

} // namespace gm::detail
