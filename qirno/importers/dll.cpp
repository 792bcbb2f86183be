/*
 * Forwards model conversion and converter options to a native library that is loaded at run time.
 * A method picks a function number, function() turns that number into a loaded function cached in
 * the importers state, and the engine's external call runs it and gives back a double. convert and
 * the sets read that double as a status, where 0 is success, while the gets return it as the
 * option's value. The name table, the numbering helpers and the Option enum are tied together by
 * position alone, so they must change together.
 */
#include "qirno/importers/dll.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/core/logging.hpp"
#include "qirno/importers/importers_state.hpp"

#include "engine/core/files.hpp"
#include "engine/core/math.hpp"
#include "engine/core/strings.hpp"
#include "engine/core/asset_manifest.hpp"
#include "engine/core/value.hpp"

#include <cmath>
#include <filesystem>

namespace {

// The library's functions in method order: convert, then get and set of
// each option, as the function numbers below count them.
constexpr const char* function_names[qirno::detail::dll_function_count] = {
    "qirno_dll_convert",
    "qirno_dll_get_disable_bone",
    "qirno_dll_set_disable_bone",
    "qirno_dll_get_disable_color",
    "qirno_dll_set_disable_color",
    "qirno_dll_get_disable_normal",
    "qirno_dll_set_disable_normal",
    "qirno_dll_get_flip_normal",
    "qirno_dll_set_flip_normal",
    "qirno_dll_get_gen_normal",
    "qirno_dll_set_gen_normal",
    "qirno_dll_get_disable_tangent",
    "qirno_dll_set_disable_tangent",
    "qirno_dll_get_disable_uv",
    "qirno_dll_set_disable_uv",
    "qirno_dll_get_disable_uv2",
    "qirno_dll_set_disable_uv2",
    "qirno_dll_get_flip_uv_horizontally",
    "qirno_dll_set_flip_uv_horizontally",
    "qirno_dll_get_flip_uv_vertically",
    "qirno_dll_set_flip_uv_vertically",
    "qirno_dll_get_invert_winding",
    "qirno_dll_set_invert_winding",
    "qirno_dll_get_left_handed",
    "qirno_dll_set_left_handed",
    "qirno_dll_get_optimize_nodes",
    "qirno_dll_set_optimize_nodes",
    "qirno_dll_get_optimize_meshes",
    "qirno_dll_set_optimize_meshes",
    "qirno_dll_get_optimize_materials",
    "qirno_dll_set_optimize_materials",
    "qirno_dll_get_optimize_animations",
    "qirno_dll_set_optimize_animations",
    "qirno_dll_get_sampling_rate",
    "qirno_dll_set_sampling_rate",
};

// function() also compares against this number to choose the two-string argument list, so convert
// has to stay first in the table.
constexpr int convert_index = 0;
// Option k (0-based, in the option order) has its get at 1 + 2k, its set at 2 + 2k.
constexpr int get_of(int option) { return 1 + 2 * option; }
// Gets fall on odd numbers and sets on even ones from 2 up, and function() relies on that parity.
// For flip_normal, option 3, the get is 7 and the set is 8, which are its two entries in
// function_names.
constexpr int set_of(int option) { return 2 + 2 * option; }

// The enumerators count from 0 in the order of the get and set pairs in function_names. The last
// one, sampling_rate, is 16, so its set is number 34, the final slot of the 35. A new option needs
// its two names at the matching place and dll_function_count raised by 2.
enum Option {
    disable_bone,
    disable_color,
    disable_normal,
    flip_normal,
    gen_normal,
    disable_tangent,
    disable_uv,
    disable_uv2,
    flip_uv_horizontally,
    flip_uv_vertically,
    invert_winding,
    left_handed,
    optimize_nodes,
    optimize_meshes,
    optimize_materials,
    optimize_animations,
    sampling_rate,
};

// Returns the function with this number, defining it when its slot is empty. The reference points
// into the importers state, so it must not be kept past a reset of that state. The number must lie
// in 0..34, as neither array access checks it.
const gm::ExternalFunction& function(int number) {
    auto& slot = qirno::detail::importers_state().qirnoDllFunctions[std::size_t(number)];
    if (slot)
        return *slot;
    // The library is found from the system's default path, not from an instance's Path, so
    // changing Path does not change what gets loaded.
    const std::string path = qirno::detail::qirno_dll_resolve(qirno::detail::qirno_dll_default_path());
    const char* name = function_names[number];
    gm::ExternalFunction defined;
    // All the functions return a real and differ only in their arguments: two strings for convert,
    // none for an odd number, one real for an even number. Number 33, the get of sampling_rate, is
    // odd and so takes none.
    if (number == convert_index)
        defined = gm::external_define(path, name, gm::dll_cdecl, gm::ty_real, {gm::ty_string, gm::ty_string});
    else if (number % 2 == 1)
        defined = gm::external_define(path, name, gm::dll_cdecl, gm::ty_real, {});
    else
        defined = gm::external_define(path, name, gm::dll_cdecl, gm::ty_real, {gm::ty_real});
    // a failed definition is not kept, so a later call tries again
    if (defined.is_none())
        throw QIRNO_Exception("Could not load function \"" + std::string(name) + "\" from library \"" + path +
                              "\": " + defined.error);
    // Stored only after the check above, and returned from the slot because the local ends with
    // this call.
    slot = std::move(defined);
    return *slot;
}

// For the sets only; convert tests its status itself because it has to log the reason before it
// throws.
void check_status(double status) {
    if (!gm::real_eq(status, 0.0))
        throw QIRNO_Exception();
}

// What a status of the library's convert means; the library tells the
// details on the standard error stream.
std::string conversion_fault(double status) {
    struct Fault {
        double status;
        const char* reason;
    };
    // Each text completes the log line that convert writes, so it starts in lower case and has no
    // closing mark.
    static constexpr Fault faults[] = {
        {2, "the file cannot be read as a model (missing, unreadable, of no format the converter knows, or needing a "
            "file outside its folder)"},
        {3, "the model cannot be converted"},
        {4, "the model file or an animation file cannot be written"},
        {5, "the converter program crashed on it"},
        {6, "the converter program ran past its time limit"},
        {7, "the converter program cannot be started"},
        {8, "QIRNO_CONVERTER_TIME_LIMIT is not a number of seconds above 0 and at most 86400"},
    };
    for (const Fault& fault : faults)
        if (gm::real_eq(status, fault.status))
            return fault.reason;
    // Reached by a status the table does not list, such as 1, which is then reported by its
    // number.
    return "the converter gave status " + gm::string(status);
}

} // namespace

namespace qirno::detail {

// The leading "Data/" matters, since qirno_dll_resolve() swaps exactly that prefix for the real
// data folder.
std::string qirno_dll_default_path() {
    switch (gm::os_type()) {
    case gm::os_windows: return "Data/QIRNO/QIRNO.dll";
    case gm::os_linux: return "Data/QIRNO/libQIRNO.so";
    // Also the answer on systems the converter does not support; qirno_dll_is_supported() tests
    // the system on its own.
    default: return "Data/QIRNO/libQIRNO.dylib";
    }
}

std::string qirno_dll_resolve(const std::string& path) {
    // a data folder named relative to where the program started is made
    // absolute once here, so the loader never searches for the library
    std::error_code error;
    std::string folder = std::filesystem::absolute(gm::data_directory(), error).string();
    // Without an absolute form, the folder is used as the engine names it, instead of failing the
    // call.
    if (error)
        folder = gm::data_directory();
    const std::string prefix = "Data/";
    // With the data folder at /game/assets, "Data/QIRNO/libQIRNO.so" becomes
    // "/game/assets/QIRNO/libQIRNO.so". The match is case-sensitive.
    if (path.compare(0, prefix.size(), prefix) == 0)
        return folder + "/" + path.substr(prefix.size());
    // A path without the prefix goes under the data folder whole: "x.so" becomes
    // "/game/assets/x.so".
    return folder + "/" + path;
}

bool qirno_dll_is_supported() {
    auto& answer = importers_state().qirnoDllIsSupported;
    // Empty means not asked yet. A false answer is kept as well, so a library file that appears
    // later goes unnoticed until the state is reset.
    if (!answer) {
        const int os = gm::os_type();
        const bool known = os == gm::os_windows || os == gm::os_macosx || os == gm::os_linux;
        // The system test comes first, so the fallback name is not looked for on an unknown
        // system.
        answer = known && gm::file_exists(qirno_dll_resolve(qirno_dll_default_path()));
    }
    return *answer;
}

} // namespace qirno::detail

// Checks only that the file is there and defines no function, so a file that exists but cannot be
// loaded is reported by the first method that calls into it.
QIRNO_DLL::QIRNO_DLL() : Path(qirno::detail::qirno_dll_default_path()) {
    inherit_(ClassRecord_);
    // named where it was looked for: the game's name for it says no folder
    const std::string file = qirno::detail::qirno_dll_resolve(Path);
    if (!gm::file_exists(file))
        throw QIRNO_Exception("File " + file + " does not exist!");
}

QIRNO_DLL& QIRNO_DLL::convert(const std::string& input, const std::string& output) {
    // function() can throw before the call when convert cannot be defined; that exception has its
    // own message and no line is logged here.
    const double status = gm::external_call(function(convert_index), {input, output});
    if (!gm::real_eq(status, 0.0)) {
        // the exception carries no message; the log says why
        qirno::detail::qirno_error("Could not convert \"" + input + "\" into \"" + output +
                                   "\": " + conversion_fault(status) + "!");
        throw QIRNO_Exception();
    }
    return *this;
}

// There is no status to check, as the returned real is the option's value itself.
double QIRNO_DLL::get_(int number) { return gm::external_call(function(number)); }

// Because the library holds the options, a set made through one instance also applies to later
// conversions through the others.
QIRNO_DLL& QIRNO_DLL::set_(int number, double value) {
    check_status(gm::external_call(function(number), {value}));
    return *this;
}

// Each pair from here on only maps its option to function numbers: disable_bone is 0, so its get
// calls number 1 and its set number 2. Values pass through as given, except in the sets of the
// last two options.
double QIRNO_DLL::get_disable_bone() { return get_(get_of(disable_bone)); }
QIRNO_DLL& QIRNO_DLL::set_disable_bone(double value) { return set_(set_of(disable_bone), value); }
double QIRNO_DLL::get_disable_color() { return get_(get_of(disable_color)); }
QIRNO_DLL& QIRNO_DLL::set_disable_color(double value) { return set_(set_of(disable_color), value); }
double QIRNO_DLL::get_disable_normal() { return get_(get_of(disable_normal)); }
QIRNO_DLL& QIRNO_DLL::set_disable_normal(double value) { return set_(set_of(disable_normal), value); }
double QIRNO_DLL::get_flip_normal() { return get_(get_of(flip_normal)); }
QIRNO_DLL& QIRNO_DLL::set_flip_normal(double value) { return set_(set_of(flip_normal), value); }
double QIRNO_DLL::get_gen_normal() { return get_(get_of(gen_normal)); }
QIRNO_DLL& QIRNO_DLL::set_gen_normal(double value) { return set_(set_of(gen_normal), value); }
double QIRNO_DLL::get_disable_tangent() { return get_(get_of(disable_tangent)); }
QIRNO_DLL& QIRNO_DLL::set_disable_tangent(double value) { return set_(set_of(disable_tangent), value); }
double QIRNO_DLL::get_disable_uv() { return get_(get_of(disable_uv)); }
QIRNO_DLL& QIRNO_DLL::set_disable_uv(double value) { return set_(set_of(disable_uv), value); }
double QIRNO_DLL::get_disable_uv2() { return get_(get_of(disable_uv2)); }
QIRNO_DLL& QIRNO_DLL::set_disable_uv2(double value) { return set_(set_of(disable_uv2), value); }
double QIRNO_DLL::get_flip_uv_horizontally() { return get_(get_of(flip_uv_horizontally)); }
QIRNO_DLL& QIRNO_DLL::set_flip_uv_horizontally(double value) { return set_(set_of(flip_uv_horizontally), value); }
double QIRNO_DLL::get_flip_uv_vertically() { return get_(get_of(flip_uv_vertically)); }
QIRNO_DLL& QIRNO_DLL::set_flip_uv_vertically(double value) { return set_(set_of(flip_uv_vertically), value); }
double QIRNO_DLL::get_invert_winding() { return get_(get_of(invert_winding)); }
QIRNO_DLL& QIRNO_DLL::set_invert_winding(double value) { return set_(set_of(invert_winding), value); }
double QIRNO_DLL::get_left_handed() { return get_(get_of(left_handed)); }
QIRNO_DLL& QIRNO_DLL::set_left_handed(double value) { return set_(set_of(left_handed), value); }
double QIRNO_DLL::get_optimize_nodes() { return get_(get_of(optimize_nodes)); }
QIRNO_DLL& QIRNO_DLL::set_optimize_nodes(double value) { return set_(set_of(optimize_nodes), value); }
double QIRNO_DLL::get_optimize_meshes() { return get_(get_of(optimize_meshes)); }
QIRNO_DLL& QIRNO_DLL::set_optimize_meshes(double value) { return set_(set_of(optimize_meshes), value); }
double QIRNO_DLL::get_optimize_materials() { return get_(get_of(optimize_materials)); }
QIRNO_DLL& QIRNO_DLL::set_optimize_materials(double value) { return set_(set_of(optimize_materials), value); }
double QIRNO_DLL::get_optimize_animations() { return get_(get_of(optimize_animations)); }
QIRNO_DLL& QIRNO_DLL::set_optimize_animations(double value) {
    // -1 becomes 0, 1.5 stays 1.5 and 7 becomes 2.
    const double level = value < 0.0 ? 0.0 : (value > 2.0 ? 2.0 : value);
    return set_(set_of(optimize_animations), level);
}
double QIRNO_DLL::get_sampling_rate() { return get_(get_of(sampling_rate)); }
QIRNO_DLL& QIRNO_DLL::set_sampling_rate(double value) {
    // 29.97 is passed as 29, while 0.4 floors to 0 and is raised to 1.
    const double whole = std::floor(value);
    return set_(set_of(sampling_rate), whole < 1.0 ? 1.0 : whole);
}

// The cached functions are left alone, since other instances share them.
void QIRNO_DLL::destroy() { QIRNO_Class::destroy(); }
