/*
 * Sends the list of globals to a program. The loop at the end drops entries that are empty or have
 * an unknown type code, then sends samplers to a texture stage and the rest to uniform setters
 * chosen by type code. Since code and value are stored separately, each branch checks that the
 * value has the form it needs before it makes a call.
 */
#include "qirno/shaders/global_uniforms.hpp"

#include "engine/gpu/gpu_state.hpp"

namespace {

void upload_sampler(gm::Shader program, const std::string& name, const QIRNO_SamplerSettings& s) {
    const int stage = gm::shader_get_sampler_index(program, name);
    // The program has no such sampler, so neither the texture nor the settings have a stage to go
    // to.
    if (stage == -1)
        return;
    gm::texture_set_stage(stage, s.texture);
    // the fixed order in which the settings reach the stage
    if (s.filter)
        gm::gpu_set_tex_filter_ext(stage, *s.filter);
    if (s.maxAniso)
        gm::gpu_set_tex_max_aniso_ext(stage, *s.maxAniso);
    if (s.maxMip)
        gm::gpu_set_tex_max_mip_ext(stage, *s.maxMip);
    if (s.minMip)
        gm::gpu_set_tex_min_mip_ext(stage, *s.minMip);
    if (s.mipBias)
        gm::gpu_set_tex_mip_bias_ext(stage, *s.mipBias);
    if (s.mipEnable)
        gm::gpu_set_tex_mip_enable_ext(stage, *s.mipEnable);
    if (s.mipFilter)
        gm::gpu_set_tex_mip_filter_ext(stage, *s.mipFilter);
    if (s.repeat)
        gm::gpu_set_tex_repeat_ext(stage, *s.repeat);
}

// A value whose form does not suit its code is passed over, as an undefined
// one is.
void upload_uniform(gm::Shader program, const QIRNO_GlobalUniform& g) {
    using Type = QIRNO_EGlobalUniformType;
    const double* number = std::get_if<double>(&g.Value);
    const auto* array = std::get_if<QIRNO_RealArray>(&g.Value);
    const std::vector<double>* values = array && *array ? array->get() : nullptr;
    // Gives 0.0 for a missing component, but the vector cases test has(n) first, so they do not
    // send such a filler.
    const auto at = [&](std::size_t i) { return values && i < values->size() ? (*values)[i] : 0.0; };
    // an integer kind needs every component to have an integer value; the
    // setters refuse others, so only a value stored past them is passed over
    const bool integers = g.Type >= Type::Int && g.Type <= Type::Int4;
    // Checks the single number if there is one, otherwise the first n array components. It guards
    // the casts below, as converting a double outside the int64 range is undefined.
    const auto fits = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (!qirno::detail::qirno_shader_global_int_fits(number ? *number : at(i)))
                return false;
        return true;
    };
    // Longer arrays are accepted and their extra components ignored: a Float2 holding three values
    // sends the first two. The integer check applies to Int2, Int3 and Int4 only, as a Float type
    // leaves `integers` false.
    const auto has = [&](std::size_t n) { return values && values->size() >= n && (!integers || fits(n)); };
    const int h = gm::shader_get_uniform(program, g.Name);
    switch (g.Type) {
    case Type::Float:
        if (number)
            gm::shader_set_uniform_f(h, *number);
        break;
    case Type::Float2:
        if (has(2))
            gm::shader_set_uniform_f(h, at(0), at(1));
        break;
    case Type::Float3:
        if (has(3))
            gm::shader_set_uniform_f(h, at(0), at(1), at(2));
        break;
    case Type::Float4:
        if (has(4))
            gm::shader_set_uniform_f(h, at(0), at(1), at(2), at(3));
        break;
    case Type::FloatArray:
        if (values)
            gm::shader_set_uniform_f_array(h, *values);
        break;
    case Type::Int:
        if (number && fits(1))
            gm::shader_set_uniform_i(h, static_cast<std::int64_t>(*number));
        break;
    case Type::Int2:
        if (has(2))
            gm::shader_set_uniform_i(h, static_cast<std::int64_t>(at(0)), static_cast<std::int64_t>(at(1)));
        break;
    case Type::Int3:
        if (has(3))
            gm::shader_set_uniform_i(h, static_cast<std::int64_t>(at(0)), static_cast<std::int64_t>(at(1)),
                                     static_cast<std::int64_t>(at(2)));
        break;
    case Type::Int4:
        if (has(4))
            gm::shader_set_uniform_i(h, static_cast<std::int64_t>(at(0)), static_cast<std::int64_t>(at(1)),
                                     static_cast<std::int64_t>(at(2)), static_cast<std::int64_t>(at(3)));
        break;
    case Type::IntArray:
        if (values)
            gm::shader_set_uniform_i_array(h, *values);
        break;
    // The stored value is not read here; the call takes the handle alone.
    case Type::Matrix: gm::shader_set_uniform_matrix(h); break;
    case Type::MatrixArray:
        if (values)
            gm::shader_set_uniform_matrix_array(h, *values);
        break;
    default: break;
    }
}

} // namespace

namespace qirno::detail {

void qirno_shader_set_globals(gm::Shader program) {
    for (const QIRNO_GlobalUniform& g : qirno_shader_get_globals()) {
        if (std::holds_alternative<std::monostate>(g.Value))
            continue;
        // A code of -1 or 13, for example, is dropped here.
        if (g.Type < QIRNO_EGlobalUniformType::Float || g.Type > QIRNO_EGlobalUniformType::Sampler)
            continue;
        if (g.Type == QIRNO_EGlobalUniformType::Sampler) {
            // A sampler entry whose value is of another form, or a null pointer, is skipped. The
            // continue below applies either way, so such an entry does not reach upload_uniform.
            if (const auto* s = std::get_if<std::shared_ptr<QIRNO_SamplerSettings>>(&g.Value); s && *s)
                upload_sampler(program, g.Name, **s);
            continue;
        }
        upload_uniform(program, g);
    }
}

} // namespace qirno::detail
