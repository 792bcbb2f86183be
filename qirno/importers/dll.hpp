#pragma once

#include "qirno/core/class.hpp"

#include <string>

// The game's way to the model converter library: "Data/QIRNO/QIRNO.dll" on
// Windows, "Data/QIRNO/libQIRNO.so" on Linux and "Data/QIRNO/libQIRNO.dylib"
// elsewhere, always found in the game's data folder. Each method calls one
// function of the library, defined at its first use in the run and shared by
// every instance; the options live in the library, not in the instance.
// A function the library lacks, or a library that cannot be loaded, is a
// QIRNO_Exception naming the library and the function.
class QIRNO_DLL : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_DLL";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // Throws "File <path> does not exist!" when the library file is missing,
    // naming the full path it was looked for at.
    QIRNO_DLL();

    // The library path as the game names it, relative to the data folder's parent.
    std::string Path;

    // Converts the model file at `input` into a model file (and animation
    // files beside it) at `output`. A status other than 0 throws a
    // QIRNO_Exception with an empty message, right after an error line on
    // the library's log that names both files and what went wrong (the
    // converter tells the details on the standard error stream). Returns
    // this instance.
    QIRNO_DLL& convert(const std::string& input, const std::string& output);

    // Each get returns the library's value unchanged; each set passes its
    // value on and throws an empty QIRNO_Exception for a status other than 0.
    double get_disable_bone();
    QIRNO_DLL& set_disable_bone(double value);
    double get_disable_color();
    QIRNO_DLL& set_disable_color(double value);
    double get_disable_normal();
    QIRNO_DLL& set_disable_normal(double value);
    double get_flip_normal();
    QIRNO_DLL& set_flip_normal(double value);
    double get_gen_normal();
    QIRNO_DLL& set_gen_normal(double value);
    double get_disable_tangent();
    QIRNO_DLL& set_disable_tangent(double value);
    double get_disable_uv();
    QIRNO_DLL& set_disable_uv(double value);
    double get_disable_uv2();
    QIRNO_DLL& set_disable_uv2(double value);
    double get_flip_uv_horizontally();
    QIRNO_DLL& set_flip_uv_horizontally(double value);
    double get_flip_uv_vertically();
    QIRNO_DLL& set_flip_uv_vertically(double value);
    double get_invert_winding();
    QIRNO_DLL& set_invert_winding(double value);
    double get_left_handed();
    QIRNO_DLL& set_left_handed(double value);
    double get_optimize_nodes();
    QIRNO_DLL& set_optimize_nodes(double value);
    double get_optimize_meshes();
    QIRNO_DLL& set_optimize_meshes(double value);
    double get_optimize_materials();
    QIRNO_DLL& set_optimize_materials(double value);
    double get_optimize_animations();
    // The level is clamped to 0..2 (fractions pass).
    QIRNO_DLL& set_optimize_animations(double value);
    double get_sampling_rate();
    // Passes the larger of the value's floor and 1.
    QIRNO_DLL& set_sampling_rate(double value);

    // Runs the destroy actions; the library and its functions stay loaded.
    void destroy() override;

private:
    double get_(int function);
    QIRNO_DLL& set_(int function, double value);
};

namespace qirno::detail {

// The library path for the running system, as the game names it.
std::string qirno_dll_default_path();
// `path` with its leading "Data/" replaced by the data folder, made absolute.
std::string qirno_dll_resolve(const std::string& path);
// Whether the library can be used here: on Windows, macOS and Linux, whether
// its file exists. Decided at the first call and kept for the run.
bool qirno_dll_is_supported();

} // namespace qirno::detail
