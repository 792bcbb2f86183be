/*
 * Reads a stored variant as whichever type the caller asks for, with a neutral result when the
 * alternative held does not fit. Numbers, flags and resource handles convert to a real; the
 * integer, flag and shader readers build on that conversion after trying their own alternative
 * first. Readers that return a reference point into the value itself, or to one shared empty
 * object per type.
 */
#include "qirno/render/render_command.hpp"

#include <cmath>

namespace {

// The static is built on the first call for each T and lasts for the rest of the run, so a
// reference to it never dangles.
template <class T>
const T& none() {
    static const T value{};
    return value;
}

} // namespace

// Handles give their id and a flag gives 1 or 0; text, arrays and shared pointers fall through to
// 0.
double QIRNO_RenderValue::other_as_real_() const {
    if (const auto* real = std::get_if<double>(&value_))
        return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&value_))
        return static_cast<double>(*integer);
    if (const auto* flag = std::get_if<bool>(&value_))
        return *flag ? 1.0 : 0.0;
    if (const auto* vb = std::get_if<gm::VertexBuffer>(&value_))
        return static_cast<double>(vb->id);
    if (const auto* texture = std::get_if<gm::Texture>(&value_))
        return static_cast<double>(texture->id);
    if (const auto* shader = std::get_if<gm::Shader>(&value_))
        return static_cast<double>(shader->id);
    return 0.0;
}

std::int64_t QIRNO_RenderValue::other_as_int64_() const {
    // A stored integer skips the real conversion, which would round large values: 2^53 + 1 has no
    // exact double.
    if (const auto* integer = std::get_if<std::int64_t>(&value_))
        return *integer;
    const double real = as_real();
    // out of range or NaN: no integer holds it, so none is made up
    if (!(std::fabs(real) < 9.2e18))
        return 0;
    // The cast drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(real);
}

bool QIRNO_RenderValue::as_bool() const {
    if (const auto* flag = std::get_if<bool>(&value_))
        return *flag;
    // The limit is strict: 0.5 is false, 0.6 is true, and negative numbers are false.
    return is_number() && as_real() > 0.5;
}

const std::string& QIRNO_RenderValue::as_string() const {
    if (const auto* text = std::get_if<std::string>(&value_))
        return *text;
    return none<std::string>();
}

gm::VertexBuffer QIRNO_RenderValue::as_vertex_buffer() const {
    if (const auto* vb = std::get_if<gm::VertexBuffer>(&value_))
        return *vb;
    return gm::VertexBuffer{};
}

gm::Texture QIRNO_RenderValue::as_texture() const {
    if (const auto* texture = std::get_if<gm::Texture>(&value_))
        return *texture;
    return gm::Texture{};
}

gm::Shader QIRNO_RenderValue::as_shader() const {
    if (const auto* shader = std::get_if<gm::Shader>(&value_))
        return *shader;
    // a program recorded as its number, truncated
    if (is_number())
        return gm::Shader(as_int64());
    return gm::Shader{};
}

const std::shared_ptr<QIRNO_Material>& QIRNO_RenderValue::as_material() const {
    if (const auto* material = std::get_if<std::shared_ptr<QIRNO_Material>>(&value_))
        return *material;
    return none<std::shared_ptr<QIRNO_Material>>();
}

const std::shared_ptr<QIRNO_VertexFormat>& QIRNO_RenderValue::as_vertex_format() const {
    if (const auto* format = std::get_if<std::shared_ptr<QIRNO_VertexFormat>>(&value_))
        return *format;
    return none<std::shared_ptr<QIRNO_VertexFormat>>();
}

const QIRNO_RealArray& QIRNO_RenderValue::as_array() const {
    if (const auto* array = std::get_if<QIRNO_RealArray>(&value_))
        return *array;
    return none<QIRNO_RealArray>();
}

const QIRNO_RealArrayList& QIRNO_RenderValue::as_array_list() const {
    if (const auto* list = std::get_if<QIRNO_RealArrayList>(&value_))
        return *list;
    return none<QIRNO_RealArrayList>();
}
