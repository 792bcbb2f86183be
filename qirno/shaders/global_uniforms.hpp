#pragma once

// Uniforms that belong to no shader, material or draw: one program-wide list
// of (name, type code, value), in the order the names were first added, that
// every shader program receives when it becomes current. Setting a global
// touches no program: the value reaches the GPU at the next program switch.
// Replacing a global keeps its place; unsetting closes the gap; a name added
// again after it was removed goes to the end. Values are stored as given.

#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The type codes. Kept as plain integers: an entry may carry a code outside
// 0 to 12, which the upload passes over.
struct QIRNO_EGlobalUniformType {
    static constexpr int Float = 0;
    static constexpr int Float2 = 1;
    static constexpr int Float3 = 2;
    static constexpr int Float4 = 3;
    static constexpr int FloatArray = 4;
    static constexpr int Int = 5;
    static constexpr int Int2 = 6;
    static constexpr int Int3 = 7;
    static constexpr int Int4 = 8;
    static constexpr int IntArray = 9;
    // Takes the engine's current world matrix at upload.
    static constexpr int Matrix = 10;
    static constexpr int MatrixArray = 11;
    static constexpr int Sampler = 12;
};

// A global sampler: the texture and eight optional settings. An empty
// setting makes no engine call at upload, so the stage keeps what it has.
struct QIRNO_SamplerSettings {
    // Bound at every upload, also when none (the engine then binds white).
    gm::Texture texture;
    std::optional<bool> filter;
    std::optional<int> maxAniso;
    std::optional<double> maxMip;
    std::optional<double> minMip;
    std::optional<double> mipBias;
    std::optional<int> mipEnable;
    std::optional<int> mipFilter;
    std::optional<bool> repeat;
};

using QIRNO_RealArray = std::shared_ptr<std::vector<double>>;

// Empty (undefined), a number, an array (fixed-size kinds get a new array at
// every set; the array kinds keep the caller's own), true (Matrix), or the
// settings of a sampler, shared with whoever took them.
using QIRNO_GlobalUniformValue =
    std::variant<std::monostate, double, QIRNO_RealArray, bool, std::shared_ptr<QIRNO_SamplerSettings>>;

struct QIRNO_GlobalUniform {
    std::string Name;
    int Type = QIRNO_EGlobalUniformType::Float;
    QIRNO_GlobalUniformValue Value;
};

// The stored value itself (an array or sampler is shared, not copied);
// empty when the list holds no global of that name.
QIRNO_GlobalUniformValue qirno_shader_get_global(const std::string& name);
// Removes the global; does nothing when there is none.
void qirno_shader_unset_global(const std::string& name);
void qirno_shader_clear_globals();

// An empty value stays in the list and is passed over at upload.
void qirno_shader_set_global_f(const std::string& name, std::optional<double> value);
void qirno_shader_set_global_f2(const std::string& name, double x, double y);
void qirno_shader_set_global_f3(const std::string& name, double x, double y, double z);
void qirno_shader_set_global_f4(const std::string& name, double x, double y, double z, double w);
void qirno_shader_set_global_f_array(const std::string& name, QIRNO_RealArray values);
// The integer setters refuse a component with no 64-bit integer value (NaN,
// an infinity, a magnitude of 2^63 or more) with QIRNO_Exception naming the
// name and the value; the list stays as it was. Fractions are kept as given
// and truncated toward zero at upload.
void qirno_shader_set_global_i(const std::string& name, std::optional<double> value);
void qirno_shader_set_global_i2(const std::string& name, double x, double y);
void qirno_shader_set_global_i3(const std::string& name, double x, double y, double z);
void qirno_shader_set_global_i4(const std::string& name, double x, double y, double z, double w);
void qirno_shader_set_global_i_array(const std::string& name, QIRNO_RealArray values);
void qirno_shader_set_global_matrix(const std::string& name);
// 16 reals a matrix.
void qirno_shader_set_global_matrix_array(const std::string& name, QIRNO_RealArray values);

// A new settings record with the texture and no settings, in place of
// whatever the name held.
void qirno_shader_set_global_sampler(const std::string& name, gm::Texture texture);
// Each changes one setting of the sampler of that name in place; an empty
// value switches the setting off again. A name that holds no sampler throws
// QIRNO_Exception naming it, and the list stays as it was.
void qirno_shader_set_global_sampler_filter(const std::string& name, std::optional<bool> linear);
void qirno_shader_set_global_sampler_max_aniso(const std::string& name, std::optional<int> level);
void qirno_shader_set_global_sampler_max_mip(const std::string& name, std::optional<double> level);
void qirno_shader_set_global_sampler_min_mip(const std::string& name, std::optional<double> level);
void qirno_shader_set_global_sampler_mip_bias(const std::string& name, std::optional<double> bias);
void qirno_shader_set_global_sampler_mip_enable(const std::string& name, std::optional<int> setting);
void qirno_shader_set_global_sampler_mip_filter(const std::string& name, std::optional<int> filter);
void qirno_shader_set_global_sampler_repeat(const std::string& name, std::optional<bool> repeat);

namespace qirno::detail {

// The list itself, the same object for the whole run.
std::vector<QIRNO_GlobalUniform>& qirno_shader_get_globals();
// Adds the global at the end, or replaces the type and value where it stands.
void qirno_shader_set_global_impl(const std::string& name, int type, QIRNO_GlobalUniformValue value);
// True when `value` converts to a 64-bit integer (truncated toward zero).
bool qirno_shader_global_int_fits(double value);
// Uploads every global, in list order, into the program just made current
// (names are looked up on it; the engine's setters act on the current one).
// Empty values, codes outside 0 to 12 and samplers the program lacks are
// passed over; a uniform it lacks is set on handle -1, which does nothing.
void qirno_shader_set_globals(gm::Shader program);

} // namespace qirno::detail
