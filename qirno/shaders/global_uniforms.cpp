/*
 * Keeps the global uniforms as a flat list in the shared shader state and offers the calls that
 * read and change it. The typed setters turn their arguments into one variant value and pass it
 * with a type code to a single function that replaces or appends the entry. The sampler setting
 * calls work differently: they find the existing record and change it in place. Nothing here talks
 * to the GPU.
 */
#include "qirno/shaders/global_uniforms.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/shaders/shaders_state.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

using qirno::detail::qirno_shader_get_globals;
using qirno::detail::qirno_shader_set_global_impl;

namespace {

// A linear search by exact name, giving end() when there is none. The iterator is good only until
// the list next grows or shrinks, so callers use it at once.
std::vector<QIRNO_GlobalUniform>::iterator find(const std::string& name) {
    auto& globals = qirno_shader_get_globals();
    return std::find_if(globals.begin(), globals.end(), [&](const QIRNO_GlobalUniform& g) { return g.Name == name; });
}

// No number becomes the empty value rather than 0, so the upload can tell the two apart.
QIRNO_GlobalUniformValue number(std::optional<double> value) {
    return value ? QIRNO_GlobalUniformValue(*value) : QIRNO_GlobalUniformValue();
}

// Allocates a new vector at each call, so an array read earlier through qirno_shader_get_global
// keeps its old components after the global is set again.
QIRNO_GlobalUniformValue array(std::initializer_list<double> values) {
    return std::make_shared<std::vector<double>>(values);
}

// A null pointer is turned into the empty value, so the setters that use this do not store a null
// array.
QIRNO_GlobalUniformValue shared(QIRNO_RealArray values) {
    return values ? QIRNO_GlobalUniformValue(std::move(values)) : QIRNO_GlobalUniformValue();
}

// The value as a message shows it: "nan", "inf", "1e+300".
std::string describe(double value) {
    std::ostringstream out;
    // 17 significant digits are enough to tell any two doubles apart, so a value just past the
    // limit is not shown rounded to it.
    out << std::setprecision(17) << value;
    return out.str();
}

// An integer global reaches the GPU through a 64-bit integer: a value that
// has none (NaN, an infinity, or beyond 2^63) is refused when it is set, so
// that the list never holds it.
double integer(const std::string& name, double value, const char* function) {
    // Callers run this while building the argument for qirno_shader_set_global_impl, so a throw
    // comes before the list is touched.
    if (!qirno::detail::qirno_shader_global_int_fits(value))
        throw QIRNO_Exception(std::string(function) + ": the value " + describe(value) + " of \"" + name +
                              "\" is not a 64-bit integer!");
    return value;
}

// An unknown name, a global of another kind and a null record all end in the same exception. The
// reference points into the shared record, so a change made through it is also seen by anyone who
// holds that record.
QIRNO_SamplerSettings& sampler(const std::string& name, const char* function) {
    const auto it = find(name);
    auto* settings = it == qirno_shader_get_globals().end()
                         ? nullptr
                         : std::get_if<std::shared_ptr<QIRNO_SamplerSettings>>(&it->Value);
    if (settings == nullptr || *settings == nullptr)
        throw QIRNO_Exception(std::string(function) + ": \"" + name + "\" is not a global sampler!");
    return **settings;
}

} // namespace

QIRNO_GlobalUniformValue qirno_shader_get_global(const std::string& name) {
    const auto it = find(name);
    return it == qirno_shader_get_globals().end() ? QIRNO_GlobalUniformValue() : it->Value;
}

void qirno_shader_unset_global(const std::string& name) {
    const auto it = find(name);
    // Erasing end() is undefined, so an unknown name has to be caught first.
    if (it != qirno_shader_get_globals().end())
        qirno_shader_get_globals().erase(it);
}

void qirno_shader_clear_globals() { qirno_shader_get_globals().clear(); }

using Type = QIRNO_EGlobalUniformType;

bool qirno::detail::qirno_shader_global_int_fits(double value) {
    // -2^63 is the least int64; 2^63 is one past the greatest
    return std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

void qirno_shader_set_global_f(const std::string& name, std::optional<double> value) {
    qirno_shader_set_global_impl(name, Type::Float, number(value));
}
void qirno_shader_set_global_f2(const std::string& name, double x, double y) {
    qirno_shader_set_global_impl(name, Type::Float2, array({x, y}));
}
void qirno_shader_set_global_f3(const std::string& name, double x, double y, double z) {
    qirno_shader_set_global_impl(name, Type::Float3, array({x, y, z}));
}
void qirno_shader_set_global_f4(const std::string& name, double x, double y, double z, double w) {
    qirno_shader_set_global_impl(name, Type::Float4, array({x, y, z, w}));
}
void qirno_shader_set_global_f_array(const std::string& name, QIRNO_RealArray values) {
    // The list shares the caller's vector, so components changed later are what the next upload
    // sends, without another set.
    qirno_shader_set_global_impl(name, Type::FloatArray, shared(std::move(values)));
}
void qirno_shader_set_global_i(const std::string& name, std::optional<double> value) {
    constexpr const char* function = "qirno_shader_set_global_i";
    // An empty value skips the integer check and is stored as empty, which keeps the name's place
    // in the list.
    qirno_shader_set_global_impl(name, Type::Int,
                                 number(value ? std::optional(integer(name, *value, function)) : std::nullopt));
}
void qirno_shader_set_global_i2(const std::string& name, double x, double y) {
    constexpr const char* function = "qirno_shader_set_global_i2";
    qirno_shader_set_global_impl(name, Type::Int2, array({integer(name, x, function), integer(name, y, function)}));
}
void qirno_shader_set_global_i3(const std::string& name, double x, double y, double z) {
    constexpr const char* function = "qirno_shader_set_global_i3";
    // Braced lists are evaluated from left to right, so the exception names the first component
    // that fails: for 1, NaN and infinity it reports NaN.
    qirno_shader_set_global_impl(
        name, Type::Int3, array({integer(name, x, function), integer(name, y, function), integer(name, z, function)}));
}
void qirno_shader_set_global_i4(const std::string& name, double x, double y, double z, double w) {
    constexpr const char* function = "qirno_shader_set_global_i4";
    qirno_shader_set_global_impl(name, Type::Int4,
                                 array({integer(name, x, function), integer(name, y, function),
                                        integer(name, z, function), integer(name, w, function)}));
}
void qirno_shader_set_global_i_array(const std::string& name, QIRNO_RealArray values) {
    qirno_shader_set_global_impl(name, Type::IntArray, shared(std::move(values)));
}
// The value true only marks the entry as defined; with an empty value the upload would pass the
// matrix over.
void qirno_shader_set_global_matrix(const std::string& name) { qirno_shader_set_global_impl(name, Type::Matrix, true); }
void qirno_shader_set_global_matrix_array(const std::string& name, QIRNO_RealArray values) {
    qirno_shader_set_global_impl(name, Type::MatrixArray, shared(std::move(values)));
}

void qirno_shader_set_global_sampler(const std::string& name, gm::Texture texture) {
    // A fresh record replaces the old one, so settings made for the earlier texture are lost and
    // must be set again after this call. A record that someone took before it no longer affects
    // the global.
    auto settings = std::make_shared<QIRNO_SamplerSettings>();
    settings->texture = texture;
    qirno_shader_set_global_impl(name, Type::Sampler, std::move(settings));
}

void qirno_shader_set_global_sampler_filter(const std::string& name, std::optional<bool> linear) {
    // The change goes straight into the stored record, so the sampler must have been set first.
    // The seven setters below work the same way.
    sampler(name, "qirno_shader_set_global_sampler_filter").filter = linear;
}
void qirno_shader_set_global_sampler_max_aniso(const std::string& name, std::optional<int> level) {
    sampler(name, "qirno_shader_set_global_sampler_max_aniso").maxAniso = level;
}
void qirno_shader_set_global_sampler_max_mip(const std::string& name, std::optional<double> level) {
    sampler(name, "qirno_shader_set_global_sampler_max_mip").maxMip = level;
}
void qirno_shader_set_global_sampler_min_mip(const std::string& name, std::optional<double> level) {
    sampler(name, "qirno_shader_set_global_sampler_min_mip").minMip = level;
}
void qirno_shader_set_global_sampler_mip_bias(const std::string& name, std::optional<double> bias) {
    sampler(name, "qirno_shader_set_global_sampler_mip_bias").mipBias = bias;
}
void qirno_shader_set_global_sampler_mip_enable(const std::string& name, std::optional<int> setting) {
    sampler(name, "qirno_shader_set_global_sampler_mip_enable").mipEnable = setting;
}
void qirno_shader_set_global_sampler_mip_filter(const std::string& name, std::optional<int> filter) {
    sampler(name, "qirno_shader_set_global_sampler_mip_filter").mipFilter = filter;
}
void qirno_shader_set_global_sampler_repeat(const std::string& name, std::optional<bool> repeat) {
    sampler(name, "qirno_shader_set_global_sampler_repeat").repeat = repeat;
}

namespace qirno::detail {

std::vector<QIRNO_GlobalUniform>& qirno_shader_get_globals() { return shaders_state().qirnoShaderGlobals; }

// The type is replaced together with the value, so a name may change kind, for example from a
// number to a sampler. Code and value are stored as passed, without checking that they match,
// which is why the upload tests the value's form again.
void qirno_shader_set_global_impl(const std::string& name, int type, QIRNO_GlobalUniformValue value) {
    const auto it = find(name);
    if (it != qirno_shader_get_globals().end()) {
        it->Type = type;
        it->Value = std::move(value);
        return;
    }
    // Growing the list may move its entries, so references and iterators into it must not be kept
    // across a set.
    qirno_shader_get_globals().push_back({name, type, std::move(value)});
}

} // namespace qirno::detail
