/*
 * Turns a pair of shader sources into a linked GL program, then serves uniform look-ups and
 * uploads against it. build_program compiles and links, and reflect fills the tables in GlProgram:
 * name to location, location to type, sampler to texture stage. find_uniform turns a name into a
 * location and adds a record for an array element the first time it is asked for. The upload
 * functions work from that record alone and do nothing for a location without one, so an element's
 * location has to come from find_uniform first.
 */
#include "engine/gpu/backend/gl_program.hpp"

#include <algorithm>
#include <vector>

#include "engine/gpu/backend/attribute_locations.hpp"

namespace gm::detail {
namespace {

// Returns a shader the caller must delete, or 0 with the driver's message appended to `log` and
// the shader already deleted.
GLuint compile(GLenum stage, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The driver may report a length of 0, and max keeps one zero byte in the buffer. The
        // length counts the terminator, which copying through c_str() drops again.
        std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, message.data());
        log += (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + std::string(message.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Components per element and the base kind of a GLSL uniform type.
void describe(UniformInfo& u) {
    switch (u.type) {
    case GL_FLOAT: u.components = 1; break;
    case GL_FLOAT_VEC2: u.components = 2; break;
    case GL_FLOAT_VEC3: u.components = 3; break;
    case GL_FLOAT_VEC4: u.components = 4; break;
    case GL_FLOAT_MAT2:
        u.components = 4;
        u.is_matrix = true;
        break;
    case GL_FLOAT_MAT3:
        u.components = 9;
        u.is_matrix = true;
        break;
    case GL_FLOAT_MAT4:
        u.components = 16;
        u.is_matrix = true;
        break;
    case GL_INT:
    case GL_BOOL:
        u.components = 1;
        u.is_int = true;
        break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        u.components = 2;
        u.is_int = true;
        break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        u.components = 3;
        u.is_int = true;
        break;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        u.components = 4;
        u.is_int = true;
        break;
    case GL_UNSIGNED_INT:
        u.components = 1;
        u.is_int = u.is_unsigned = true;
        break;
    case GL_UNSIGNED_INT_VEC2:
        u.components = 2;
        u.is_int = u.is_unsigned = true;
        break;
    case GL_UNSIGNED_INT_VEC3:
        u.components = 3;
        u.is_int = u.is_unsigned = true;
        break;
    case GL_UNSIGNED_INT_VEC4:
        u.components = 4;
        u.is_int = u.is_unsigned = true;
        break;
    // Every type not listed above counts as a sampler: reflect gives it a texture stage and
    // upload_uniform ignores it. A new plain type therefore needs its own case.
    default:
        u.components = 1;
        u.is_int = true;
        u.is_sampler = true;
        break;
    }
}

// Records what the uniform at `location` is, in both look-ups.
void set_uniform_info(GlProgram& p, GLint location, UniformInfo info) {
    constexpr GLint dense_limit = 1024;
    if (location < dense_limit) {
        const auto at = static_cast<std::size_t>(location);
        // Location 5 in an empty vector makes six entries, and 0 to 4 keep type 0, meaning no
        // uniform.
        if (p.dense_uniforms.size() <= at)
            p.dense_uniforms.resize(at + 1);
        // The copy has to come before `info` is moved into the map below.
        p.dense_uniforms[at] = info;
    }
    p.uniforms[location] = std::move(info);
}

// Inside the dense range the vector's answer is final, since such locations are stored in both
// places. A negative location becomes a huge index, misses the vector and is then not found in the
// map.
const UniformInfo* uniform_info(const GlProgram& p, GLint location) {
    const auto at = static_cast<std::size_t>(location);
    if (at < p.dense_uniforms.size())
        return p.dense_uniforms[at].type != 0 ? &p.dense_uniforms[at] : nullptr;
    const auto it = p.uniforms.find(location);
    return it == p.uniforms.end() ? nullptr : &it->second;
}

// `elements` vectors of `components` floats to a float uniform.
void upload_floats(const GlProgram& p, GLint location, std::size_t components, GLsizei elements, const float* floats,
                   bool bound) {
    if (bound) {
        // the program is in use: the plain calls skip the driver's program look-up
        switch (components) {
        case 1: glUniform1fv(location, elements, floats); break;
        case 2: glUniform2fv(location, elements, floats); break;
        case 3: glUniform3fv(location, elements, floats); break;
        default: glUniform4fv(location, elements, floats); break;
        }
        return;
    }
    // These calls name the program themselves, so it need not be in use and the current program
    // stays as it is.
    switch (components) {
    case 1: glProgramUniform1fv(p.id, location, elements, floats); break;
    case 2: glProgramUniform2fv(p.id, location, elements, floats); break;
    case 3: glProgramUniform3fv(p.id, location, elements, floats); break;
    default: glProgramUniform4fv(p.id, location, elements, floats); break;
    }
}

// Needs a linked program. The samplers are collected first and get their stages after the loop,
// because the numbering depends on all the names.
void reflect(GlProgram& p) {
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    std::vector<std::pair<std::string, GLint>> samplers;
    for (GLint i = 0; i < count; ++i) {
        char buffer[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
        std::string name(buffer, static_cast<std::size_t>(length));
        // GL reports an array as "gm_Matrices[0]"; it is stored under the bare name, with the
        // indexed spelling added below.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0)
            name.resize(name.size() - 3);
        // The loop index is not a location, so the location has to be asked for by name.
        const GLint location = glGetUniformLocation(p.id, name.c_str());
        if (location < 0)
            continue; // a uniform block member
        UniformInfo info;
        info.name = name;
        info.type = type;
        info.size = size;
        describe(info);
        p.locations[name] = location;
        // Stored for non-arrays too, so "x[0]" finds a scalar x.
        p.locations[name + "[0]"] = location;
        if (info.is_sampler)
            samplers.emplace_back(name, location);
        set_uniform_info(p, location, std::move(info));
    }
    // gm_BaseTexture is stage 0, the others follow in name order
    std::sort(samplers.begin(), samplers.end());
    // Sorting makes the stages independent of the driver's order. Samplers a, gm_BaseTexture and z
    // get 1, 0 and 2. Stage 0 stays reserved when gm_BaseTexture is not active.
    int next = 1;
    for (const auto& [name, location] : samplers) {
        const int unit = name == "gm_BaseTexture" ? 0 : next++;
        p.sampler_units[name] = unit;
        // The mask has 32 bits, and a shift by 32 or more would be undefined.
        if (unit < 32)
            p.sampler_stages |= std::uint32_t{1} << unit;
        // The stage is set here once; the upload functions refuse samplers, so it stays fixed for
        // the program's life.
        glProgramUniform1i(p.id, location, unit);
    }
    auto at = [&](const char* name) {
        const auto it = p.locations.find(name);
        return it == p.locations.end() ? -1 : it->second;
    };
    p.engine.matrices = at("gm_Matrices");
    p.engine.alpha_test_enabled = at("gm_AlphaTestEnabled");
    p.engine.alpha_ref = at("gm_AlphaRefValue");
    p.engine.fog_colour = at("gm_FogColour");
    p.engine.fog_start = at("gm_FogStart");
    p.engine.fog_rcp_range = at("gm_RcpFogRange");
    p.engine.fog_vs_enabled = at("gm_VS_FogEnabled");
    p.engine.fog_ps_enabled = at("gm_PS_FogEnabled");
}

} // namespace

// Needs a current GL context. The caller owns the returned program and frees it with
// delete_program.
GlProgram build_program(const std::string& vertex_source, const std::string& fragment_source) {
    GlProgram p;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, p.log);
    // Compiled even when the vertex shader failed, so that the log carries the messages of both.
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, p.log);
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return p;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    // Attribute locations take effect only at the next link, so they must be bound before it.
    for (const auto& [name, location] : attribute_bindings())
        glBindAttribLocation(p.id, static_cast<GLuint>(location), name.c_str());
    glLinkProgram(p.id);
    // An attached shader is merely marked for deletion. Detaching first lets the deletes below
    // free it at once, and the linked program no longer needs it.
    glDetachShader(p.id, vs);
    glDetachShader(p.id, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p.id, GL_INFO_LOG_LENGTH, &length);
        std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(p.id, length, nullptr, message.data());
        p.log += "link: " + std::string(message.c_str());
        glDeleteProgram(p.id);
        // With the id at 0, delete_program will not delete the same name again.
        p.id = 0;
        return p;
    }
    reflect(p);
    // find_uniform and the uploads test this flag, so it is set only once the tables are filled.
    p.compiled = true;
    return p;
}

void delete_program(GlProgram& program) {
    if (program.id)
        glDeleteProgram(program.id);
    // Clears the tables, the sent-value cache and `compiled` as well, so later look-ups give -1
    // and uploads do nothing.
    program = GlProgram{};
}

// Results for array elements are cached in the tables, which is why the program is not const.
// Failed names are not cached and are worked out again each time.
GLint find_uniform(GlProgram& p, const std::string& name) {
    if (!p.compiled)
        return -1;
    if (const auto it = p.locations.find(name); it != p.locations.end())
        return it->second;
    // "name[k]": element k of a reflected array, with the elements after it
    const auto open = name.rfind('[');
    // The npos test comes first, so back() is not reached for an empty name.
    if (open == std::string::npos || name.back() != ']')
        return -1;
    const auto base = p.locations.find(name.substr(0, open));
    if (base == p.locations.end())
        return -1;
    // at() finds an entry, because a name and its location's record are always stored together.
    const UniformInfo& array = p.uniforms.at(base->second);
    int index = -1;
    try {
        // stoi throws on text without a number and on one too large for int; both end as -1.
        index = std::stoi(name.substr(open + 1, name.size() - open - 2));
    } catch (const std::exception&) {
        return -1;
    }
    if (index < 0 || index >= array.size)
        return -1;
    // stoi stops at the first non-digit, so the driver is asked with the full name and has the
    // last word.
    const GLint location = glGetUniformLocation(p.id, name.c_str());
    if (location < 0)
        return -1;
    UniformInfo element = array;
    // Element 2 of an array of 5 gets size 3, which keeps an array upload from that location
    // within the array. The base entry keeps its own size because this is a copy.
    element.size = array.size - index;
    set_uniform_info(p, location, std::move(element));
    p.locations[name] = location;
    return location;
}

void upload_uniform(GlProgram& p, GLint location, const double* values, std::size_t count, bool as_array,
                    std::vector<double>* sent, bool bound) {
    // Cleared before the first return, so each early exit reports that nothing was sent.
    if (sent)
        sent->clear();
    if (!p.compiled || location < 0)
        return;
    const UniformInfo* info = uniform_info(p, location);
    if (info == nullptr)
        return;
    const UniformInfo& u = *info;
    if (u.is_sampler)
        return;
    const auto c = static_cast<std::size_t>(u.components);
    std::size_t elements = 1;
    // Ten values for a vec3 array of 8 give min(3, 8) = 3 elements, and the tenth value is
    // dropped. Fewer than three values give 0 elements and no upload.
    if (as_array)
        elements = std::min(count / c, static_cast<std::size_t>(u.size));
    if (elements == 0)
        return;
    const std::size_t n = elements * c;
    // Without `as_array`, two values for a vec4 give n = 4 and given = 2, so the last two are
    // filled with zeros. No values at all sends four zeros.
    const std::size_t given = std::min(count, n);
    const auto e = static_cast<GLsizei>(elements);
    // A single value or matrix fits on the stack; longer arrays reuse one
    // buffer, so the per-draw uploads allocate nothing.
    constexpr std::size_t inline_values = 16;
    if (u.is_int) {
        GLint local[inline_values];
        GLint* ints = local;
        if (n > inline_values) {
            // Keeps its capacity between calls and is shared by them, so its contents last only
            // until the next long upload.
            static std::vector<GLint> int_buffer;
            int_buffer.resize(n);
            ints = int_buffer.data();
        }
        for (std::size_t i = 0; i < given; ++i) {
            const double v = values[i];
            // out-of-range reals become 0 rather than undefined conversions
            ints[i] = (v > -2147483649.0 && v < 2147483648.0) ? static_cast<GLint>(v) : 0;
        }
        std::fill(ints + given, ints + n, 0);
        // Reports the values after conversion and padding, not those passed in.
        if (sent)
            sent->assign(ints, ints + n);
        if (u.is_unsigned) {
            // The bits are passed on unchanged, so -1 arrives as 4294967295.
            const auto* data = reinterpret_cast<const GLuint*>(ints);
            switch (c) {
            case 1: glProgramUniform1uiv(p.id, location, e, data); break;
            case 2: glProgramUniform2uiv(p.id, location, e, data); break;
            case 3: glProgramUniform3uiv(p.id, location, e, data); break;
            default: glProgramUniform4uiv(p.id, location, e, data); break;
            }
        } else {
            switch (c) {
            case 1: glProgramUniform1iv(p.id, location, e, ints); break;
            case 2: glProgramUniform2iv(p.id, location, e, ints); break;
            case 3: glProgramUniform3iv(p.id, location, e, ints); break;
            default: glProgramUniform4iv(p.id, location, e, ints); break;
            }
        }
        return;
    }
    float local[inline_values];
    float* floats = local;
    if (n > inline_values) {
        static std::vector<float> float_buffer;
        float_buffer.resize(n);
        floats = float_buffer.data();
    }
    for (std::size_t i = 0; i < given; ++i) floats[i] = static_cast<float>(values[i]);
    std::fill(floats + given, floats + n, 0.0f);
    if (sent)
        sent->assign(floats, floats + n);
    // A mat2 and a vec4 both have four components, so matrices must be split off before
    // upload_floats chooses by component count. GL_FALSE sends the values in the order given, read
    // as columns.
    if (u.is_matrix) {
        switch (u.type) {
        case GL_FLOAT_MAT2: glProgramUniformMatrix2fv(p.id, location, e, GL_FALSE, floats); break;
        case GL_FLOAT_MAT3: glProgramUniformMatrix3fv(p.id, location, e, GL_FALSE, floats); break;
        default: glProgramUniformMatrix4fv(p.id, location, e, GL_FALSE, floats); break;
        }
        return;
    }
    // Float vectors are the one case here that makes use of `bound`.
    upload_floats(p, location, c, e, floats, bound);
}

void upload_uniform_element(GlProgram& p, GLint location, const double* values, std::size_t count, bool bound) {
    if (!p.compiled || location < 0)
        return;
    const UniformInfo* info = uniform_info(p, location);
    if (info == nullptr)
        return;
    const UniformInfo& u = *info;
    // What passes this test is a float or float vector, so its component count is 1 to 4 and fits
    // v.
    if (u.is_int || u.is_matrix || u.is_sampler || u.components > 4) {
        upload_uniform(p, location, values, count, false, nullptr, bound);
        return;
    }
    // one vector of at most four floats, padded with zeros
    const auto c = static_cast<std::size_t>(u.components);
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Each case falls through to the lower ones. Two values for a vec3 enter at case 2 and write
    // v[1] and v[0], while v[2] stays 0. No values sends zeros.
    switch (std::min(count, c)) {
    case 4: v[3] = static_cast<float>(values[3]); [[fallthrough]];
    case 3: v[2] = static_cast<float>(values[2]); [[fallthrough]];
    case 2: v[1] = static_cast<float>(values[1]); [[fallthrough]];
    case 1: v[0] = static_cast<float>(values[0]); break;
    default: break;
    }
    upload_floats(p, location, c, 1, v, bound);
}

} // namespace gm::detail
