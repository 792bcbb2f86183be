// The C functions the game reaches through its external-function calls:
// qirno_dll_convert and a get and a set function per option. Every result
// is a real; a status of 0 is success. Each conversion runs in a converter
// program of its own (converter_child.hpp), so a hostile file cannot take
// the game down with it.

#include "tools/converter/converter_child.hpp"
#include "tools/converter/converter_options.hpp"

#include <cmath>

// C linkage keeps each name unmangled, so the game can look a function up by its plain name, and
// default visibility keeps it exported even where a build hides symbols by default.
#define QIRNO_EXPORT extern "C" __attribute__((visibility("default")))

namespace qirno_converter {

// The one set of options in the process, made on the first call and kept until exit. Set functions
// write into it and a conversion reads what it holds at that moment, so a value set once stays in
// force for later conversions until it is set again.
ConverterOptions& options() {
    static ConverterOptions all;
    return all;
}

} // namespace qirno_converter

namespace {

using qirno_converter::options;

// Status of a set function given a value it cannot take.
constexpr double bad_value = 1;

// Refuses NaN and the infinities and leaves the old value in place. A finite number is stored as
// given, not reduced to 0 or 1: after 2.5 the switch is on and its get function returns 2.5, while
// option_arguments hands the program a 1.
double set_flag(double& option, double value) {
    if (!std::isfinite(value))
        return bad_value;
    option = value;
    return 0;
}

} // namespace

// A null path becomes an empty one, since building a std::string from a null pointer is undefined.
// The status of run_converter_child is returned unchanged.
QIRNO_EXPORT double qirno_dll_convert(const char* input, const char* output) {
    return qirno_converter::run_converter_child(input ? input : "", output ? output : "", options());
}

QIRNO_EXPORT double qirno_dll_get_disable_bone() { return options().disable_bone; }
QIRNO_EXPORT double qirno_dll_set_disable_bone(double v) { return set_flag(options().disable_bone, v); }
QIRNO_EXPORT double qirno_dll_get_disable_color() { return options().disable_color; }
QIRNO_EXPORT double qirno_dll_set_disable_color(double v) { return set_flag(options().disable_color, v); }
QIRNO_EXPORT double qirno_dll_get_disable_normal() { return options().disable_normal; }
QIRNO_EXPORT double qirno_dll_set_disable_normal(double v) { return set_flag(options().disable_normal, v); }
QIRNO_EXPORT double qirno_dll_get_flip_normal() { return options().flip_normal; }
QIRNO_EXPORT double qirno_dll_set_flip_normal(double v) { return set_flag(options().flip_normal, v); }
QIRNO_EXPORT double qirno_dll_get_gen_normal() { return options().gen_normal; }
QIRNO_EXPORT double qirno_dll_set_gen_normal(double v) { return set_flag(options().gen_normal, v); }
QIRNO_EXPORT double qirno_dll_get_disable_tangent() { return options().disable_tangent; }
QIRNO_EXPORT double qirno_dll_set_disable_tangent(double v) { return set_flag(options().disable_tangent, v); }
QIRNO_EXPORT double qirno_dll_get_disable_uv() { return options().disable_uv; }
QIRNO_EXPORT double qirno_dll_set_disable_uv(double v) { return set_flag(options().disable_uv, v); }
QIRNO_EXPORT double qirno_dll_get_disable_uv2() { return options().disable_uv2; }
QIRNO_EXPORT double qirno_dll_set_disable_uv2(double v) { return set_flag(options().disable_uv2, v); }
QIRNO_EXPORT double qirno_dll_get_flip_uv_horizontally() { return options().flip_uv_horizontally; }
QIRNO_EXPORT double qirno_dll_set_flip_uv_horizontally(double v) { return set_flag(options().flip_uv_horizontally, v); }
QIRNO_EXPORT double qirno_dll_get_flip_uv_vertically() { return options().flip_uv_vertically; }
QIRNO_EXPORT double qirno_dll_set_flip_uv_vertically(double v) { return set_flag(options().flip_uv_vertically, v); }
QIRNO_EXPORT double qirno_dll_get_invert_winding() { return options().invert_winding; }
QIRNO_EXPORT double qirno_dll_set_invert_winding(double v) { return set_flag(options().invert_winding, v); }
QIRNO_EXPORT double qirno_dll_get_left_handed() { return options().left_handed; }
QIRNO_EXPORT double qirno_dll_set_left_handed(double v) { return set_flag(options().left_handed, v); }
QIRNO_EXPORT double qirno_dll_get_optimize_nodes() { return options().optimize_nodes; }
QIRNO_EXPORT double qirno_dll_set_optimize_nodes(double v) { return set_flag(options().optimize_nodes, v); }
QIRNO_EXPORT double qirno_dll_get_optimize_meshes() { return options().optimize_meshes; }
QIRNO_EXPORT double qirno_dll_set_optimize_meshes(double v) { return set_flag(options().optimize_meshes, v); }
QIRNO_EXPORT double qirno_dll_get_optimize_materials() { return options().optimize_materials; }
QIRNO_EXPORT double qirno_dll_set_optimize_materials(double v) { return set_flag(options().optimize_materials, v); }
QIRNO_EXPORT double qirno_dll_get_optimize_animations() { return options().optimize_animations; }
// Takes fractions too, since only the range is checked: 0.5 is stored as it is, and
// post_processing, which compares with 1, then treats it like 0.
QIRNO_EXPORT double qirno_dll_set_optimize_animations(double v) {
    // Written as a negated range because NaN fails both comparisons and so is refused; asking
    // instead whether v is below 0 or above the maximum would let NaN through.
    if (!(v >= 0 && v <= qirno_converter::optimize_animations_max))
        return bad_value;
    options().optimize_animations = v;
    return 0;
}
QIRNO_EXPORT double qirno_dll_get_sampling_rate() { return options().sampling_rate; }
QIRNO_EXPORT double qirno_dll_set_sampling_rate(double v) {
    // The comparison with std::floor refuses a rate that is not whole, such as 29.97. NaN fails
    // the first comparison already, and a refused value leaves the earlier rate in place.
    if (!(v >= 1 && v <= qirno_converter::sampling_rate_max && v == std::floor(v)))
        return bad_value;
    // The bounds here and in the sampling-rate row of the option table have to agree: the program
    // checks the rate again by that row, so a rate taken here but not there would make it refuse
    // its command line.
    options().sampling_rate = v;
    return 0;
}
